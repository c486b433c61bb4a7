// Saving the member's own profile and privacy settings. The saved profile arrives as an ordinary
// message for the dispatcher.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/request_support.hpp"

namespace velmorin {
namespace {

// The answer to a profile or privacy save: a refusal goes to the caller alone, a profile to the
// caller and on to the dispatcher, which stores it.
ChatClient::ReplyHandler profileSaveHandler(ChatClient::RefusalDone done) {
    return [done = std::move(done)](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            if (done) {
                done(error->message);
            }
            return true;
        }
        if (std::holds_alternative<server::ProfileMessage>(reply) && done) {
            done(std::nullopt);
        }
        return false;
    };
}

} // namespace

void ChatClient::saveProfile(const ProfileDraft& profile, RefusalDone done) {
    request(client::SetProfile{.about = profile.about,
                               .location = profile.location,
                               .interests = profile.interests,
                               .hideLastSeen = profile.hideLastSeen,
                               .searchable = profile.searchable,
                               .randomChat = profile.randomChat,
                               .hideFormerNames = profile.hideFormerNames,
                               .country = profile.country,
                               .newBadgeDays = profile.newBadgeDays},
            profileSaveHandler(done), lostHandler(done));
}

void ChatClient::savePrivacy(MessagePolicy messagesFrom, bool requireAuthorization, RefusalDone done) {
    request(client::SetProfile{.messagesFrom = messagesFrom, .requireAuthorization = requireAuthorization},
            profileSaveHandler(done), lostHandler(done));
}

} // namespace velmorin
