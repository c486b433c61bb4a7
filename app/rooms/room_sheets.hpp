#pragma once
// The sheets the room windows open, one function each. The room settings, door and New Room sheets
// and the report sheet come with later work: until then each is a titled, empty sheet that
// closes, opened window-modal with open().
#include "app/rooms/props_sheet.hpp"
#include "clientkit/reports/report_target.hpp"
#include "protocol/records/rooms/door.hpp"
#include "protocol/records/rooms/room_info.hpp"

class QDialog;
class QWidget;

namespace velmorin {

namespace RoomSheets {

QDialog* report(const ReportTarget& target, QWidget* parent);
QDialog* props(PropsSheet::Models models, QWidget* parent);
QDialog* roomSettings(const RoomInfo& room, QWidget* parent);
QDialog* door(const RoomInfo& room, const Door& door, bool isNew, QWidget* parent);
QDialog* newRoom(QWidget* parent);

} // namespace RoomSheets
} // namespace velmorin
