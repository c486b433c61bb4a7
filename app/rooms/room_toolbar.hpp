#pragma once
// The strip at the top of a room window: whose room it is and whether it overflows another, the
// text-only switch, and (as the server allows) the props sheet, door editing, room settings or a
// report about the room. It sends nothing itself: its switches are the window's, its buttons open sheets.
#include "protocol/records/rooms/room_info.hpp"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace velmorin {

struct ReportTarget;

class RoomToolbar : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(bool on)> setTextOnly;
        std::function<void(bool on)> setEditingDoors;
        std::function<void()> showProps;
        std::function<void()> showSettings;
        std::function<void(const ReportTarget& target)> report;
    };

    RoomToolbar(Actions actions, QWidget* parent = nullptr);

    void showRoom(const RoomInfo& room, bool textOnly, bool editingDoors);
    QToolButton& textOnlyButton() const { return *textOnly_; }
    QToolButton& propsButton() const { return *props_; }
    QToolButton& editDoorsButton() const { return *editDoors_; }
    QToolButton& settingsButton() const { return *settings_; }
    QToolButton& reportButton() const { return *report_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Actions actions_;
    RoomInfo room_;
    bool shown_ = false;
    QLabel* ownerIcon_;
    QLabel* owner_;
    QLabel* overflowIcon_;
    QLabel* overflow_;
    QToolButton* textOnly_;
    QToolButton* props_;
    QToolButton* editDoors_;
    QToolButton* settings_;
    QToolButton* report_;
};

} // namespace velmorin
