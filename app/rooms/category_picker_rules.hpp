#pragma once
// The items of the "Listed under" picker, decided without a widget: the members' own rooms, a
// divider, the server's topic categories in its order, and the caller's category when it is none of
// those, so that a room under a category the session doesn't know still shows it.
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::CategoryPickerRules {

inline constexpr std::string_view label = "Listed under";
inline constexpr std::string_view help =
    "Topic rooms are listed in the Chat Rooms directory for everyone to find";
inline constexpr std::string_view memberRoomsItem = "Member Rooms (not in a topic)";

struct Item {
    // A divider shows and selects nothing.
    bool divider = false;
    std::string shown;
    std::string value;

    bool operator==(const Item&) const = default;
};

std::vector<Item> items(const std::vector<std::string>& topics, const std::string& category);
// The picker asks for the room list when it appears while the session knows no categories.
bool asksForCategories(const std::vector<std::string>& topics);

} // namespace velmorin::CategoryPickerRules
