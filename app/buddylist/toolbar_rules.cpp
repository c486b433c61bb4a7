/*
 * Works out the toolbar's row of controls from a ToolbarFacts snapshot, without touching a widget.
 * The items function sets the order and leaves out what the facts don't support, drawing on
 * addMenu for the add control's entries and on appItems for the apps. The admin control's badge
 * and tooltip come from the same four counts, and the badge is worked out first because it decides
 * which tooltip is used. Nothing is kept between calls, so a change in the facts shows only after
 * the row is built again.
 */
#include "app/buddylist/toolbar_rules.hpp"

#include "app/buddylist/buddy_menus.hpp"
#include "clientkit/outside/networks.hpp"
#include "protocol/records/server_integers.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmorin::ToolbarRules {
namespace {

// The counts are added in pairs, each time through ServerIntegers::sum and not a plain +, whose
// overflow on int64_t would be undefined.
int64_t total(const AdminWaiting& waiting) {
    using ServerIntegers::sum;
    return sum(sum(waiting.reports, waiting.pictures), sum(waiting.inbox, waiting.gallery));
}

// Gives one item holding a menu when asMenu is set and there are at least two apps, otherwise a
// button for each app. A single app is a button in either mode, and with no apps the result is
// empty, so no empty menu can appear.
std::vector<ToolbarItem> appItems(const ToolbarFacts& facts, bool asMenu) {
    std::vector<ToolbarItem> items;
    if (asMenu && facts.apps.size() >= 2) {
        ToolbarItem menu{.kind = ToolbarItem::Kind::appMenu,
                         .symbol = "square.grid.2x2",
                         .anchor = "apps",
                         .objectName = "apps"};
        for (const AppInfo& app : facts.apps) {
            // The tooltip so far is empty only before the first app, so the comma falls between
            // titles: "Chess, Dice".
            if (!menu.tooltip.text.empty()) {
                menu.tooltip += ", ";
            }
            menu.tooltip += Sentence::outside(app.buttonTitle());
            menu.menu.push_back(MenuItem::button(app.emoji
                                                     ? Sentence::of("%1 %2", {*app.emoji, app.buttonTitle()})
                                                     : Sentence::outside(app.buttonTitle()),
                                                 Command::OpenApp{app.id, std::nullopt}));
        }
        items.push_back(std::move(menu));
        return items;
    }
    for (const AppInfo& app : facts.apps) {
        // An app shows either its emoji as the face or the dice symbol, not both: whichever is
        // unused stays empty. The id in the anchor and object name tells one app's button from
        // another's.
        items.push_back({.kind = ToolbarItem::Kind::appButton,
                         .symbol = app.emoji ? std::string() : std::string("dice"),
                         .face = app.emoji.value_or(OutsideWords()),
                         .tooltip = appTooltip(app),
                         .anchor = "app:" + app.id,
                         .objectName = "app:" + app.id,
                         .command = Command::OpenApp{app.id, std::nullopt}});
    }
    return items;
}

} // namespace

// Expects at least one count of 1 or more; with none, the list is empty and only " waiting" is
// left. The items function keeps to this by calling it only when the badge isn't empty. Every part
// is joined by " and ", so 2 reports, 1 picture and 3 messages give "2 reports and 1 picture and 3
// messages waiting".
std::string waitingText(const AdminWaiting& waiting) {
    // The order here is the order in the sentence. The plural only adds an "s", so a new word, or
    // the last word of a phrase, must form its plural that way.
    const std::pair<int64_t, const char*> counts[] = {{waiting.reports, "report"},
                                                      {waiting.pictures, "picture"},
                                                      {waiting.inbox, "message"},
                                                      {waiting.gallery, "gallery share"}};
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
    // The empty text also tells the items function that nothing waits, so the admin tooltip stays
    // plain.
    if (sum < 1) {
        return {};
    }
    return sum < 100 ? std::to_string(sum) : std::string("99+");
}

// The comparison is exact, so a title "Chess" for the name "chess" still shows both: "Chess
// (chess)".
Sentence appTooltip(const AppInfo& app) {
    const OutsideWords title = app.buttonTitle();
    return title == app.name ? Sentence::outside(app.name) : Sentence::of("%1 (%2)", {title, app.name});
}

std::vector<MenuItem> addMenu(const ToolbarFacts& facts) {
    std::vector<MenuItem> items;
    items.push_back(MenuItem::button("Add Buddy\u2026", Command::ShowSheet{Command::Sheet::addBuddy}));
    if (facts.supportsGroupChats) {
        items.push_back(
            MenuItem::button("New Group Chat\u2026", Command::ShowSheet{Command::Sheet::newGroupChat}));
    }
    // Without groups this entry stays in the menu but can't be chosen, unlike the group chat
    // entry, which is left out when unsupported.
    items.push_back(
        MenuItem::button("New Group\u2026", Command::ShowSheet{Command::Sheet::newGroup}, facts.hasGroups));
    if (!facts.onlineNetworks.empty()) {
        items.push_back(MenuItem::divider());
        // Whether more than one network is online is passed to every title, so that all of them
        // are worded on the same basis.
        const bool several = facts.onlineNetworks.size() > 1;
        // The pointers are dereferenced for their titles, so each must be non-null and its
        // connection alive during the call.
        for (NetworkConnection* connection : facts.onlineNetworks) {
            items.push_back(MenuItem::button(BuddyMenus::addOnNetworkTitle(*connection, several),
                                             Command::AddNetworkBuddy{connection, std::nullopt}));
        }
    }
    return items;
}

std::vector<ToolbarItem> items(const ToolbarFacts& facts, bool appsAsMenu) {
    using Kind = ToolbarItem::Kind;
    std::vector<ToolbarItem> row;
    // Carries both a command and a menu: the command asks for the same sheet as the menu's first
    // entry, so the commonest choice needs no menu.
    row.push_back({.kind = Kind::addControl,
                   .symbol = "person.badge.plus",
                   .tooltip = "Add Buddy (hold for more)",
                   .objectName = "addBuddy",
                   .menu = addMenu(facts),
                   .command = Command::ShowSheet{Command::Sheet::addBuddy}});
    row.push_back({.symbol = "bubble.left.and.bubble.right",
                   .tooltip = "Chat Rooms",
                   .anchor = "rooms",
                   .objectName = "rooms",
                   .command = Command::OpenWindow{"directory", std::nullopt}});
    row.push_back({.symbol = "magnifyingglass",
                   .tooltip = "Find People",
                   .anchor = "find",
                   .objectName = "find",
                   .command = Command::OpenWindow{"find", std::string()}});
    row.push_back({.symbol = "person.text.rectangle",
                   .tooltip = "My Profile",
                   .objectName = "myProfile",
                   .command = Command::OpenMyProfile{}});
    if (facts.supportsInvites) {
        row.push_back({.symbol = "envelope",
                       .tooltip = "Invite a Friend",
                       .objectName = "invite",
                       .command = Command::ShowSheet{Command::Sheet::invites}});
    }
    // appItems returns a fresh vector that lives until the loop ends, so its items can be moved
    // out rather than copied.
    for (ToolbarItem& app : appItems(facts, appsAsMenu)) {
        row.push_back(std::move(app));
    }
    if (facts.isOperator) {
        // Taken once for both uses, so the badge and the counted tooltip appear together: 120
        // waiting shows "99+" on the badge and the full counts in the tooltip.
        const std::string badge = badgeText(facts.adminWaiting);
        row.push_back({.kind = Kind::admin,
                       .symbol = "shield.lefthalf.filled",
                       .tooltip = badge.empty()
                                      ? Sentence("Admin Panel")
                                      : Sentence::words("Admin Panel: " + waitingText(facts.adminWaiting)),
                       .objectName = "admin",
                       .badge = badge,
                       .command = Command::OpenWindow{"admin", std::nullopt}});
    }
    row.push_back({.kind = Kind::space});
    // Has no command, so a click asks for nothing; it only reports the connection's state through
    // its symbol and tooltip.
    row.push_back({.kind = Kind::lock,
                   .symbol = facts.isEncrypted ? "lock.fill" : "lock.open.fill",
                   .tooltip = facts.isEncrypted ? Sentence("Encrypted connection (TLS 1.3)")
                                                : Sentence("Unencrypted connection"),
                   .objectName = "lock"});
    row.push_back({.kind = Kind::signOff,
                   .symbol = "power",
                   .tooltip = "Sign Off",
                   .objectName = "signOff",
                   .command = Command::SignOff{}});
    return row;
}

} // namespace velmorin::ToolbarRules
