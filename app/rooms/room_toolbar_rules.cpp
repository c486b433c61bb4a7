/*
 * Turns a room's optional fields into plain values for the toolbar: which controls show, and what
 * a report carries.
 */
#include "app/rooms/room_toolbar_rules.hpp"

namespace velmorin::RoomToolbarRules {

Controls controls(const RoomInfo& room, bool textOnly) {
    // A room that doesn't say whether it can be edited counts as one that can't.
    const bool canEdit = room.canEdit.value_or(false);
    Controls shown;
    if (room.owner) {
        shown.ownerLabel = Sentence::outside(*room.owner) + "'s room";
        shown.ownerSymbol = room.locked.value_or(false) ? "lock.fill" : "house";
    }
    if (room.overflowOf) {
        shown.overflowLabel = "Overflow room: " + Sentence::outside(*room.overflowOf) + " was full";
    }
    shown.props = !textOnly;
    shown.editDoors = canEdit && !textOnly;
    shown.settings = canEdit && !textOnly && room.ownerNumber.has_value();
    // Editors never get Report, so an editor in text-only mode has props, doors, settings and
    // report all off. A report also needs an owner to name.
    shown.report = !canEdit && room.owner.has_value();
    return shown;
}

ReportedLine reportEvidence(const RoomInfo& room) {
    // What the operators read, as the room has it.
    Sentence text = Sentence::of("The room \"%1\"", {room.name});
    if (room.backdrop) {
        text += Sentence::of(" (its backdrop picture is %1)", {*room.backdrop});
    }
    // A room without an owner gives an empty sender here.
    return ReportedLine{.from = room.owner.value_or(std::string()), .text = text.sent()};
}

ReportTarget reportTarget(const RoomInfo& room) {
    return ReportTarget{.name = OutsideText::bytesOr(room.owner),
                        .evidence = {reportEvidence(room)},
                        .source = OutsideText::bytes(room.name),
                        .room = OutsideText::bytes(room.name)};
}

} // namespace velmorin::RoomToolbarRules
