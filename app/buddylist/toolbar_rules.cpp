#include "app/buddylist/toolbar_rules.hpp"

#include "app/buddylist/buddy_menus.hpp"
#include "clientkit/outside/networks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmorin::ToolbarRules {
namespace {

int64_t total(const AdminWaiting& waiting) {
    return waiting.reports + waiting.pictures + waiting.inbox + waiting.gallery;
}

std::vector<ToolbarItem> appItems(const ToolbarFacts& facts, bool asMenu, BuddyListActions& actions) {
    std::vector<ToolbarItem> items;
    if (asMenu && facts.apps.size() >= 2) {
        ToolbarItem menu{.kind = ToolbarItem::Kind::appMenu, .symbol = "square.grid.2x2", .anchor = "apps", .objectName = "apps"};
        std::vector<std::string> titles;
        for (const AppInfo& app : facts.apps) {
            titles.push_back(app.buttonTitle());
            menu.menu.push_back(MenuItem::button((app.emoji ? *app.emoji + " " : std::string()) + app.buttonTitle(),
                                                 [&actions, id = app.id] { actions.openApp(id, std::nullopt); }));
        }
        menu.tooltip = fmt::format("{}", fmt::join(titles, ", "));
        items.push_back(std::move(menu));
        return items;
    }
    for (const AppInfo& app : facts.apps) {
        items.push_back({.kind = ToolbarItem::Kind::appButton,
                         .symbol = app.emoji ? std::string() : std::string("dice"),
                         .face = app.emoji.value_or(""),
                         .tooltip = appTooltip(app),
                         .anchor = "app:" + app.id,
                         .objectName = "app:" + app.id,
                         .run = [&actions, id = app.id] { actions.openApp(id, std::nullopt); }});
    }
    return items;
}

} // namespace

std::string waitingText(const AdminWaiting& waiting) {
    const std::pair<int64_t, const char*> counts[] = {
        {waiting.reports, "report"}, {waiting.pictures, "picture"}, {waiting.inbox, "message"}, {waiting.gallery, "gallery share"}};
    std::vector<std::string> parts;
    for (const auto& [count, word] : counts) {
        if (count >= 1) {
            parts.push_back(fmt::format("{} {}{}", count, word, count == 1 ? "" : "s"));
        }
    }
    return fmt::format("{} waiting", fmt::join(parts, " and "));
}

std::string badgeText(const AdminWaiting& waiting) {
    const int64_t sum = total(waiting);
    if (sum < 1) {
        return {};
    }
    return sum < 100 ? std::to_string(sum) : std::string("99+");
}

std::string appTooltip(const AppInfo& app) {
    const std::string title = app.buttonTitle();
    return title == app.name ? app.name : title + " (" + app.name + ")";
}

std::vector<MenuItem> addMenu(const ToolbarFacts& facts, BuddyListActions& actions) {
    std::vector<MenuItem> items;
    items.push_back(MenuItem::button("Add Buddy\u2026", [&actions] { actions.showAddBuddy(); }));
    if (facts.supportsGroupChats) {
        items.push_back(MenuItem::button("New Group Chat\u2026", [&actions] { actions.showNewGroupChat(); }));
    }
    items.push_back(MenuItem::button("New Group\u2026", [&actions] { actions.startNewGroup(); }, facts.hasGroups));
    if (!facts.onlineNetworks.empty()) {
        items.push_back(MenuItem::divider());
        const bool several = facts.onlineNetworks.size() > 1;
        for (NetworkConnection* connection : facts.onlineNetworks) {
            items.push_back(MenuItem::button(BuddyMenus::addOnNetworkTitle(*connection, several),
                                             [&actions, connection] { actions.addNetworkBuddy(*connection, std::nullopt); }));
        }
    }
    return items;
}

std::vector<ToolbarItem> items(const ToolbarFacts& facts, bool appsAsMenu, BuddyListActions& actions) {
    using Kind = ToolbarItem::Kind;
    std::vector<ToolbarItem> row;
    row.push_back({.kind = Kind::addControl, .symbol = "person.badge.plus", .tooltip = "Add Buddy (hold for more)",
                   .objectName = "addBuddy", .menu = addMenu(facts, actions), .run = [&actions] { actions.showAddBuddy(); }});
    row.push_back({.symbol = "bubble.left.and.bubble.right", .tooltip = "Chat Rooms", .anchor = "rooms", .objectName = "rooms",
                   .run = [&actions] { actions.openWindow("directory", std::nullopt); }});
    row.push_back({.symbol = "magnifyingglass", .tooltip = "Find People", .anchor = "find", .objectName = "find",
                   .run = [&actions] { actions.openWindow("find", std::string()); }});
    row.push_back({.symbol = "person.text.rectangle", .tooltip = "My Profile", .objectName = "myProfile",
                   .run = [&actions, key = unicode::lowercased(facts.screenName)] { actions.openWindow("profile", key); }});
    if (facts.supportsInvites) {
        row.push_back({.symbol = "envelope", .tooltip = "Invite a Friend", .objectName = "invite",
                       .run = [&actions] { actions.showInvites(); }});
    }
    for (ToolbarItem& app : appItems(facts, appsAsMenu, actions)) {
        row.push_back(std::move(app));
    }
    if (facts.isOperator) {
        const std::string badge = badgeText(facts.adminWaiting);
        row.push_back({.kind = Kind::admin, .symbol = "shield.lefthalf.filled",
                       .tooltip = badge.empty() ? std::string("Admin Panel") : "Admin Panel: " + waitingText(facts.adminWaiting),
                       .objectName = "admin", .badge = badge,
                       .run = [&actions] { actions.openWindow("admin", std::nullopt); }});
    }
    row.push_back({.kind = Kind::space});
    row.push_back({.kind = Kind::lock,
                   .symbol = facts.isEncrypted ? "lock.fill" : "lock.open.fill",
                   .tooltip = facts.isEncrypted ? "Encrypted connection (TLS 1.3)" : "Unencrypted connection",
                   .objectName = "lock"});
    row.push_back({.kind = Kind::signOff, .symbol = "power", .tooltip = "Sign Off", .objectName = "signOff",
                   .run = [&actions] { actions.signOff(); }});
    return row;
}

} // namespace velmorin::ToolbarRules
