#pragma once
// What the content panes' tables and lists share: how a table's rows and columns measure their cells,
// cells of plain text, buttons drawn as links whose titles are plain text, and the status capsule of the
// Pictures and Gallery panes.
#include "app/widgets/controls/capsule_badge.hpp"
#include "app/widgets/text/outside_text.hpp"

#include "app/widgets/pictures/picture_canvas.hpp"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class QTableWidget;
class QTableWidgetItem;

namespace velmorin::AdminTables {

// A cell shows at most a few lines of its text, the last ending in an ellipsis when there is more; the
// cell's tooltip then shows it, and its chosen cells copy whole with the usual shortcut. Its rows follow
// their contents at the columns' widths: fitted by `fitRows` after a fill, and again whenever a column
// changes width (the table laid out or resized, a column dragged). A pane's table is built from its
// columns by `AdminColumns` (admin_columns.hpp); these are the measures it takes.

// Refits a table's rows whenever a column changes width or the face changes.
void followColumns(QTableWidget* table);
// The least width of a column in the faces its title and cells are drawn in now: its title whole, and
// no word of a cell split (a cell wraps between words; only a run longer than a word, a code or a long
// name, breaks inside). Measured again on each change of face.
int leastWidth(const QTableWidget& table, int column);
// Fits every row to its cells, at most `lines` lines of text high when `lines` is set.
void fitRows(QTableWidget* table);
void limitRows(QTableWidget* table, int lines);
// Nothing in the text is markup; the table's delegate wraps long unbroken texts.
QTableWidgetItem* cell(const std::string& text);
QTableWidgetItem* cell(const OutsideWords& text);
// A flat button that looks like a link; an "&" in the title stays an "&". Narrower than its title (a
// long name in a table's column) it ends the title in an ellipsis, as the table's own cells do, and its
// tooltip gives the title as it was sent. A tooltip the window gives it (where it leads) stays, below
// the whole title when the title is cut.
QPushButton* linkButton(const std::string& title, const QString& name);
// A literal is the title above, not a sentence (a literal converts to either).
inline QPushButton* linkButton(const char* title, const QString& name) {
    return linkButton(std::string(title), name);
}
// The same for the app's words around outside text ("View %1"), each outside piece cut on its own.
QPushButton* linkButton(const Sentence& title, const QString& name);
// What such a link draws at its width.
QString shownTitle(const QPushButton& link);
// A button in the destructive red.
QPushButton* destructive(const QString& title, const QString& name);
// "Approve", the default button beside the field for a reason, which Return clicks only while no reason
// is typed: a reason is for turning down, and Return would publish what the operator meant to refuse.
QPushButton* approveButton(QLineEdit& reason);
// A detail's scrolling column, inset 16 with `spacing` between its items; the scroll area owns it.
QWidget* detailScroll(const QString& name, int spacing, QVBoxLayout** column);
// The status word in bold in its colour, on an opaque capsule of the palette's ground tinted 15% with it.
CapsuleBadge statusBadge(const std::string& text, const QColor& color, const QPalette& palette);
// The capsule in a status colour of the palette it is drawn on.
QWidget* badgeView(const std::string& text, QColor (*ink)(const QPalette&));
// A picture at an address through the one remote-picture rule, at a fixed size with rounded corners;
// until it is there (or for good), a grey fill with the symbol at its centre.
QWidget* picture(const std::optional<QUrl>& url, PictureFit fit, std::string_view symbol, QSize size,
                 int radius);

} // namespace velmorin::AdminTables
