#pragma once
// The privacy pane's block list: one row per blocked name in a list view that draws only the rows on
// show, so a list of 10,000 names costs about what one of ten does. Unblock acts on the chosen row,
// from the button beside the list, the row's menu or the Delete key; the row stays until the server's
// new list comes.
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;

namespace velmorin {

class BuddyList;
class BlockedListModel;
struct BlockedMember;

class BlockedList : public QWidget {
    Q_OBJECT

public:
    explicit BlockedList(BuddyList& buddyList, QWidget* parent = nullptr);

    // At most this many rows show at once; the list scrolls for the rest.
    static constexpr int shownRows = 6;

private:
    void showBlocked();
    // The chosen row's entry, or null when no row is chosen.
    const BlockedMember* chosen() const;
    void unblockChosen();
    void openMenu(QPoint at);
    void showUnblockable();

    BuddyList& buddyList_;
    BlockedListModel* model_;
    QLabel* nobody_;
    QWidget* rows_;
    QListView* list_;
    QPushButton* unblock_;
    QLabel* unblockNotYet_;
};

} // namespace velmorin
