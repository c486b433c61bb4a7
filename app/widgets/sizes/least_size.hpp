#pragma once
// A window's or pane's least size is what its layout needs in the state it is in now (the page it shows,
// a banner up, a draft of several lines), never a number: a figure its description gives is only a floor
// under that need. A number held instead would let a taller page, a banner or a growing field be crushed
// or cut at a size the window allows.
#include <QSize>

class QScrollArea;
class QWidget;

namespace velmorin::LeastSize {

// How a least height counts words that wrap: the lines they take at the least width (a window's
// content, which can be made that narrow), or as its layout lays them out (a pane held wider by a pane
// beside it, whose least width alone would count far too many lines).
enum class Wrapping { atLeastWidth, asLaidOut };

// Holds `widget`'s least size to what its layout (or, without one, its own hint) asks for, and never
// below `floor` in either direction; followed again whenever its contents ask for a new layout.
void atLeast(QWidget& widget, QSize floor = {}, Wrapping wrapping = Wrapping::atLeastWidth);
// A scroll area that scrolls only up and down (a detail beside a list): never narrower than what it
// shows needs, with its scroll bar beside it, as that changes (another row's detail, a field shown). A
// narrower one cuts its fields at the right edge, or, taking a focused field into view, slides sideways.
void widthOfContents(QScrollArea& scroll);
// `widget`'s least size changed (a field grown by a line): every layout from its parent up to its
// window takes the new need at once, and the window's least size with it. Left to the requests each
// level posts to the next, the need could stop at a level that had been laid out already (a page in a
// stack, a split beside a list) and the field ran past the window's foot at any height.
void grown(QWidget& widget);
// A picture or a tile whose size its description gives (an avatar, a swatch, a preview): held to exactly
// `size`. Windows, panes, fields and lists are never held so; they take what their layout needs.
void picture(QWidget& widget, QSize size);
// What `widget`'s layout needs now, at least `floor`: the size `atLeast` holds it to.
QSize needed(const QWidget& widget, QSize floor = {}, Wrapping wrapping = Wrapping::atLeastWidth);

} // namespace velmorin::LeastSize
