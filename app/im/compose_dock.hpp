#pragma once
// Where a conversation window's compose area stands: on the conversation's page, or, while the window
// shows a page without the conversation (a room left at a sign-off, a group chat not held while signed
// off), at the foot of that page when it holds a draft. The words the member typed stay in sight, to be
// edited, copied and sent once they can go; the area is moved, never copied, so nothing of the draft
// (its styles, where the cursor was) is lost on the way, and keys that were in it stay in it.
#include <QPointer>

#include <map>

class QBoxLayout;
class QStackedWidget;
class QWidget;

namespace velmorin {

class ComposeDock {
public:
    // `area` stands in `home` on the conversation's page, where it is now.
    ComposeDock(QWidget& area, QBoxLayout& home);

    // A page without the conversation, whose layout takes the area at its foot.
    void addBerth(QWidget& page);
    // Shows the page of `pages` at `index`: a berth takes the area when there is a draft to keep in sight
    // (or it is there already); the conversation's page takes it back.
    void show(QStackedWidget& pages, int index, bool hasDraft);

private:
    QPointer<QWidget> area_;
    QBoxLayout& home_;
    int homeIndex_;
    std::map<const QWidget*, QBoxLayout*> berths_;
    const QWidget* berth_ = nullptr;
};

} // namespace velmorin
