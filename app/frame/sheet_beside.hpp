#pragma once
// A sheet the session put up stays beside its window: it comes up next to it, hiding none of it (a prop
// offer over a room's scene would hide the avatar of who offered it, and in Text Only the conversation),
// and moves with it by as much as the window moved, held on the screen.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace velmorin::SheetBeside {

// Where a sheet of `size` comes up beside a window whose frame is `window`, inside the screen's `room`:
// right of the window, or left of it when only that side has space, its top at the window's top; when
// neither side has space, at the screen's edge over the window's right end. Held on the screen. It steps
// down past the sheets already showing there (`taken`), so that none hides another; where the screen
// has no room below them it stays at its first place.
QPoint besideWindow(QSize size, const QRect& window, const QRect& room, const std::vector<QRect>& taken = {});

// Puts the sheet beside its window, where the screen has room, clear of the other sheets showing.
void place(QWidget& sheet, const QWidget& window);

// Its window moved by `by`: the sheet moves as much, as far as the screen goes.
void follow(QWidget& sheet, const QPoint& by);

} // namespace velmorin::SheetBeside
