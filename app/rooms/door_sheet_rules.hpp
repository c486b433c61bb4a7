#pragma once
// What the door sheet offers and sends, decided without a widget: the rooms a door can lead to, the
// destination it starts on, the edited door, and the room's whole door list with that door saved or
// taken out.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/rooms/door.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::DoorSheetRules {

inline constexpr int width = 360;
inline constexpr std::string_view leadsTo = "Leads to";
inline constexpr std::string_view labelField = "Label (optional)";
inline constexpr std::string_view removeDoor = "Remove Door";
// Why Add Door or Save is grey: no room chosen yet.
inline constexpr std::string_view noTargetText = "Choose the room this door leads to.";

// The directory's rooms but those under "User Rooms" and the room itself (letter case aside), in the
// canonical order of their names; a name listed twice stays twice.
std::vector<std::string> destinations(const std::vector<RoomInfo>& directory, const std::string& room);
// "New Door", or "Door to " and the target the door had when the sheet opened.
Sentence title(const Door& door, bool isNew);
std::string confirmLabel(bool isNew);
// "to Garden" while a destination is chosen.
std::string labelPlaceholder(const std::string& target);
// A new door starts on the first destination; a door the room has keeps its own, listed or not.
std::string startingTarget(const Door& door, bool isNew, const std::vector<std::string>& destinations);
// A fresh list fills an empty choice and never changes one.
std::string targetAfter(const std::string& target, const std::vector<std::string>& destinations);
// The door as saved: the chosen target, and the label as typed unless it is only blanks.
Door edited(Door door, const std::string& target, const std::string& label);
// The room's doors without the saved one, then the saved one at the end.
std::vector<Door> saved(const std::optional<std::vector<Door>>& doors, const Door& door);
std::vector<Door> removed(const std::optional<std::vector<Door>>& doors, const std::string& id);
// The door of that identity among the room's doors now; none once it is gone.
std::optional<Door> found(const std::optional<std::vector<Door>>& doors, const std::string& id);

} // namespace velmorin::DoorSheetRules
