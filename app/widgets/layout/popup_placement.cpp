#include "app/widgets/layout/popup_placement.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace velmorin::PopupPlacement {
namespace {

// One axis: where the pop-up would start, where it starts on the other side of its anchor, and the
// room's first and past-the-end positions. The first side that holds it whole, else kept in the room
// (its start on the screen when it is longer than the room).
int alongAxis(int preferred, int flipped, int length, int roomStart, int roomEnd) {
    const auto fits = [&](int start) { return start >= roomStart && start + length <= roomEnd; };
    if (fits(preferred)) {
        return preferred;
    }
    if (fits(flipped)) {
        return flipped;
    }
    return std::max(roomStart, std::min(preferred, roomEnd - length));
}

// The part of the screen at `point` that windows may use; none when no screen is there or anywhere.
std::optional<QRect> roomAt(QPoint point, const QWidget* near) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr && near != nullptr) {
        screen = near->screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return std::nullopt;
    }
    return screen->availableGeometry();
}

QPoint placedOnScreen(QSize size, const QRect& anchor, const QWidget* near, Across across) {
    const std::optional<QRect> room = roomAt(anchor.isEmpty() ? anchor.topLeft() : anchor.center(), near);
    if (!room) {
        return anchor.bottomLeft() + QPoint(0, 1);
    }
    return placed(size, anchor, *room, across);
}

QRect onScreen(const QWidget& widget) {
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// Places a panel again whenever its size changes: a safety number that comes while the lock's panel is
// open makes it taller, and the avatar picker's crop face is larger than its grid.
class KeptPlaced : public QObject {
public:
    KeptPlaced(QWidget& popup, QWidget& anchor, Across across)
        : QObject(&popup), popup_(popup), anchor_(&anchor), across_(across) {
        popup.installEventFilter(this);
    }

    void place() {
        if (anchor_ != nullptr) {
            popup_.move(placedOnScreen(popup_.size(), onScreen(*anchor_), anchor_, across_));
        }
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &popup_ && event->type() == QEvent::Resize) {
            place();
        }
        return false;
    }

    QWidget& popup_;
    QPointer<QWidget> anchor_;
    Across across_;
};

} // namespace

QPoint placed(QSize size, const QRect& anchor, const QRect& room, Across across) {
    const int roomRight = room.x() + room.width();
    const int anchorRight = anchor.x() + anchor.width();
    const int x =
        across == Across::centred
            ? alongAxis(anchor.x() + (anchor.width() - size.width()) / 2,
                        anchor.x() + (anchor.width() - size.width()) / 2, size.width(), room.x(), roomRight)
            : alongAxis(anchor.x(), anchorRight - size.width(), size.width(), room.x(), roomRight);
    const int y = alongAxis(anchor.y() + anchor.height(), anchor.y() - size.height(), size.height(), room.y(),
                            room.y() + room.height());
    return {x, y};
}

void showAt(QWidget& popup, QWidget& anchor, Across across) {
    // Sized as showing it would size it, so that it is placed at the size it shows at.
    popup.ensurePolished();
    if (!popup.testAttribute(Qt::WA_Resized)) {
        popup.adjustSize();
    }
    (new KeptPlaced(popup, anchor, across))->place();
    popup.show();
}

void popUp(QMenu& menu, const QWidget& anchor) {
    menu.popup(placedOnScreen(menu.sizeHint(), onScreen(anchor), &anchor, Across::fromLeft));
}

void popUp(QMenu& menu, const QWidget& over, QPoint at) {
    menu.popup(
        placedOnScreen(menu.sizeHint(), QRect(over.mapToGlobal(at), QSize()), &over, Across::fromLeft));
}

void popUp(QMenu& menu, QPoint globalAt) {
    menu.popup(placedOnScreen(menu.sizeHint(), QRect(globalAt, QSize()), nullptr, Across::fromLeft));
}

} // namespace velmorin::PopupPlacement
