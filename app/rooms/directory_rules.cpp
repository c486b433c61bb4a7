/*
 * Groups, orders and words the room directory from plain records, keeping no state. categories
 * gathers the rooms by category, ranks the groups and sorts each by roomBefore, the order by which
 * DirectoryModel also places a single changed room.
 */
#include "app/rooms/directory_rules.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "protocol/unicode/canonical_order.hpp"

#include <algorithm>
#include <map>
#include <tuple>

namespace velmorin::DirectoryRules {

std::vector<Category> categories(const std::vector<RoomInfo>& directory,
                                 const std::vector<std::string>& topics) {
    std::vector<Category> grouped;
    std::map<std::string, std::size_t> index;
    for (const RoomInfo& room : directory) {
        // A new category is given the index its group is about to take; for a known one
        // try_emplace changes nothing and yields the first index.
        const auto [found, added] = index.try_emplace(room.category, grouped.size());
        if (added) {
            grouped.push_back(Category{.name = room.category});
        }
        grouped[found->second].rooms.push_back(room);
    }
    // With two topics they rank 0 and 1, member rooms 2 and other categories 3. The names decide
    // only among those others.
    const auto rank = [&](const std::string& name) {
        const auto topic = std::find(topics.begin(), topics.end(), name);
        if (topic != topics.end()) {
            return std::pair<std::size_t, std::string>(static_cast<std::size_t>(topic - topics.begin()), {});
        }
        const bool memberRooms = name == RoomInfo::memberRooms;
        return std::pair<std::size_t, std::string>(topics.size() + (memberRooms ? 0 : 1), name);
    };
    std::stable_sort(grouped.begin(), grouped.end(), [&](const Category& a, const Category& b) {
        const auto [aNumber, aText] = rank(a.name);
        const auto [bNumber, bText] = rank(b.name);
        if (aNumber != bNumber) {
            return aNumber < bNumber;
        }
        return unicode::canonicallyBefore(aText, bText);
    });
    for (Category& category : grouped) {
        // Stable, so that rooms comparing equal keep the directory's order.
        std::stable_sort(category.rooms.begin(), category.rooms.end(), roomBefore);
    }
    return grouped;
}

bool roomBefore(const RoomInfo& a, const RoomInfo& b) {
    // An absent flag counts as not pinned.
    const bool aPinned = a.pinned.value_or(false);
    const bool bPinned = b.pinned.value_or(false);
    if (aPinned != bPinned) {
        return aPinned;
    }
    return OutsideText::canonicallyBefore(a.name, b.name);
}

std::string subtitle(const std::optional<PublicStats>& stats) {
    if (!stats) {
        return "Pick a room. Any room.";
    }
    return std::to_string(stats->chatting) + (stats->chatting == 1 ? " person" : " people") +
           " chatting in " + std::to_string(stats->rooms) + (stats->rooms == 1 ? " room" : " rooms");
}

Sentence detail(const RoomInfo& room) {
    // Topic and owner each on their own, so that neither turns the app's words between them around.
    Sentence line;
    if (!room.topic.empty()) {
        line += Sentence::outside(room.topic);
    }
    if (room.owner) {
        if (!room.topic.empty()) {
            line += " \u00B7 ";
        }
        line += Sentence::outside(*room.owner) + "'s room";
    }
    return line;
}

std::optional<std::string> enteredName(const std::string& typed) {
    const std::size_t first = typed.find_first_not_of(" \t");
    // Empty text and text of blanks alone both end here.
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t last = typed.find_last_not_of(" \t");
    // "  Tea room " has its first kept character at 2 and its last at 9, which gives the 8
    // characters of "Tea room"; inner spaces stay.
    return typed.substr(first, last - first + 1);
}

} // namespace velmorin::DirectoryRules
