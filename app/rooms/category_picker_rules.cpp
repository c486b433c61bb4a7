/*
 * Builds the picker's items from the topics and the caller's category, and decides when the topics
 * have to be asked for, working from the arguments alone.
 */
#include "app/rooms/category_picker_rules.hpp"

#include "protocol/records/rooms/room_info.hpp"

#include <algorithm>

namespace velmorin::CategoryPickerRules {

std::vector<Item> items(const std::vector<std::string>& topics, const std::string& category) {
    const std::string memberRooms(RoomInfo::memberRooms);
    std::vector<Item> shown{{.shown = std::string(memberRoomsItem), .value = memberRooms}, {.divider = true}};
    for (const std::string& topic : topics) {
        shown.push_back({.shown = topic, .value = topic});
    }
    // Compared exactly: a category in other letter case is a category of its own.
    if (category != memberRooms && std::find(topics.begin(), topics.end(), category) == topics.end()) {
        shown.push_back({.shown = category, .value = category});
    }
    return shown;
}

bool asksForCategories(const std::vector<std::string>& topics) {
    return topics.empty();
}

} // namespace velmorin::CategoryPickerRules
