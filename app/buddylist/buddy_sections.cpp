/*
 * Builds the buddy list's sections by merging the service's groups with the groups of the outside
 * connections that bear the same name. mergedGroups drives this: serviceEntries lists the
 * service's share, fillFromService puts it into a section, and the connections' buddies are added
 * before the rows are sorted. Offline people go through offlineRows into one list of their own.
 * The functions keep no state: sections are rebuilt from the input, and the collapsed keys travel
 * as a stored text that isExpanded reads and withExpanded rewrites.
 */
#include "app/buddylist/buddy_sections.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/buddylist/collapsed_sections.hpp"
#include "clientkit/outside/networks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <unordered_set>

namespace velmorin::BuddySections {
namespace {

bool isOnline(const Presence& presence) {
    return presence.status != Status::offline;
}

// One service group's share of the sections: its name, group and index, online people and count.
struct ServiceEntry {
    std::string name;
    // Empty just for the default entry that stands in when the session has no groups.
    std::optional<MergedGroup::ServiceGroup> group;
    std::vector<Presence> people;
    // Counts the group's listed members whether on line or not, so it can exceed the number of
    // people.
    int64_t count = 0;
};

std::vector<ServiceEntry> serviceEntries(const SectionInput& input) {
    std::vector<ServiceEntry> entries;
    // Without groups everybody is ungrouped: one default entry takes all who are on line, and its
    // count covers the offline buddies too.
    if (input.groups.empty()) {
        entries.push_back({defaultSectionName, std::nullopt, ungroupedOnline(input),
                           static_cast<int64_t>(input.buddies.size())});
        return entries;
    }
    for (std::size_t i = 0; i < input.groups.size(); ++i) {
        const BuddyGroup& group = input.groups[i];
        ServiceEntry entry{OutsideText::bytes(group.name),
                           MergedGroup::ServiceGroup{group, static_cast<int64_t>(i)},
                           online(group, input.buddies), static_cast<int64_t>(group.members.size())};
        // Only the first group takes in people whom no group lists. Its count grows by those on
        // line alone: five members and two ungrouped people on line give seven. onlinePlaces
        // reports the same rule as countedWhileOnline, so the two must change together.
        if (i == 0) {
            std::vector<Presence> ungrouped = ungroupedOnline(input);
            entry.count += static_cast<int64_t>(ungrouped.size());
            entry.people.insert(entry.people.end(), ungrouped.begin(), ungrouped.end());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Fills the section from every service entry of its name. The first one gives the section its group
// (so the header's menu acts on it); a later one of the same name adds the people and members the
// earlier ones lack, which would otherwise show nowhere.
void fillFromService(MergedGroup& section, const std::vector<ServiceEntry>& entries) {
    // Two groups of the same name may list the same person: rowIds keeps them to one row, counted
    // keeps them from being added twice to the total.
    std::unordered_set<std::string> rowIds;
    std::unordered_set<std::string> counted;
    bool first = true;
    for (const ServiceEntry& entry : entries) {
        if (!MergedGroups::sameName(entry.name, section.name)) {
            continue;
        }
        for (const Presence& presence : entry.people) {
            ListRow row = ListRow::velmorin(presence);
            if (rowIds.insert(row.id()).second) {
                section.rows.push_back(std::move(row));
            }
        }
        // The first entry's count is taken whole, then its members and people seed the set that
        // later entries are checked against. With "Work" holding ann and bob and a second "Work"
        // holding bob and cid, the total starts at 2 and ends at 3.
        if (first) {
            section.velmorin = entry.group;
            section.isVelmorin = true;
            section.total = entry.count;
            if (entry.group) {
                for (const std::string& name : entry.group->group.members) {
                    counted.insert(ListRow::lowered(name));
                }
            }
            for (const Presence& presence : entry.people) {
                counted.insert(OutsideText::lowercasedKey(presence.name));
            }
            first = false;
            continue;
        }
        // The group can be read unchecked here, because the one entry without a group is always
        // alone in the list and so is handled as the first. Members are enough to count, since
        // ungrouped people join only the entry at index 0.
        for (const std::string& name : entry.group->group.members) {
            if (counted.insert(ListRow::lowered(name)).second) {
                ++section.total;
            }
        }
    }
}

// A stable sort by ListRow::byName, each key made once.
void sortByName(std::vector<ListRow>& rows) {
    // Sorting pairs of key and index leaves the rows in place until the order is known. Each index
    // occurs once, so no row is moved from twice.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        keys.emplace_back(rows[i].sortKey(), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ListRow> ordered;
    ordered.reserve(rows.size());
    for (const auto& key : keys) {
        ordered.push_back(std::move(rows[key.second]));
    }
    rows = std::move(ordered);
}

} // namespace

std::vector<Presence> sorted(std::vector<Presence> people) {
    std::vector<std::pair<std::string, Presence>> keyed;
    keyed.reserve(people.size());
    for (Presence& presence : people) {
        // The key is made from the name before the pair's constructor moves the presence away.
        keyed.emplace_back(OutsideText::sortKey(presence.name), std::move(presence));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Presence> result;
    result.reserve(keyed.size());
    for (auto& entry : keyed) {
        result.push_back(std::move(entry.second));
    }
    return result;
}

// Members without a known presence are skipped, as are those offline. A name listed twice is found
// twice; fillFromService later drops the repeat by its row id.
std::vector<Presence> online(const BuddyGroup& group, const Buddies& buddies) {
    std::vector<Presence> found;
    for (const std::string& name : group.members) {
        const auto entry = buddies.find(ListRow::lowered(name));
        if (entry != buddies.end() && isOnline(entry->second)) {
            found.push_back(entry->second);
        }
    }
    return sorted(std::move(found));
}

// Collects the lower-cased members of every group first, so that a person counts as grouped
// wherever they are listed. With no groups the set stays empty and everyone on line is returned.
std::vector<Presence> ungroupedOnline(const SectionInput& input) {
    std::unordered_set<std::string> grouped;
    for (const BuddyGroup& group : input.groups) {
        for (const std::string& name : group.members) {
            grouped.insert(ListRow::lowered(name));
        }
    }
    std::vector<Presence> found;
    for (const auto& [key, presence] : input.buddies) {
        if (isOnline(presence) && !grouped.contains(OutsideText::lowercasedKey(presence.name))) {
            found.push_back(presence);
        }
    }
    return sorted(std::move(found));
}

std::vector<MergedGroup> mergedGroups(const SectionInput& input) {
    const std::vector<ServiceEntry> entries = serviceEntries(input);
    // The service's names form the first list and each connection adds its own after it, in the
    // input's order. MergedGroups::names turns these lists into the section names.
    std::vector<std::vector<std::string>> lists;
    lists.emplace_back();
    for (const ServiceEntry& entry : entries) {
        lists.back().push_back(entry.name);
    }
    for (const NetworkConnection* connection : input.networks) {
        auto& names = lists.emplace_back();
        for (const OSCARGroup& group : connection->groups()) {
            names.push_back(group.name);
        }
    }
    std::vector<MergedGroup> result;
    for (const std::string& name : MergedGroups::names(lists)) {
        MergedGroup section(name);
        fillFromService(section, entries);
        for (NetworkConnection* connection : input.networks) {
            for (const OSCARGroup& group : connection->groups()) {
                if (!MergedGroups::sameName(group.name, name)) {
                    continue;
                }
                // A listed buddy gets a row only if the connection knows them and they are on
                // line, but the total below takes the whole list. A group of four with one on line
                // adds one row and 4 to the total.
                for (const std::string& listed : group.buddies) {
                    const auto buddy = connection->buddies().find(ListRow::screenNameKey(listed));
                    if (buddy != connection->buddies().end() && buddy->second.online) {
                        section.rows.push_back(ListRow::aim(buddy->second, *connection, group.name));
                    }
                }
                section.total += static_cast<int64_t>(group.buddies.size());
            }
        }
        // A section with nobody in it is dropped if it comes from connections alone; a service
        // group stays even when empty.
        if (section.total < 1 && !section.isVelmorin) {
            continue;
        }
        sortByName(section.rows);
        result.push_back(std::move(section));
    }
    return result;
}

std::vector<ListRow> offlineRows(const SectionInput& input) {
    std::vector<ListRow> rows;
    for (const auto& [key, presence] : input.buddies) {
        if (!isOnline(presence)) {
            rows.push_back(ListRow::velmorin(presence));
        }
    }
    // Walks each connection's buddies and not its groups, so a buddy listed in several groups
    // gives one row here. The marker takes the place of the group name that mergedGroups passes.
    for (NetworkConnection* connection : input.networks) {
        for (const auto& [key, buddy] : connection->buddies()) {
            if (!buddy.online) {
                rows.push_back(ListRow::aim(buddy, *connection, offlineMarker));
            }
        }
    }
    sortByName(rows);
    return rows;
}

// Must agree with where mergedGroups puts a person, including the default section when there are
// no groups.
OnlinePlaces onlinePlaces(const std::vector<BuddyGroup>& groups, std::string_view name) {
    if (groups.empty()) {
        return {{defaultSectionName}};
    }
    const std::string key = ListRow::lowered(name);
    // Every member of every group is compared: ASCII names, the common case, without a lowered copy.
    const auto isKey = [&key](const std::string& member) {
        const bool ascii = std::all_of(member.begin(), member.end(), [](char c) { return (c & 0x80) == 0; });
        if (!ascii) {
            return ListRow::lowered(member) == key;
        }
        // The sizes must be compared first: std::equal with three iterators reads as many
        // characters from the key as the member has. The key is already lower-cased, so only the
        // member's letters are folded.
        return member.size() == key.size() &&
               std::equal(member.begin(), member.end(), key.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
               });
    };
    std::vector<std::string> names;
    for (const BuddyGroup& group : groups) {
        if (std::any_of(group.members.begin(), group.members.end(), isKey)) {
            names.push_back(OutsideText::bytes(group.name));
        }
    }
    // No group lists the name, so it belongs to the first group, as in serviceEntries, and counts
    // there only while on line.
    if (names.empty()) {
        return {{OutsideText::bytes(groups.front().name)}, true};
    }
    return {names};
}

QString header(const MergedGroup& group) {
    // The rows hold only people on line, so their number is the first figure and the total the
    // second.
    return header(group.name, group.rows.size(), group.total);
}

QString header(const std::string& name, std::size_t online, int64_t total) {
    // The group's name is outside text: it can't turn or hide the count after it.
    return OutsideText::shownSentence(
        Sentence::outside(name) +
        Sentence::words(" (" + std::to_string(online) + "/" + std::to_string(total) + ")"));
}

QString offlineHeader(std::size_t count) {
    return QStringLiteral("Offline (%1)").arg(count);
}

// An empty list of keys makes none_of true, so a section is expanded until it has been collapsed.
bool isExpanded(std::string_view stored, std::string_view key) {
    const auto keys = CollapsedSections::decode(stored);
    return std::none_of(keys.begin(), keys.end(),
                        [&](const std::string& k) { return MergedGroups::sameName(k, key); });
}

std::string withExpanded(std::string_view stored, const std::string& key, bool expanded) {
    auto keys = CollapsedSections::decode(stored);
    // Erasing before adding keeps a single spelling however often the section is toggled: a key
    // stored twice is gone after an expand and there once after a collapse.
    std::erase_if(keys, [&](const std::string& k) { return MergedGroups::sameName(k, key); });
    if (!expanded) {
        keys.push_back(key);
    }
    return CollapsedSections::encode(keys);
}

} // namespace velmorin::BuddySections
