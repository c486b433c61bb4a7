// The server-side buddy list (feedbag): the list at sign-on, the groups derived from it, changes the
// server pushes and the member's four list edits.
#include "oscar/oscar.hpp"
#include "oscar/session/oscar_session.hpp"
#include "oscar/text/trim.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace velmorin {
namespace {

// Upper end of the range from which new group and item ids are drawn. The lower end is 1, because
// 0 is the item id of group items and the group id of the root.
constexpr uint16_t maxID = 0x7FFF;
constexpr uint16_t moreFollows = 0x0001;
constexpr std::string_view defaultGroup = "Buddies";

// Group id, item id and class together identify an item. The name is left out, so an item that
// comes back under another name replaces the old one instead of standing beside it.
bool sameIdentity(const FeedbagItem& a, const FeedbagItem& b) {
    return a.groupID == b.groupID && a.itemID == b.itemID && a.classID == b.classID;
}

// Whether the list holds an item of this identity: one pass of plain comparisons, as a flood past the
// cap asks it for each item it sends.
bool holds(const std::vector<FeedbagItem>& list, const FeedbagItem& item) {
    const FeedbagItem* const end = list.data() + list.size();
    for (const FeedbagItem* at = list.data(); at != end; ++at) {
        if (at->itemID == item.itemID && at->groupID == item.groupID && at->classID == item.classID) {
            return true;
        }
    }
    return false;
}

// Sorts stably by position in the order list; unlisted items go last, by lower-cased name. Positions and
// names are worked out once an item, so that a long list sorts in n log n.
template <typename IDOf>
void sortByOrder(std::vector<FeedbagItem>& items, const std::vector<uint16_t>& order, IDOf idOf) {
    constexpr std::size_t unlisted = std::numeric_limits<std::size_t>::max();
    // try_emplace keeps the first position of an id that the order list repeats: {7, 4, 7} gives 7
    // position 0 and 4 position 1.
    std::unordered_map<uint16_t, std::size_t> firstAt;
    for (std::size_t i = 0; i < order.size(); ++i) {
        firstAt.try_emplace(order[i], i);
    }
    struct Keyed {
        std::size_t position;
        std::string lowered;
        FeedbagItem item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (FeedbagItem& item : items) {
        const auto found = firstAt.find(idOf(item));
        const std::size_t position = found == firstAt.end() ? unlisted : found->second;
        // The members of a braced list are evaluated left to right, so the name is lowered before
        // the item is moved away. Listed items get an empty string, since their position alone
        // decides.
        keyed.push_back({position, position == unlisted ? unicode::lowercased(item.name) : std::string(),
                         std::move(item)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.position != b.position) {
            return a.position < b.position;
        }
        // Listed items with equal positions compare as equal and keep their incoming order; only
        // unlisted ones go on to the name. With order {7, 4}, the items 4 "bob", 9 "Zed", 7 "ann"
        // and 2 "Amy" come out as 7, 4, 2, 9.
        return a.position == unlisted && a.lowered < b.lowered;
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = std::move(keyed[i].item);
    }
}

} // namespace

// Receiving the list ----------------------------------------------------------------------------------

Outputs OSCARSession::feedbagReply(const SNAC& message) {
    OSCARReader reader = message.reader();
    // Read only to step past it, so that the count comes next.
    reader.u8();
    const uint16_t count = reader.u16();
    Outputs out;
    for (uint16_t i = 0; i < count; ++i) {
        // Past the cap the rest of the list is not read: the first entries are the member's list.
        if (feedbagParts_.size() >= maxListEntries) {
            out = droppedPastCap();
            break;
        }
        feedbagParts_.push_back(FeedbagItem::read(reader));
    }
    // A list may span several replies. Until one comes without this flag, the entries gather in
    // feedbagParts_ and feedbag_ stays as it was, so nothing ever works on half a list.
    if ((message.flags & moreFollows) != 0) {
        return out;
    }
    feedbag_ = std::move(feedbagParts_);
    // A moved-from container has no promised contents, so it is emptied explicitly; otherwise
    // leftovers could be joined to the next list.
    feedbagParts_.clear();
    append(out, feedbagArrived());
    return out;
}

// Runs once a whole list is in place. During sign-on this is the step that lets finishSigningOn go
// ahead; when already online, as after the query feedbagStatus sends, the new list is simply
// announced. In the other phases the list is kept and nothing is told.
Outputs OSCARSession::feedbagArrived() {
    rebuildGroups();
    switch (phase_) {
    case Phase::online:
        return {event(OSCAREvent::BuddyList{groups_})};
    case Phase::signingOn:
        return finishSigningOn();
    case Phase::idle:
    case Phase::authenticating:
    case Phase::connectingBOS:
    case Phase::signedOff:
        return {};
    }
    return {};
}

// Applies the inserts, updates and deletes the server sends unasked. An insert and an update are
// handled alike: whatever has the same identity is erased and the new item appended. The appended
// item may change its place in feedbag_, which does no harm to the shown order, as that comes from
// the order lists.
Outputs OSCARSession::feedbagPushed(const SNAC& message) {
    OSCARReader reader = message.reader();
    std::size_t kept = 0;
    std::size_t dropped = 0;
    // Only what the push names is worked on here: identities compared, the item put in place. What follows
    // from it for the whole list waits for flushListChanges, once a read.
    while (!reader.isAtEnd()) {
        const FeedbagItem item = FeedbagItem::read(reader);
        const bool adds = message.subGroup != OSCAR::Feedbag::deleteItem;
        // An item that replaces one already held doesn't lengthen the list, so it passes even at
        // the cap, and so does a delete. Only additions of a new identity are dropped.
        if (adds && feedbag_.size() >= maxListEntries && !holds(feedbag_, item)) {
            ++dropped;
            continue;
        }
        ++kept;
        // The names the items it replaces listed: whether another item still lists them is asked once
        // for the whole read.
        for (const FeedbagItem& existing : feedbag_) {
            // Must run before the erase below, which takes the old names with it. An update that
            // changes a buddy's name also leaves its old name here, so that flushListChanges can
            // end that presence.
            if (sameIdentity(existing, item) && existing.classID == OSCAR::Feedbag::classBuddy) {
                touched_.push_back(existing.name);
            }
        }
        std::erase_if(feedbag_, [&](const FeedbagItem& existing) { return sameIdentity(existing, item); });
        if (adds) {
            feedbag_.push_back(item);
        }
        // A buddy listed from elsewhere has a presence from now on, so that its arrival later in the same
        // read is taken.
        if (adds && item.classID == OSCAR::Feedbag::classBuddy) {
            // try_emplace leaves a presence that is already known untouched; only a name not yet
            // in buddies_ starts with a blank one.
            buddies_.try_emplace(OSCAR::normalize(item.name), OSCARBuddy{.name = item.name});
        }
    }
    // A push whose items were all dropped changed nothing, so it asks for no rebuild. The flag is
    // only ever raised here, so an earlier push of the same read keeps its effect.
    if (kept > 0) {
        listChanged_ = true;
    }
    return dropped > 0 ? droppedPastCap() : Outputs{};
}

Outputs OSCARSession::flushListChanges() {
    if (!listChanged_) {
        return {};
    }
    listChanged_ = false;
    // A buddy no longer listed has no presence.
    if (!touched_.empty()) {
        // Names are checked against the list as it stands after the whole read. If one push
        // deletes a buddy from group 2 and a later one inserts it into group 5, the name is
        // touched but still listed, and its presence survives. Both sides are normalized, as the
        // keys of buddies_ are.
        std::unordered_set<std::string> listed;
        for (const FeedbagItem& item : feedbag_) {
            if (item.classID == OSCAR::Feedbag::classBuddy) {
                listed.insert(OSCAR::normalize(item.name));
            }
        }
        for (const std::string& name : touched_) {
            const std::string key = OSCAR::normalize(name);
            if (!listed.contains(key)) {
                buddies_.erase(key);
            }
        }
        touched_.clear();
    }
    // Before the session is online no list event goes out; feedbagArrived rebuilds the groups when
    // the full list comes.
    if (phase_ != Phase::online) {
        return {};
    }
    rebuildGroups();
    return {event(OSCAREvent::BuddyList{groups_})};
}

// The answer to an edit holds one 16-bit result after another, where anything but 0 is a refusal:
// 0, 0, 3 counts as refused. The edits change feedbag_ before the server has answered, so after a
// refusal the list is asked for again and feedbagReply replaces the local copy with it.
Outputs OSCARSession::feedbagStatus(const SNAC& message) {
    OSCARReader reader = message.reader();
    bool refused = false;
    while (reader.remaining() >= 2) {
        // The read stands to the left of || on purpose: the other way round, the first refusal
        // would short-circuit it, the reader would stop advancing and the loop would not end.
        refused = reader.u16() != 0 || refused;
    }
    if (!refused) {
        return {};
    }
    Outputs out{event(OSCAREvent::Problem{"The server didn't save that change to your buddy list."})};
    out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::query, Bytes{}));
    return out;
}

// Derived values --------------------------------------------------------------------------------------

std::optional<FeedbagItem> OSCARSession::rootItem() const {
    for (const FeedbagItem& item : feedbag_) {
        if (item.classID == OSCAR::Feedbag::classGroup && item.groupID == 0 && item.itemID == 0) {
            return item;
        }
    }
    return std::nullopt;
}

// The groups in the order in which they are shown. The root, whose group id is 0, is not one of
// them, but its order list gives their sequence; without a root they are sorted by name. The
// result is a set of copies, so changes to one must go back through replace.
std::vector<FeedbagItem> OSCARSession::groupItems() const {
    std::vector<FeedbagItem> groups;
    for (const FeedbagItem& item : feedbag_) {
        if (item.classID == OSCAR::Feedbag::classGroup && item.groupID != 0) {
            groups.push_back(item);
        }
    }
    const auto root = rootItem();
    sortByOrder(groups, root ? root->order() : std::vector<uint16_t>{},
                [](const FeedbagItem& g) { return g.groupID; });
    return groups;
}

// Works out groups_, the shown form of the list, from feedbag_ alone. It has to run after a change
// to feedbag_ and before a BuddyList event, which carries groups_. Groups without members are
// shown too.
void OSCARSession::rebuildGroups() {
    // Each group's members, gathered in one pass over the list.
    std::map<uint16_t, std::vector<FeedbagItem>> membersOf;
    for (const FeedbagItem& item : feedbag_) {
        if (item.classID == OSCAR::Feedbag::classBuddy) {
            membersOf[item.groupID].push_back(item);
        }
    }
    std::vector<OSCARGroup> result;
    std::set<uint16_t> grouped;
    for (const FeedbagItem& group : groupItems()) {
        OSCARGroup shown{group.name, {}};
        if (const auto found = membersOf.find(group.groupID); found != membersOf.end()) {
            std::vector<FeedbagItem> members = found->second;
            sortByOrder(members, group.order(), [](const FeedbagItem& b) { return b.itemID; });
            for (const FeedbagItem& member : members) {
                shown.buddies.push_back(member.name);
            }
        }
        grouped.insert(group.groupID);
        result.push_back(std::move(shown));
    }
    // Buddies whose group id belongs to no group item would otherwise vanish from view. They are
    // gathered under the default name, last, and only in groups_: no such group is added to
    // feedbag_ or sent to the server.
    OSCARGroup loose{std::string(defaultGroup), {}};
    for (const FeedbagItem& item : feedbag_) {
        if (item.classID == OSCAR::Feedbag::classBuddy && !grouped.contains(item.groupID)) {
            loose.buddies.push_back(item.name);
        }
    }
    if (!loose.buddies.empty()) {
        result.push_back(std::move(loose));
    }
    groups_ = std::move(result);
}

// Compares normalized names and can return several items, since the same buddy may be listed in
// more than one group.
std::vector<FeedbagItem> OSCARSession::matches(std::string_view name) const {
    const std::string wanted = OSCAR::normalize(name);
    std::vector<FeedbagItem> found;
    for (const FeedbagItem& item : feedbag_) {
        if (item.classID == OSCAR::Feedbag::classBuddy && OSCAR::normalize(item.name) == wanted) {
            found.push_back(item);
        }
    }
    return found;
}

// Edit tools ------------------------------------------------------------------------------------------

OSCAROutput OSCARSession::feedbagChange(uint16_t subGroup, const std::vector<FeedbagItem>& items) {
    OSCARWriter body;
    for (const FeedbagItem& item : items) {
        item.write(body);
    }
    return snac(OSCAR::FoodGroup::feedbag, subGroup, body);
}

// Draws an id that no item in the list uses in that field. The whole list is searched, so a new
// item id is unique across groups and not just within its own.
std::optional<uint16_t> OSCARSession::unusedID(IDField field) const {
    std::set<uint16_t> used;
    for (const FeedbagItem& item : feedbag_) {
        const uint16_t id = field == IDField::group ? item.groupID : item.itemID;
        // Ids the server chose outside 1 to maxID are not counted. If they were, the size test
        // below could report a full range while ids in it were still free.
        if (id >= 1 && id <= maxID) {
            used.insert(id);
        }
    }
    // With every id taken the search would never end: the edit is refused instead.
    if (used.size() >= maxID) {
        return std::nullopt;
    }
    while (true) {
        const auto id = static_cast<uint16_t>(1 + random_(maxID));
        if (!used.contains(id)) {
            return id;
        }
    }
}

// Overwrites the item in place, or appends it when the list has none of its identity. The edits
// use it to keep feedbag_ in step with the updates they send.
void OSCARSession::replace(const FeedbagItem& item) {
    for (FeedbagItem& existing : feedbag_) {
        if (sameIdentity(existing, item)) {
            existing = item;
            return;
        }
    }
    feedbag_.push_back(item);
}

// Without a name, the first group in shown order is taken. With one, case is ignored, so "work"
// finds "Work".
std::optional<FeedbagItem> OSCARSession::existingGroup(const std::optional<std::string>& name) const {
    const std::vector<FeedbagItem> groups = groupItems();
    if (!name) {
        return groups.empty() ? std::nullopt : std::optional<FeedbagItem>(groups.front());
    }
    for (const FeedbagItem& group : groups) {
        if (unicode::caseInsensitiveEqual(group.name, *name)) {
            return group;
        }
    }
    return std::nullopt;
}

bool OSCARSession::idsAvailable(const std::optional<std::string>& group) const {
    // Checked before an edit starts, so that a full list refuses the edit instead of sending half of it.
    // Group items have item id 0, so a group made on the way does not take an item id.
    return unusedID(IDField::item) && (existingGroup(group) || unusedID(IDField::group));
}

FeedbagItem OSCARSession::groupItem(const std::optional<std::string>& name, Outputs& outputs) {
    if (auto existing = existingGroup(name)) {
        return *existing;
    }
    // The id is dereferenced unchecked on the next line, which is why callers must ask
    // idsAvailable first.
    const auto id = unusedID(IDField::group);
    FeedbagItem group{name.value_or(std::string(defaultGroup)), *id, 0, OSCAR::Feedbag::classGroup, {}};
    group.setOrder({});
    outputs.push_back(feedbagChange(OSCAR::Feedbag::insertItem, {group}));
    feedbag_.push_back(group);
    // A new group must also appear in the root's order list, or it would sort after the listed
    // ones by name. With a root order of {5, 9}, new group 12 makes it {5, 9, 12}. If the list has
    // no root yet, one is made that names just this group.
    if (auto root = rootItem()) {
        auto order = root->order();
        order.push_back(group.groupID);
        root->setOrder(order);
        outputs.push_back(feedbagChange(OSCAR::Feedbag::updateItem, {*root}));
        replace(*root);
    } else {
        FeedbagItem newRoot{"", 0, 0, OSCAR::Feedbag::classGroup, {}};
        newRoot.setOrder({group.groupID});
        outputs.push_back(feedbagChange(OSCAR::Feedbag::insertItem, {newRoot}));
        feedbag_.push_back(newRoot);
    }
    return group;
}

// The updated group goes both to the server and into feedbag_, so that the next rebuild puts the
// new buddy at the end of its group and a later edit starts from the same order.
void OSCARSession::listInGroup(FeedbagItem group, uint16_t itemID, Outputs& out) {
    auto order = group.order();
    order.push_back(itemID);
    group.setOrder(order);
    out.push_back(feedbagChange(OSCAR::Feedbag::updateItem, {group}));
    replace(group);
    out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::endCluster, Bytes{}));
}

// The member's edits ----------------------------------------------------------------------------------

Outputs OSCARSession::addBuddy(std::string_view rawName, std::optional<std::string> group) {
    const std::string name = text_trim::spaceSeparators(rawName);
    if (!feedbagEditable() || name.empty() || !matches(name).empty()) {
        return {};
    }
    // A list at its cap takes no more, as one a server sent past it doesn't.
    if (feedbag_.size() >= maxListEntries) {
        return listFullForAdd();
    }
    if (!idsAvailable(group)) {
        return {};
    }
    Outputs out{snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::startCluster, Bytes{})};
    // groupItem may create the group and appends its messages to out, so it runs after
    // startCluster and before the buddy is inserted under the group's id.
    auto target = groupItem(group, out);
    const FeedbagItem buddy{name, target.groupID, *unusedID(IDField::item), OSCAR::Feedbag::classBuddy, {}};
    out.push_back(feedbagChange(OSCAR::Feedbag::insertItem, {buddy}));
    feedbag_.push_back(buddy);
    listInGroup(target, buddy.itemID, out);
    const std::string key = OSCAR::normalize(name);
    buddies_.try_emplace(key, OSCARBuddy{.name = name});
    // Rebuilt only now, with the buddy and the group's order both in feedbag_, so that the event
    // shows the buddy in its final place.
    rebuildGroups();
    out.push_back(event(OSCAREvent::BuddyList{groups_}));
    out.push_back(event(OSCAREvent::Buddy{buddies_.at(key)}));
    return out;
}

// Removes the buddy from all groups that list it. The matching items are copied first, as they are
// still needed for the delete message and for the order lists after feedbag_ has lost them.
Outputs OSCARSession::removeBuddy(std::string_view name) {
    const std::vector<FeedbagItem> found = matches(name);
    if (!feedbagEditable() || found.empty()) {
        return {};
    }
    Outputs out{snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::startCluster, Bytes{})};
    out.push_back(feedbagChange(OSCAR::Feedbag::deleteItem, found));
    append(out, removeFromGroups(found));
    out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::endCluster, Bytes{}));
    buddies_.erase(OSCAR::normalize(name));
    rebuildGroups();
    out.push_back(event(OSCAREvent::BuddyList{groups_}));
    return out;
}

Outputs OSCARSession::removeFromGroups(const std::vector<FeedbagItem>& removed) {
    std::erase_if(feedbag_, [&](const FeedbagItem& item) {
        return std::any_of(removed.begin(), removed.end(),
                           [&](const FeedbagItem& r) { return sameIdentity(r, item); });
    });
    Outputs out;
    std::set<uint16_t> updated;
    for (const FeedbagItem& item : removed) {
        // A group that lost several items is updated once, with all of them gone: removing items 7
        // and 9 of one group turns its order {7, 8, 9} into {8} in a single message.
        if (!updated.insert(item.groupID).second) {
            continue;
        }
        for (FeedbagItem group : groupItems()) {
            if (group.groupID != item.groupID) {
                continue;
            }
            auto order = group.order();
            // The group id is compared as well as the item id, so an item removed from another
            // group under the same number doesn't take an entry out of this one.
            std::erase_if(order, [&](uint16_t id) {
                return std::any_of(removed.begin(), removed.end(), [&](const FeedbagItem& r) {
                    return r.groupID == group.groupID && r.itemID == id;
                });
            });
            group.setOrder(order);
            out.push_back(feedbagChange(OSCAR::Feedbag::updateItem, {group}));
            replace(group);
            break;
        }
    }
    return out;
}

Outputs OSCARSession::moveBuddy(std::string_view name, std::string_view groupName) {
    if (!feedbagEditable() || text_trim::spaceSeparators(groupName).empty()) {
        return {};
    }
    const std::vector<FeedbagItem> found = matches(name);
    if (found.empty()) {
        return {};
    }
    for (const FeedbagItem& group : groupItems()) {
        if (unicode::caseInsensitiveEqual(group.name, groupName)) {
            // Nothing to do only if every copy is already in the target group. A buddy listed in
            // groups 2 and 4 and moved to 4 goes on, and ends up as one item in 4.
            if (std::all_of(found.begin(), found.end(),
                            [&](const FeedbagItem& m) { return m.groupID == group.groupID; })) {
                return {};
            }
            break;
        }
    }
    // Asked before anything is deleted: a move that found no free id halfway would have removed
    // the buddy without putting it back.
    if (!idsAvailable(std::string(groupName))) {
        return {};
    }
    Outputs out{snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::startCluster, Bytes{})};
    out.push_back(feedbagChange(OSCAR::Feedbag::deleteItem, found));
    append(out, removeFromGroups(found));
    // Looked up after the removal, because removeFromGroups may have just shortened this very
    // group's order list. A copy taken earlier would bring the removed ids back through
    // listInGroup.
    auto target = groupItem(std::string(groupName), out);
    // The first match serves as the pattern, so its name and other fields carry over; just the
    // group id and item id are new. Its presence in buddies_ stays, as the name remains listed.
    FeedbagItem moved = found.front();
    moved.groupID = target.groupID;
    moved.itemID = *unusedID(IDField::item);
    out.push_back(feedbagChange(OSCAR::Feedbag::insertItem, {moved}));
    feedbag_.push_back(moved);
    listInGroup(target, moved.itemID, out);
    rebuildGroups();
    out.push_back(event(OSCAREvent::BuddyList{groups_}));
    return out;
}

Outputs OSCARSession::renameGroup(std::string_view from, std::string_view to) {
    const std::string name = text_trim::spaceSeparators(to);
    if (!feedbagEditable() || name.empty()) {
        return {};
    }
    // Copies, so the iterator found below stays valid while replace changes feedbag_.
    const std::vector<FeedbagItem> groups = groupItems();
    const auto group = std::find_if(groups.begin(), groups.end(), [&](const FeedbagItem& g) {
        return unicode::caseInsensitiveEqual(g.name, from);
    });
    // This comparison is exact while the search ignores case, so renaming "work" to "Work" goes
    // through. The check for a taken name skips the group itself for the same reason.
    if (group == groups.end() || group->name == name) {
        return {};
    }
    const bool taken = std::any_of(groups.begin(), groups.end(), [&](const FeedbagItem& g) {
        return g.groupID != group->groupID && unicode::caseInsensitiveEqual(g.name, name);
    });
    if (taken) {
        return {};
    }
    // The group id stays the same, so the members and the root's order list still point to the
    // group and one update is enough.
    FeedbagItem renamed = *group;
    renamed.name = name;
    replace(renamed);
    rebuildGroups();
    Outputs out{snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::startCluster, Bytes{})};
    out.push_back(feedbagChange(OSCAR::Feedbag::updateItem, {renamed}));
    out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::endCluster, Bytes{}));
    out.push_back(event(OSCAREvent::BuddyList{groups_}));
    return out;
}

} // namespace velmorin
