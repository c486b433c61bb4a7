// Saving the member's own profile and privacy settings. The saved profile arrives as an ordinary
// message for the dispatcher.
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"

#include <utility>
#include <variant>

namespace velmorin {
namespace {

// The answer to a profile or privacy save: a refusal goes to the caller alone, a profile to the
// caller and on to the dispatcher, which stores it.
ChatClient::ReplyHandler profileSaveHandler(RefusalDone done) {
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

void Account::saveProfile(const ProfileDraft& profile, RefusalDone done) {
    session_.request(client::SetProfile{.about = profile.about,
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

void Account::savePrivacy(MessagePolicy messagesFrom, bool requireAuthorization, RefusalDone done) {
    session_.request(
        client::SetProfile{.messagesFrom = messagesFrom, .requireAuthorization = requireAuthorization},
        profileSaveHandler(done), lostHandler(done));
}

} // namespace velmorin
