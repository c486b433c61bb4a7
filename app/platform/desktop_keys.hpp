#pragma once
// Which window of the desktop has the keyboard, as the window manager says. Qt only knows whether one
// of this program's windows has it; "none of ours" may mean no window has the keys or that another
// program has them, and only the desktop can tell the two apart.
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

} // namespace velmorin::DesktopKeys
