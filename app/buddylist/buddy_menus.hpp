#pragma once
// The context menus of the buddy list: a service buddy's, a service group's and a section header's,
// rebuilt from the session's state every time one opens.
#include "app/buddylist/menu_item.hpp"
#include "clientkit/buddylist/merged_group.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace velmorin {

// What the menus read of the session.
struct MenuFacts {
    const std::vector<BuddyGroup>& groups;
    const std::vector<NetworkConnection*>& onlineNetworks;
    std::function<bool(const std::string&)> isHost;
    std::function<bool(const std::string&)> isBlocked;
    std::function<bool(const std::string&)> isVisibleTo;
    bool supportsInvisible = false;
    // The "Challenge to" submenu for a buddy, or none when the server offers no games.
    std::function<std::optional<MenuItem>(const std::string& name)> challengeMenu;
};

namespace BuddyMenus {

std::vector<MenuItem> buddyMenu(const Presence& buddy, const MenuFacts& facts);
std::vector<MenuItem> groupMenu(const BuddyGroup& group, int64_t index, const MenuFacts& facts);
std::vector<MenuItem> mergedGroupMenu(const MergedGroup& section, const MenuFacts& facts);
// "Add Buddy on DEDE…", with the screen name in parentheses when the service name is shared.
Sentence addOnNetworkTitle(const NetworkConnection& connection, bool withScreenName);

} // namespace BuddyMenus
} // namespace velmorin
