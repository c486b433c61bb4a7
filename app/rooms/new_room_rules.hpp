#pragma once
// What the New Room sheet says and sends, decided without a widget: the introduction with the number
// of rooms a member may have, the note for a room listed under a topic, whether Create may be
// pressed, the category sent and the key of the new room's window.
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::NewRoomRules {

inline constexpr int width = 380;
inline constexpr std::string_view title = "New Room";

std::string introduction();
// Nothing for the members' own rooms.
std::optional<std::string> categoryNote(const std::string& category);
bool canCreate(const std::string& name);
// Why Create is grey.
inline constexpr std::string_view noNameText = "Type a name for the room.";
// Absent for the members' own rooms.
std::optional<std::string> categorySent(const std::string& category);
// The name without blanks around it, in lower case: the room window's key.
std::string roomKey(const std::string& name);

} // namespace velmorin::NewRoomRules
