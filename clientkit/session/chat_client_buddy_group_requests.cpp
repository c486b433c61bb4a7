// Buddy groups: moving buddies between groups, adding, renaming, removing and reordering groups, and
// removing a buddy. The server owns the list and sends the groups back after every change.
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace velmorin {

void ChatClient::groupRequest(const ClientMessage& message) {
    request(message, [this](const ServerMessage& reply) {
        const auto* error = std::get_if<server::Error>(&reply);
        if (error == nullptr) {
            return false;
        }
        setLastError(error->message);
        // An empty order asks the server for its groups, which undoes a move it refused.
        send(client::ReorderGroups{});
        return true;
    });
}

void ChatClient::moveBuddy(const std::string& name, const std::string& group) {
    groupRequest(client::MoveBuddy{.name = name, .group = group});
}

void ChatClient::addGroup(const std::string& name) { groupRequest(client::AddGroup{.name = name}); }

void ChatClient::renameGroup(const std::string& name, const std::string& to) {
    groupRequest(client::RenameGroup{.name = name, .to = to});
}

void ChatClient::removeGroup(const std::string& name) { groupRequest(client::RemoveGroup{.name = name}); }

void ChatClient::moveGroup(const std::string& name, int64_t offset) {
    if (auto names = buddyList_->moveGroup(name, offset)) {
        groupRequest(client::ReorderGroups{.names = std::move(*names)});
    }
}

void ChatClient::removeBuddy(const std::string& name) {
    send(client::RemoveBuddy{.name = name});
    buddyList_->dropBuddy(name);
}

} // namespace velmorin
