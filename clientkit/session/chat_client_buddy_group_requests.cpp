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
    const auto found =
        std::find_if(groups_.begin(), groups_.end(), [&](const BuddyGroup& group) { return group.name == name; });
    if (found == groups_.end()) {
        return;
    }
    const auto from = static_cast<int64_t>(found - groups_.begin());
    const int64_t to = from + offset;
    if (to < 0 || to >= static_cast<int64_t>(groups_.size())) {
        return;
    }
    std::swap(groups_[static_cast<std::size_t>(from)], groups_[static_cast<std::size_t>(to)]);
    emit groupsChanged();
    std::vector<std::string> names;
    names.reserve(groups_.size());
    for (const BuddyGroup& group : groups_) {
        names.push_back(group.name);
    }
    groupRequest(client::ReorderGroups{.names = std::move(names)});
}

void ChatClient::removeBuddy(const std::string& name) {
    send(client::RemoveBuddy{.name = name});
    if (buddies_.erase(unicode::lowercased(name)) > 0) {
        emit buddiesChanged();
    }
}

} // namespace velmorin
