#pragma once
// Which window of the desktop has the keyboard, as the window manager says. Qt only knows whether one
// of this program's windows has it; "none of ours" may mean no window has the keys or that another
// program has them, and only the desktop can tell the two apart.
#include <cstdint>

class QWidget;

namespace velmorin::DesktopKeys {

enum class Holder {
    // The window manager says no window is active, or names one that is no longer on the screen.
    noWindow,
    thisProgram,
    anotherProgram,
    // Not an X11 display, or a window manager that doesn't say.
    unknown,
};

// Asked of the window manager each time: a round trip to the display.
Holder holder();

// Moves the keys from the window of this program that has them to another of its windows, on the
// display's own stream, ahead of whatever this program sends next. A window closing with the keys hands
// them on this way before it goes off the screen, so that the window manager, which picks a window of
// its own when the one with the keys goes (perhaps another program's), has nothing to pick: asked
// through the window manager instead, the two race. `userTime` is the display's time of the member's
// key or press that closed it: a move the member made on the desktop after that wins over this one.
// Nothing is done off X11, or with no time to give.
void moveWithin(const QWidget& to, uint32_t userTime);

// Has the window manager mark the window as asking for attention (`_NET_WM_STATE_DEMANDS_ATTENTION`),
// whatever Qt believes it asked before: Qt asks once per window and never again until it was active,
// and a window manager drops what is asked of a window it doesn't manage yet. Call it once the window
// is on screen. Nothing is done off X11.
void markForAttention(const QWidget& window);

} // namespace velmorin::DesktopKeys
