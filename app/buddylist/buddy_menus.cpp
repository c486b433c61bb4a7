/*
 * Builds the buddy list's menus as plain lists of MenuItem values whose choices carry a Command,
 * so building a menu changes nothing in the session. State comes in through MenuFacts, and its
 * callbacks are asked while the list is being built. buddyMenu nests the list from moveToItems as
 * a submenu, while mergedGroupMenu starts from groupMenu's list when the section has a group
 * behind it, then adds an entry for each online network, titled by addOnNetworkTitle.
 */
#include "app/buddylist/buddy_menus.hpp"

#include "clientkit/outside/networks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin::BuddyMenus {
namespace {

std::vector<MenuItem> moveToItems(const std::string& name, const MenuFacts& facts) {
    // The current group is found ignoring case, but disabled by its exact name.
    const BuddyGroup* current = nullptr;
    // The first group holding the buddy wins; with no match current stays null and every group is
    // offered as a target.
    for (const BuddyGroup& group : facts.groups) {
        if (std::any_of(group.members.begin(), group.members.end(),
                        [&](const std::string& member) { return MergedGroups::sameName(member, name); })) {
            current = &group;
            break;
        }
    }
    std::vector<MenuItem> items;
    for (const BuddyGroup& group : facts.groups) {
        const bool isCurrent = current != nullptr && current->name == group.name;
        items.push_back(MenuItem::button(Sentence::outside(group.name),
                                         Command::MoveBuddy{name, OutsideText::bytes(group.name)},
                                         !isCurrent));
    }
    return items;
}

} // namespace

std::vector<MenuItem> buddyMenu(const Presence& buddy, const MenuFacts& facts) {
    const std::string name = OutsideText::bytes(buddy.name);
    // The lowercased key goes only to the window commands; the others and the MenuFacts callbacks
    // get the name with its case kept.
    const std::string key = unicode::lowercased(name);
    const bool offline = buddy.status == Status::offline;
    const bool pending = buddy.pending == true;
    const bool host = facts.isHost(name);
    std::vector<MenuItem> items;
    items.push_back(MenuItem::button("Send Instant Message", Command::OpenWindow{"im", key}));
    items.push_back(MenuItem::button("Get Info", Command::OpenWindow{"profile", key}));
    // challengeMenu may be unset, and calling an empty std::function throws, so it is tested
    // first. isHost and isBlocked are called untested and must be set.
    if (!offline && !pending && !host && facts.challengeMenu) {
        if (std::optional<MenuItem> challenge = facts.challengeMenu(name)) {
            items.push_back(std::move(*challenge));
        }
    }
    if (buddy.activity && buddy.activity->url && !offline) {
        const Activity& activity = *buddy.activity;
        items.push_back(MenuItem::button(Sentence::words(activity.actionTitle()) + " " +
                                             Sentence::outside(activity.title),
                                         Command::OpenApp{activity.app, activity.url}));
    }
    if (!facts.groups.empty()) {
        items.push_back(
            {.kind = MenuItem::Kind::submenu, .title = "Move to", .items = moveToItems(name, facts)});
    }
    if (facts.supportsInvisible && !pending && !host) {
        // isVisibleTo is asked only past this condition, so it is needed only where
        // supportsInvisible is true.
        const bool visible = facts.isVisibleTo(name);
        // The tick shows the present state and the command carries its opposite: a ticked item
        // sends SetVisibleTo with false.
        items.push_back({.kind = MenuItem::Kind::toggle,
                         .title = "Visible When I Appear Offline",
                         .checked = visible,
                         .command = Command::SetVisibleTo{name, !visible}});
    }
    items.push_back(MenuItem::divider());
    if (facts.isBlocked(name)) {
        items.push_back(MenuItem::button("Unblock", Command::Unblock{name}));
    } else {
        items.push_back(MenuItem::button("Block", Command::Block{name}));
    }
    items.push_back(MenuItem::button("Report\u2026", Command::Report{name}));
    MenuItem remove = MenuItem::button("Remove Buddy", Command::RemoveBuddy{name});
    remove.destructive = true;
    items.push_back(std::move(remove));
    return items;
}

std::vector<MenuItem> groupMenu(const BuddyGroup& group, int64_t index, const MenuFacts& facts) {
    const std::string name = OutsideText::bytes(group.name);
    const auto count = static_cast<int64_t>(facts.groups.size());
    std::vector<MenuItem> items;
    items.push_back(MenuItem::button("Rename Group\u2026", Command::RenameGroup{name}));
    // The index must be the group's position in facts.groups. With three groups, index 0 cannot
    // move up and index 2 cannot move down, since 2 + 1 equals the count; a lone group can do
    // neither.
    items.push_back(MenuItem::button("Move Up", Command::MoveGroup{name, -1}, index != 0));
    items.push_back(MenuItem::button("Move Down", Command::MoveGroup{name, 1}, index + 1 != count));
    items.push_back(MenuItem::divider());
    items.push_back(MenuItem::button("New Group\u2026", Command::ShowSheet{Command::Sheet::newGroup}));
    // Deleting needs an empty group that is not the only one left, so the buddies have to be moved
    // out or removed first.
    MenuItem remove =
        MenuItem::button("Delete Group", Command::RemoveGroup{name}, group.members.empty() && count != 1);
    remove.destructive = true;
    items.push_back(std::move(remove));
    return items;
}

Sentence addOnNetworkTitle(const NetworkConnection& connection, bool withScreenName) {
    Sentence title = Sentence::words("Add Buddy on " + connection.serviceLabel());
    if (withScreenName) {
        title += " (" + Sentence::outside(connection.screenName()) + ")";
    }
    return title + "\u2026";
}

std::vector<MenuItem> mergedGroupMenu(const MergedGroup& section, const MenuFacts& facts) {
    std::vector<MenuItem> items;
    // A section that is marked isVelmorin but has no group behind it gets neither set of group
    // items.
    if (section.velmorin) {
        items = groupMenu(section.velmorin->group, section.velmorin->index, facts);
    } else if (!section.isVelmorin) {
        items.push_back(MenuItem::button("Rename Group\u2026", Command::RenameGroup{section.name}));
    }
    if (facts.onlineNetworks.empty()) {
        return items;
    }
    items.push_back(MenuItem::divider());
    for (NetworkConnection* connection : facts.onlineNetworks) {
        const std::string service = connection->serviceLabel();
        // The count includes the connection itself, so 2 means another one shares its label. Given
        // two connections with one label and a third with its own, the first two titles show
        // screen names and the third does not.
        const auto sharing =
            std::count_if(facts.onlineNetworks.begin(), facts.onlineNetworks.end(),
                          [&](const NetworkConnection* other) { return other->serviceLabel() == service; });
        items.push_back(MenuItem::button(addOnNetworkTitle(*connection, sharing >= 2),
                                         Command::AddNetworkBuddy{connection, section.name}));
    }
    return items;
}

} // namespace velmorin::BuddyMenus
