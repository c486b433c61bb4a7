/*
 * Builds each sheet on the heap and hands it back unopened as a plain QDialog, so callers needn't
 * know its class beyond the models it takes.
 */
#include "app/rooms/room_sheets.hpp"

#include "app/rooms/door_sheet.hpp"

namespace velmorin::RoomSheets {

QDialog* props(PropsSheet::Models models, QWidget* parent) {
    auto* sheet = new PropsSheet(std::move(models), parent);
    // Set here for this sheet, whereas RoomSettingsSheet sets it in its own constructor.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    return sheet;
}

QDialog* roomSettings(RoomSettingsSheet::Models models, const RoomInfo& room, QWidget* parent) {
    return new RoomSettingsSheet(std::move(models), room, parent);
}

QDialog* door(Rooms& rooms, const RoomInfo& room, const Door& door, bool isNew, QWidget* parent) {
    return new DoorSheet(rooms, room, door, isNew, parent);
}

QDialog* newRoom(CreateRoomSheet::Models models, QWidget* parent) {
    return new CreateRoomSheet(std::move(models), parent);
}

} // namespace velmorin::RoomSheets
