#pragma once
// The buddy list's toolbar as data: which controls show, their symbols, tooltips and tour anchors, the
// add control's menu, the app items, the admin badge and the lock.
#include "app/buddylist/buddy_list_command.hpp"
#include "app/buddylist/menu_item.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/apps/app_info.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct ToolbarFacts {
    std::vector<AppInfo> apps;
    bool isOperator = false;
    AdminWaiting adminWaiting;
    bool isEncrypted = false;
    bool hasGroups = false;
    bool supportsInvites = false;
    bool supportsGroupChats = false;
    // Signed-on outside connections, in account order.
    std::vector<NetworkConnection*> onlineNetworks;

    bool operator==(const ToolbarFacts&) const = default;
};

struct ToolbarItem {
    enum class Kind { addControl, button, appMenu, appButton, admin, space, lock, signOff };

    Kind kind = Kind::button;
    std::string symbol;
    // Text shown in place of a symbol (an app's emoji).
    OutsideWords face;
    Sentence tooltip;
    std::optional<std::string> anchor;
    std::string objectName;
    // The admin badge: "7", "99+"; empty for none.
    std::string badge;
    std::vector<MenuItem> menu;
    // What a click asks for, if anything.
    std::optional<BuddyListCommand> command;
};

namespace ToolbarRules {

// "2 reports and 1 message waiting"
std::string waitingText(const AdminWaiting& waiting);
// Empty below 1; "99+" from 100.
std::string badgeText(const AdminWaiting& waiting);
// The name alone when the title equals it exactly, else "title (name)".
Sentence appTooltip(const AppInfo& app);
std::vector<MenuItem> addMenu(const ToolbarFacts& facts);
std::vector<ToolbarItem> items(const ToolbarFacts& facts, bool appsAsMenu);

} // namespace ToolbarRules
} // namespace velmorin
