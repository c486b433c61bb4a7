#pragma once
// The room directory's order and words, decided without a widget: the categories (the server's topics
// in its order, then "Member Rooms", then the rest by name) with their rooms (pinned first, then by
// name), the subtitle, the detail line under a room, and the name typed to pop into a room.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/rooms/public_stats.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorin::DirectoryRules {

inline constexpr std::string_view title = "Chat Rooms";
inline constexpr std::string_view namePrompt = "Pop into a room by name\u2026";
inline constexpr std::string_view nameTip =
    "Rooms made this way last while someone's in them. For a room of your own, use New Room.";
inline constexpr std::string_view hiddenTip =
    "An operator took this room out of the directory. Only you (and operators) see it here.";

struct Category {
    std::string name;
    std::vector<RoomInfo> rooms;

    bool operator==(const Category&) const = default;
};

std::vector<Category> categories(const std::vector<RoomInfo>& directory,
                                 const std::vector<std::string>& topics);
// The order of a category's rooms: pinned first, then by name.
bool roomBefore(const RoomInfo& a, const RoomInfo& b);
// "3 people chatting in 1 room", or the invitation before the first statistics.
std::string subtitle(const std::optional<PublicStats>& stats);
// The topic and "Sam's room", joined by " · "; empty when the room has neither. Each outside piece is
// cut on its own where it is drawn, so the app's words show however long the topic or the owner.
Sentence detail(const RoomInfo& room);
// The name without spaces and tabs around it; nothing when nothing is left.
std::optional<std::string> enteredName(const std::string& typed);

} // namespace velmorin::DirectoryRules
