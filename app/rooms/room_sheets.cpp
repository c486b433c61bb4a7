#include "app/rooms/room_sheets.hpp"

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

QDialog* report(const ReportTarget&, QWidget* parent) { return placeholder("reportSheet", "Report", parent); }

QDialog* props(PropsSheet::Models models, QWidget* parent) {
    auto* sheet = new PropsSheet(std::move(models), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    return sheet;
}

QDialog* roomSettings(const RoomInfo&, QWidget* parent) { return placeholder("roomSettingsSheet", "Room Settings", parent); }

QDialog* door(const RoomInfo&, const Door&, bool, QWidget* parent) { return placeholder("doorSheet", "Door", parent); }

QDialog* newRoom(QWidget* parent) { return placeholder("newRoomSheet", "New Room", parent); }

} // namespace velmorin::RoomSheets
