#pragma once
// The right-hand column of a room window: how many people are in the room, a list of them (a blocked
// member dimmed, with a note), each with a menu, and "Leave Room". It reads the room from the rooms
// model by the window's current key and redraws when that room's people, the blocked list, the props
// worn or the wardrobe change.
#include "app/rooms/people_column_rules.hpp"
#include "app/rooms/room_sheets.hpp"

#include <QAbstractListModel>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListView;
class QMenu;
class QPushButton;

namespace velmorin {

class Account;
class BuddyList;
class HeaderStrip;
class Rooms;

class PeopleColumn : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // Opens a member's profile window (by name lower-cased).
        std::function<void(const std::string& key)> openProfile;
        std::function<void(const ReportTarget& target)> report;
        // Closes the room window.
        std::function<void()> close;
    };

    PeopleColumn(Rooms& rooms, BuddyList& buddies, Account& account, std::function<std::string()> key,
                 Actions actions, QWidget* parent = nullptr);
    ~PeopleColumn() override;

    void refresh();
    // The names listed, in order.
    std::vector<std::string> names() const;
    bool isDimmed(int row) const;
    // The menu of a row, made afresh.
    QMenu* menuFor(int row, QWidget* parent);
    QListView& list() const { return *list_; }

private:
    class Model;
    class Delegate;
    // Whether a person unchanged keeps the mark they had (only people came, went or changed) or every
    // mark is read again (the block list, or everything, may differ).
    enum class Marks { kept, readAgain };
    void refreshPeople(Marks marks);
    // Only the person under that key: arrived, left or changed.
    void refreshPerson(const std::string& person);
    void leave();

    Rooms& rooms_;
    BuddyList& buddies_;
    Account& account_;
    std::function<std::string()> key_;
    Actions actions_;
    HeaderStrip* header_;
    QListView* list_;
    std::unique_ptr<Model> model_;
    QPushButton* leave_;
};

} // namespace velmorin
