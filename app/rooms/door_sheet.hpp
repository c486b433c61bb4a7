#pragma once
// The sheet that adds a door drawn on the scene, or changes or removes one the room has: it chooses
// where the door leads and its label, never its place or size. The room's whole door list is built
// when Save or Remove is pressed, from the doors the session knows then, so a door another editor
// added meanwhile is kept. It follows the door while open: another editor's move keeps the door where
// they put it, its title names where it leads now, and the target and label the member left take their
// changes; a door another editor removed closes its sheet, since Save would put it back.
#include "app/frame/follows_room.hpp"
#include "protocol/records/rooms/door.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmorin {

class Rooms;

class DoorSheet : public QDialog, public FollowsRoom {
    Q_OBJECT

public:
    DoorSheet(Rooms& rooms, RoomInfo room, Door door, bool isNew, QWidget* parent = nullptr);

    void save();
    void remove();
    void roomChanged(const RoomInfo& now) override;

    QComboBox& destinationPicker() const { return *picker_; }
    QLineEdit& labelField() const { return *label_; }
    QPushButton& confirmButton() const { return *confirm_; }
    QPushButton* removeButton() const { return remove_; }
    QLabel& errorLine() const { return *error_; }
    const std::string& target() const { return target_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The room as the session knows it now, followed through a rename.
    const RoomInfo& live() const;
    void refreshDestinations();
    void refreshTarget();
    void send(const std::vector<Door>& doors);

    Rooms& rooms_;
    const RoomInfo room_;
    // The door as the room has it: as drawn or opened, then as other editors changed it.
    Door door_;
    const bool isNew_;
    std::vector<std::string> destinations_;
    std::string target_;
    bool filling_ = false;

    QComboBox* picker_;
    QLineEdit* label_;
    QLabel* error_;
    QPushButton* confirm_;
    QLabel* notYet_ = nullptr;
    QPushButton* remove_ = nullptr;
};

} // namespace velmorin
