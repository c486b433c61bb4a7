#pragma once
// Where a pop-up goes: hung off the control or the point it opens at, inside the part of that
// control's screen windows may use. Below the control, or above it when there is no room below; from
// the control's left edge, or ending at its right edge when there is no room to the right; or centred
// on it; kept on the screen when neither side has room. Every menu, popover and panel the app pops up
// is placed here (a source check holds the others to it), and a panel is kept in place as it grows.
#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace velmorin::PopupPlacement {

// How a pop-up lines up with what it hangs off, across.
enum class Across { fromLeft, centred };

// The top-left corner of a pop-up of `size` hung off `anchor` (a control's rectangle, or an empty one
// at a point) inside `room`, all on the screen's coordinates.
QPoint placed(QSize size, const QRect& anchor, const QRect& room, Across across);

// Shows `popup` (a window of its own, shown once) below `anchor`, and keeps it placed as it grows or
// shrinks.
void showAt(QWidget& popup, QWidget& anchor, Across across);
// Shows `menu` below `anchor`, from its left edge.
void popUp(QMenu& menu, const QWidget& anchor);
// Shows `menu` at `at` in `over`'s coordinates, where the member clicked.
void popUp(QMenu& menu, const QWidget& over, QPoint at);
// Shows `menu` at a point on the screen, where a context menu was asked for.
void popUp(QMenu& menu, QPoint globalAt);

} // namespace velmorin::PopupPlacement
