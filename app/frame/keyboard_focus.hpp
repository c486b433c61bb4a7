#pragma once
// Where the keys go, for every window and sheet of the application, kept in this one place: a window
// the session brings up comes forward without taking the keyboard from where the member is typing and
// asks for attention instead; a window the member asks for takes it; a window or sheet for typing starts
// in its first field; a sheet the member didn't open comes up quietly and waits for them to go to it,
// and a closing sheet gives the keys back to the window and field they came from.
#include "clientkit/session/window_opening.hpp"

class QDialog;
class QWidget;

namespace velmorin::KeyboardFocus {

// A field a member types into: a line or text edit that is not read-only.
bool isTypingField(const QWidget& widget);

// Installs the application-wide rules once: a window or sheet for typing that shows with the focus on
// a button, or nowhere, starts in its first field instead; a sheet the member didn't open (the session
// put it up, or it shows over a window the member is not using, or while no window has the keyboard
// and neither a key or click of the member's nor its window coming up just now opened it) comes up
// quietly (`QuietSheet`) and asks for attention; a sheet or alert that closes with the keyboard hands
// it back to the window and field the keys came from.
void install();

// Puts up a sheet or alert. One the member asked for opens at once, window-modal. One the session put
// up (a challenge, an invitation, an offer, an approval, a request, a notice) never opens over another
// sheet of its window and never while the member is typing: it waits until both are over, then comes
// up quietly, modeless, its window still the member's while they stay in it, above that window, marked
// and moving with it. Keys held from before it took the keyboard, and Space, Return, Enter or Escape
// before the member goes to it, don't answer it; once gone to (a click, F6, Tab, the window manager
// giving it the keys at the member's Alt+Tab or click on its frame, or the member going to its window
// from elsewhere), it answers at once.
void present(QDialog& sheet, WindowOpening opening);
// The member goes to the sheet waiting beside this window, as with its go-to key; false when none waits.
bool goToWaitingSheet(QWidget& window);
// Whether the member pressed a key a moment ago: what the session puts up waits for a pause.
bool memberIsTyping();
// What counts as a pause in typing, in milliseconds.
inline constexpr int typingPauseMs = 1200;
// A waiting sheet that took the keys by itself (as it came up, or as another window of ours went) is
// gone to by the member's first key after this long with them, in milliseconds.
inline constexpr int firstMomentMs = 1000;

// What the member did to the keys so far, counted: a key, a press, a window they went to, another program
// taking the keys. What an answer to their request opens is theirs only while the count stands
// (MemberRequest).
unsigned memberMoves();

// The window the member asked for: shown, restored, in front and given the keyboard.
void activate(QWidget& window);
// A window the session brought up: shown and in front of the others but under the window that has the
// keyboard, which stays in sight and keeps it (a minimized one stays in the taskbar), asking for attention.
void bringForward(QWidget& window);
// A sheet or alert the session puts up: shown without taking the keyboard, asking for attention.
void showQuietly(QWidget& window);

// Puts the focus in the first field of the window a member types into (in Tab order) when the focus
// is on a button or nowhere; a window whose content chose its focus keeps it. True when it moved.
bool focusFirstField(QWidget& window);
// Puts the focus in the first field of a part of a window, whatever had it: for content that takes the
// place of other content in a window already shown.
bool focusFirstFieldIn(QWidget& part);

} // namespace velmorin::KeyboardFocus
