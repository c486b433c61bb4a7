#include "app/frame/sheet_beside.hpp"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velmorin::SheetBeside {
namespace {

int keptWithin(int at, int length, int first, int last) {
    // A sheet wider than the screen keeps its start on it.
    return std::max(first, std::min(at, last - length + 1));
}

} // namespace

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
