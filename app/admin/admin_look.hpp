#pragma once
// The small pieces the admin panes draw alike: plain-text labels in the caption size or the secondary
// colour, the status colours, and the pane's toolbar with its Refresh button.
#include "app/widgets/text/outside_text.hpp"

#include <QColor>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include <QPalette>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace velmorin::AdminLook {

// A colour taken from the palette it is drawn on, so that it reads light or dark.
using Ink = std::function<QColor(const QPalette&)>;
// The status colours: red for what failed or warns, green for what is done, orange for what waits.
QColor destructive(const QPalette& palette);
QColor green(const QPalette& palette);
QColor orange(const QPalette& palette);
// A label in the destructive red of its palette.
void makeDestructive(QLabel& label);
// Plain text that wraps, long words too, never markup.
QLabel* text(const std::string& text);
QLabel* caption(const std::string& text);
// A literal is the text above, not a sentence (a literal converts to either).
inline QLabel* text(const char* words) {
    return text(std::string(words));
}
inline QLabel* caption(const char* words) {
    return caption(std::string(words));
}
// The same for a record's text.
QLabel* text(const OutsideWords& text);
// The same for a sentence of the pane's words with outside text among them: each outside piece shows
// on one line, and a copy gives it as it was sent.
QLabel* text(const Sentence& sentence);
QLabel* caption(const Sentence& sentence);
// A label of `text` or `caption` made into one of a row's texts (a list's row, a table's cell made of
// widgets): a few wrapped lines at most, as the tables' own cells show, the last ending in an
// ellipsis; a copy still gives it whole.
QLabel* inRow(QLabel* label);
// What an avatar shows at its size: the first character the server sent (an emoji, as a rule), shown
// as outside text; the rest at that size would run across the pane.
QString avatar(const std::string& sent);
void makeColored(QLabel& label, Ink ink);
// A symbol drawn at the label's text size, in an ink of the label's palette as it changes.
QLabel* symbol(std::string_view name, Ink ink, int size = 12);
// The pane's column, its toolbar with the Refresh button first.
QVBoxLayout* paneColumn(QWidget& pane, std::function<void()> refresh);
// Where a pane says why its load failed.
QLabel* failure();

} // namespace velmorin::AdminLook
