#pragma once
// A sheet the session put up stays beside its window: moved with it by as much as the window moved,
// held on the screen.
class QPoint;
class QWidget;

namespace velmorin::SheetBeside {

// Its window moved by `by`: the sheet moves as much, as far as the screen goes.
void follow(QWidget& sheet, const QPoint& by);

} // namespace velmorin::SheetBeside
