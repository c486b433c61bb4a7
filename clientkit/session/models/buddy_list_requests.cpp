// Adding, blocking and removing buddies, warning a member, buddy requests, the profiles looked at, and
// the buddy groups: moving buddies between groups, adding, renaming, removing and reordering groups.
// The server owns the list and sends it back after every change.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/records/warning_levels.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <utility>
#include <variant>

namespace velmorin {
namespace {

// A refused group change shows as the session's error and undoes itself: an empty order asks the
// server for its groups.
void groupRequest(ChatClient& session, const ClientMessage& message) {
    session.request(
        message,
        [&session](const ServerMessage& reply) {
            const auto* error = std::get_if<server::Error>(&reply);
            if (error == nullptr) {
                return Reply::shared;
            }
            session.setLastError(refusalNamed(*error));
            session.send(client::ReorderGroups{});
            return Reply::taken;
        },
        // A new connection brings the groups as the server has them.
        ChatClient::nothingWaits());
}

} // namespace

void BuddyList::addBuddy(const std::string& name, const std::optional<std::string>& group) {
    const std::string trimmed = unicode::trimmedBlanks(name);
    if (trimmed.empty()) {
        return;
    }
    session_.send(client::AddBuddy{.name = trimmed, .group = group});
}

void BuddyList::loadProfile(const std::string& name) {
    const std::string key = unicode::lowercased(name);
    askedProfiles_.insert(key);
    unaskedProfiles_.erase(key);
    setProfileError(key, std::nullopt);
    session_.request(
        client::GetProfile{.name = name},
        [this, key](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                setProfileError(key, utf8Of(error->message));
                return Reply::taken;
            }
            if (const auto* profile = std::get_if<server::ProfileMessage>(&reply)) {
                storeProfile(key, profile->info);
                return Reply::shared;
            }
            return Reply::unexpected;
        },
        [this, key] {
            // The profile window waits for one or the other: say why nothing came.
            setProfileError(key, std::string(ChatClient::lostConnectionReason));
        });
}

void BuddyList::block(const std::string& name) {
    Log::session().info("blocking " + name);
    session_.send(client::Block{.name = name});
}

void BuddyList::unblock(const std::string& name) {
    session_.send(client::Unblock{.name = name});
}

void BuddyList::answerBuddyRequest(const BuddyRequest& buddyRequest, bool accept, bool addBack) {
    dropBuddyRequest(buddyRequest.number);
    // The server knows the requester by number: a name may have changed since the request came.
    session_.send(client::AnswerBuddyRequest{
        .name = std::to_string(buddyRequest.number), .accept = accept, .addBack = addBack});
}

void BuddyList::moveBuddy(const std::string& name, const std::string& group) {
    groupRequest(session_, client::MoveBuddy{.name = name, .group = group});
}

void BuddyList::addGroup(const std::string& name) {
    groupRequest(session_, client::AddGroup{.name = name});
}

void BuddyList::renameGroup(const std::string& name, const std::string& to) {
    groupRequest(session_, client::RenameGroup{.name = name, .to = to});
}

void BuddyList::removeGroup(const std::string& name) {
    groupRequest(session_, client::RemoveGroup{.name = name});
}

void BuddyList::moveGroup(const std::string& name, int64_t offset) {
    if (auto names = swapGroup(name, offset)) {
        groupRequest(session_, client::ReorderGroups{.names = std::move(*names)});
    }
}

void BuddyList::removeBuddy(const std::string& name) {
    session_.send(client::RemoveBuddy{.name = name});
    dropBuddy(name);
}

bool BuddyList::canWarn() const {
    return session_.serverSupports(Capability::warnings);
}

void BuddyList::warn(const std::string& name, bool anonymous, WarnDone done) {
    session_.request(
        client::Warn{.name = name, .anonymous = anonymous},
        [anonymous, done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                done(refusalNamed(*error));
                return Reply::taken;
            }
            if (const auto* sent = std::get_if<server::WarnSent>(&reply)) {
                done("You warned " + Sentence::outside(sent->name) + (anonymous ? " anonymously" : "") +
                     ". Their warning level is now " +
                     Sentence::words(std::to_string(WarningLevels::percent(sent->level))) + "%.");
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        [done] { done(Sentence::words(std::string(ChatClient::lostConnectionReason))); });
}

} // namespace velmorin
