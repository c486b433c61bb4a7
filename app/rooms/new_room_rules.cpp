/*
 * Turns the typed name and the chosen category into the sheet's wording and the values behind it.
 * RoomInfo::memberRooms is the plain case, with neither a note nor a category to send.
 */
#include "app/rooms/new_room_rules.hpp"

#include "app/widgets/text/outside_text.hpp"

#include "protocol/records/rooms/room_info.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::NewRoomRules {

std::string introduction() {
    return "A room of your own: it stays when everyone leaves, and you decide its look, its doors, and who "
           "comes "
           "in. You can have up to " +
           std::to_string(RoomInfo::maximumOwned) + ".";
}

std::optional<std::string> categoryNote(const std::string& category) {
    if (category == RoomInfo::memberRooms) {
        return std::nullopt;
    }
    // The category is outside text: it can't turn or hide the app's words after it.
    return "Listed in the Chat Rooms directory under " + OutsideText::shownLine(category) +
           ", for everyone to find. Your account needs to be " +
           std::to_string(RoomInfo::topicRoomMinimumAge) + " days old.";
}

bool canCreate(const std::string& name) {
    // Trims as roomKey does, so a name of blanks alone, whose key would be empty, is refused.
    return !unicode::trimmedBlanks(name).empty();
}

std::optional<std::string> categorySent(const std::string& category) {
    return category == RoomInfo::memberRooms ? std::nullopt : std::optional<std::string>(category);
}

std::string roomKey(const std::string& name) {
    // " Tea House " gives "tea house"; the blank inside the name stays.
    return unicode::lowercased(unicode::trimmedBlanks(name));
}

} // namespace velmorin::NewRoomRules
