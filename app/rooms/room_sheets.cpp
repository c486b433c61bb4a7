#include "app/rooms/room_sheets.hpp"

#include "app/rooms/door_sheet.hpp"

#include <QDialog>

namespace velmorin::RoomSheets {
namespace {

QDialog* placeholder(const QString& objectName, const QString& title, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumSize(300, 120);
    return dialog;
}

} // namespace

QDialog* props(QWidget* parent) { return placeholder("propsSheet", "Props", parent); }

QDialog* roomSettings(RoomSettingsSheet::Models models, const RoomInfo& room, QWidget* parent) {
    return new RoomSettingsSheet(std::move(models), room, parent);
}

QDialog* door(Rooms& rooms, const RoomInfo& room, const Door& door, bool isNew, QWidget* parent) {
    return new DoorSheet(rooms, room, door, isNew, parent);
}

QDialog* newRoom(CreateRoomSheet::Models models, QWidget* parent) { return new CreateRoomSheet(std::move(models), parent); }

} // namespace velmorin::RoomSheets
