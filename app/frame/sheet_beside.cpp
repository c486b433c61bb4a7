#include "app/frame/sheet_beside.hpp"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velmorin::SheetBeside {
namespace {

int keptWithin(int at, int length, int first, int last) {
    // A sheet wider than the screen keeps its start on it.
    return std::max(first, std::min(at, last - length + 1));
}

// Between the window's frame and the sheet's.
constexpr int gap = 8;

// The sheet's size with its frame: as the window system framed it once shown, or its own size hint
// with the window's frame around it before.
QSize framedSize(const QWidget& sheet, const QWidget& window) {
    if (sheet.isVisible()) {
        return sheet.frameGeometry().size();
    }
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    return sheet.size().expandedTo(sheet.sizeHint()) + frame;
}

} // namespace

QPoint besideWindow(QSize size, const QRect& window, const QRect& room) {
    const int right = window.right() + 1 + gap;
    const int left = window.left() - gap - size.width();
    int x = room.right() - size.width() + 1;
    if (right + size.width() - 1 <= room.right()) {
        x = right;
    } else if (left >= room.left()) {
        x = left;
    }
    return {keptWithin(x, size.width(), room.left(), room.right()),
            keptWithin(window.top(), size.height(), room.top(), room.bottom())};
}

void place(QWidget& sheet, const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr || !window.isVisible()) {
        return;
    }
    sheet.move(besideWindow(framedSize(sheet, window), window.frameGeometry(), screen->availableGeometry()));
}

void follow(QWidget& sheet, const QPoint& by) {
    if (!sheet.isVisible() || by.isNull()) {
        return;
    }
    const QRect frame = sheet.frameGeometry().translated(by);
    const QScreen* screen = sheet.screen();
    if (screen == nullptr) {
        sheet.move(frame.topLeft());
        return;
    }
    const QRect room = screen->availableGeometry();
    sheet.move(keptWithin(frame.x(), frame.width(), room.left(), room.right()),
               keptWithin(frame.y(), frame.height(), room.top(), room.bottom()));
}

} // namespace velmorin::SheetBeside
