/*
 * Stateless helpers over room names and door lists. Doors are matched by id alone, and an absent
 * door list counts as an empty one. An empty target string means that no room is chosen, which
 * startingTarget and targetAfter resolve to the first destination when there is one.
 */
#include "app/rooms/door_sheet_rules.hpp"

#include "app/widgets/text/outside_text.hpp"

#include "app/widgets/text/std_text.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/canonical_order.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin::DoorSheetRules {

std::vector<std::string> destinations(const std::vector<RoomInfo>& directory, const std::string& room) {
    std::vector<std::string> names;
    for (const RoomInfo& listed : directory) {
        if (listed.category != RoomInfo::userRooms && !OutsideText::sameIgnoringCase(listed.name, room)) {
            names.push_back(OutsideText::bytes(listed.name));
        }
    }
    // The stable sort keeps names that compare as equal in the directory's order, so the same
    // directory always gives the same list.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return unicode::canonicallyBefore(a, b);
    });
    return names;
}

Sentence title(const Door& door, bool isNew) {
    return isNew ? Sentence("New Door") : Sentence::of("Door to %1", {door.target});
}

std::string confirmLabel(bool isNew) {
    return isNew ? "Add Door" : "Save";
}

std::string labelPlaceholder(const std::string& target) {
    // The room's name can't turn or hide the app's "to" before it.
    return target.empty() ? std::string() : "to " + OutsideText::shownLine(target);
}

std::string startingTarget(const Door& door, bool isNew, const std::vector<std::string>& destinations) {
    if (!isNew) {
        return door.target;
    }
    return destinations.empty() ? std::string() : destinations.front();
}

std::string targetAfter(const std::string& target, const std::vector<std::string>& destinations) {
    if (!target.empty() || destinations.empty()) {
        return target;
    }
    return destinations.front();
}

Door edited(Door door, const std::string& target, const std::string& label) {
    door.target = target;
    // Trimming only decides whether there is a label: three spaces give none, but " Pub " keeps
    // its spaces.
    door.label = unicode::trimmedBlanks(label).empty() ? std::nullopt : std::optional<std::string>(label);
    return door;
}

std::vector<Door> saved(const std::optional<std::vector<Door>>& doors, const Door& door) {
    // Removing first makes one path serve both new and changed doors. Saving b into a, b, c gives
    // a, c, b; an unknown id is simply appended.
    std::vector<Door> list = removed(doors, door.id);
    list.push_back(door);
    return list;
}

std::vector<Door> removed(const std::optional<std::vector<Door>>& doors, const std::string& id) {
    // Works on a copy, so the caller's list stays as it was. An id that isn't there leaves the
    // copy complete.
    std::vector<Door> list = doors.value_or(std::vector<Door>{});
    std::erase_if(list, [&](const Door& one) { return one.id == id; });
    return list;
}

std::optional<Door> found(const std::optional<std::vector<Door>>& doors, const std::string& id) {
    if (doors) {
        if (const auto door =
                std::find_if(doors->begin(), doors->end(), [&](const Door& one) { return one.id == id; });
            door != doors->end()) {
            return *door;
        }
    }
    return std::nullopt;
}

} // namespace velmorin::DoorSheetRules
