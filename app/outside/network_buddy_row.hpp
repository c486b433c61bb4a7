#pragma once
// What an outside buddy's row in the buddy list shows, drawn by the list's row painter: icon (or 💤),
// name, warning, network badge, away message or idle time, and the away note.
#include "clientkit/buddylist/list_row.hpp"

#include <QStyleOptionViewItem>

class QPainter;

namespace velmorin {

namespace NetworkBuddyRow {

// Whether the row has a second line (away message or idle time).
bool twoLines(const ListRow::Outside& row);
// The row's tooltip: the away message, shown as typed.
QString tooltip(const ListRow::Outside& row);
// The inks of a row's texts, which the list's row painter makes to read on the row's ground.
struct Inks {
    QColor primary;
    QColor secondary;
    // What the row stands on, for the inks the row makes itself (a faded list fades them over it).
    QColor ground;
};
// Draws the row into option.rect; `leading` is where the list's rows start their picture.
// A buddy whose IM waits for the member to open it is marked with an envelope, as a Velmorin buddy is.
void paint(QPainter& painter, const QStyleOptionViewItem& option, const ListRow::Outside& row, int leading,
           const Inks& inks, bool waiting = false);

} // namespace NetworkBuddyRow

} // namespace velmorin
