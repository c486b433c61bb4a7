#pragma once
// A sheet the member didn't open comes up quietly: shown beside its window, which stays usable, with no
// default button and no key that answers it, until the member goes to it (clicks in it, presses F6 in
// its window, Tab in it, or goes to its window from elsewhere). From then on it is an ordinary sheet:
// its default button answers Return.
#include <qnamespace.h>

class QWidget;

namespace velmorin::QuietSheet {

// The key that takes the member from a window to the quiet sheet waiting on it.
inline constexpr Qt::Key goToKey = Qt::Key_F6;

// Takes its default button away (and every button's taking of Return when focused) and marks it as
// waiting for the member. Called again, it takes away a default the sheet gave itself since.
void quieten(QWidget& sheet);
// Shown quietly and not yet gone to by the member.
bool waitsForMember(const QWidget& sheet);
// The member went to it: its buttons are as the sheet made them.
void wake(QWidget& sheet);

} // namespace velmorin::QuietSheet
