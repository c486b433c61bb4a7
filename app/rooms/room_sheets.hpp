#pragma once
// The sheets the room windows open, one function each, made window-modal for the caller to open().
#include "app/rooms/new_room_sheet.hpp"
#include "app/rooms/props_sheet.hpp"
#include "app/rooms/room_settings_sheet.hpp"
#include "clientkit/reports/report_target.hpp"
#include "protocol/records/rooms/door.hpp"
#include "protocol/records/rooms/room_info.hpp"

class QDialog;
class QWidget;

namespace velmorin {

class Rooms;

namespace RoomSheets {

QDialog* props(PropsSheet::Models models, QWidget* parent);
QDialog* roomSettings(RoomSettingsSheet::Models models, const RoomInfo& room, QWidget* parent);
QDialog* door(Rooms& rooms, const RoomInfo& room, const Door& door, bool isNew, QWidget* parent);
QDialog* newRoom(CreateRoomSheet::Models models, QWidget* parent);

} // namespace RoomSheets
} // namespace velmorin
