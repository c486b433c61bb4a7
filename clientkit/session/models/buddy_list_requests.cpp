// Buddy groups: moving buddies between groups, adding, renaming, removing and reordering groups, and
// removing a buddy. The server owns the list and sends the groups back after every change.
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/session_messages.hpp"

#include <utility>
#include <variant>

namespace velmorin {
namespace {

// A refused group change shows as the session's error and undoes itself: an empty order asks the
// server for its groups.
void groupRequest(ChatClient& session, const ClientMessage& message) {
    session.request(message, [&session](const ServerMessage& reply) {
        const auto* error = std::get_if<server::Error>(&reply);
        if (error == nullptr) {
            return false;
        }
        session.setLastError(error->message);
        session.send(client::ReorderGroups{});
        return true;
    });
}

} // namespace

void BuddyList::moveBuddy(const std::string& name, const std::string& group) {
    groupRequest(session_, client::MoveBuddy{.name = name, .group = group});
}

void BuddyList::addGroup(const std::string& name) { groupRequest(session_, client::AddGroup{.name = name}); }

void BuddyList::renameGroup(const std::string& name, const std::string& to) {
    groupRequest(session_, client::RenameGroup{.name = name, .to = to});
}

void BuddyList::removeGroup(const std::string& name) { groupRequest(session_, client::RemoveGroup{.name = name}); }

void BuddyList::moveGroup(const std::string& name, int64_t offset) {
    if (auto names = swapGroup(name, offset)) {
        groupRequest(session_, client::ReorderGroups{.names = std::move(*names)});
    }
}

void BuddyList::removeBuddy(const std::string& name) {
    session_.send(client::RemoveBuddy{.name = name});
    dropBuddy(name);
}

} // namespace velmorin
