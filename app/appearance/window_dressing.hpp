#pragma once
// Every window the app shows wears the look as a registered window's frame has it: the colorway's
// rules, the skin's face, ink and window surface, following each change of look. A registered window
// wears it through its frame; every other window (a sheet, an alert, a file panel), whoever opens it,
// is dressed the same way as it is first polished, before it is laid out or drawn, so that none opened
// anywhere keeps the desktop's look under a skin or a colorway.
class QMenuBar;
class QWidget;

namespace velmorin::WindowDressing {

// From now on, each dialog is dressed as it is first polished; once is enough.
void install();
// Dresses `window` now, once.
void dress(QWidget& window);
// A window whose content wears a frame of its own.
void markFramed(QWidget& window);
// A framed window's menu bar and the menus it opens, which stand beside the frame rather than in it:
// they wear the look as the frame does (a skin's surface and ink, not the desktop's dark), following
// each change of look. A menu shared by several bars is dressed once.
void dressMenus(QMenuBar& bar);
// Whether the window is one that is dressed: a dialog, a sheet, or a panel that pops up; not what the
// style draws whole (a tooltip, or a pop-up that is drawnByTheStyle).
bool dressable(const QWidget& window);
// Whether a pop-up is one the style draws whole, in the desktop's look, as it draws its own menus: a
// menu, the list a combo box or a completer pops up.
bool drawnByTheStyle(const QWidget& popup);
// Whether the window wears the look: dressed, or framed.
bool wearsTheLook(const QWidget& window);

} // namespace velmorin::WindowDressing
