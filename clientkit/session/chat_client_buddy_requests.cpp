// Adding buddies, profiles, privacy settings, blocking and buddy requests. The server's answers that
// change the buddy list, the block list or a profile arrive as ordinary messages for the dispatcher.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/request_support.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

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

void ChatClient::addBuddy(const std::string& name, const std::optional<std::string>& group) {
    const std::string trimmed = unicode::trimmedBlanks(name);
    if (trimmed.empty()) {
        return;
    }
    send(client::AddBuddy{.name = trimmed, .group = group});
}

void ChatClient::loadProfile(const std::string& name) {
    const std::string key = unicode::lowercased(name);
    buddyList_->setProfileError(key, std::nullopt);
    request(client::GetProfile{.name = name}, [this, key](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            buddyList_->setProfileError(key, error->message);
            return true;
        }
        if (const auto* profile = std::get_if<server::ProfileMessage>(&reply)) {
            buddyList_->storeProfile(key, profile->info);
        }
        return false;
    }, [this, key] {
        // The profile window waits for one or the other: say why nothing came.
        buddyList_->setProfileError(key, std::string(lostConnectionReason));
    });
}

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

void ChatClient::block(const std::string& name) {
    Log::session().info("blocking " + name);
    send(client::Block{.name = name});
}

void ChatClient::unblock(const std::string& name) { send(client::Unblock{.name = name}); }

void ChatClient::answerBuddyRequest(const BuddyRequest& request, bool accept, bool addBack) {
    buddyList_->dropBuddyRequest(request.number);
    // The server knows the requester by number: a name may have changed since the request came.
    send(client::AnswerBuddyRequest{.name = std::to_string(request.number), .accept = accept, .addBack = addBack});
}

} // namespace velmorin
