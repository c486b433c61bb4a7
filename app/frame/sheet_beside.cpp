#include "app/frame/sheet_beside.hpp"

#include <QApplication>
#include <QDialog>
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

QPoint besideWindow(QSize size, const QRect& window, const QRect& room, const std::vector<QRect>& taken) {
    const int right = window.right() + 1 + gap;
    const int left = window.left() - gap - size.width();
    int x = room.right() - size.width() + 1;
    if (right + size.width() - 1 <= room.right()) {
        x = right;
    } else if (left >= room.left()) {
        x = left;
    }
    const QPoint first(keptWithin(x, size.width(), room.left(), room.right()),
                       keptWithin(window.top(), size.height(), room.top(), room.bottom()));
    // Each step passes one sheet, so it ends within as many steps as there are sheets.
    QRect at(first, size);
    for (std::size_t step = 0; step <= taken.size(); ++step) {
        const auto over = std::find_if(taken.begin(), taken.end(),
                                       [&at](const QRect& other) { return other.intersects(at); });
        if (over == taken.end()) {
            return at.topLeft();
        }
        at.moveTop(over->bottom() + 1 + gap);
        if (at.bottom() > room.bottom()) {
            break;
        }
    }
    return first;
}

void place(QWidget& sheet, const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr || !window.isVisible()) {
        return;
    }
    std::vector<QRect> taken;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &sheet && other != &window && other->isVisible() &&
            qobject_cast<const QDialog*>(other) != nullptr) {
            taken.push_back(other->frameGeometry());
        }
    }
    sheet.move(
        besideWindow(framedSize(sheet, window), window.frameGeometry(), screen->availableGeometry(), taken));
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
