#pragma once
// Plain text laid out in lines of a width, for the widgets that draw wrapped text themselves.
#include <QList>
#include <QPointF>
#include <QTextLayout>

class QPainter;
class QPointF;
class QString;

namespace velmorin::TextLines {

// Where a layout's option wraps at word boundaries (or anywhere), lines break only between words: a
// word, a link or a long name, that fits on a line moves whole to the next line, and only a word
// longer than a line breaks inside it, filling the line. Sets the layout up for `fit` and gives back
// whether the rule applies; other wrap modes are left as they are.
bool keepsWordsWhole(QTextLayout& layout);

// Lays out the next line of a layout set up by `keepsWordsWhole` (`text` is the layout's text) as wide
// as the width. The text itself is never changed.
void fit(QTextLine& line, const QString& text, bool wordsWhole, double width);

// Lays the layout's text out in lines as wide as the width, with the layout's own option and font, and
// gives back the height of the lines. At most `mostLines` lines: a text longer than that (a hostile
// 10,000-character name) ends its last line short by an ellipsis, and the rest is never laid out, so
// the cost and the height follow what can be seen, not the text's length: a wrapping layout keeps only
// the text's first characters, those its lines show and a few more, so that positions in it are still
// positions in the text.
inline constexpr int everyLine = 1 << 30;
// The most lines a wrapped text shows in a label or a row: taller than any screen already.
inline constexpr int mostShownLines = 60;
int layOut(QTextLayout& layout, int width, int mostLines = everyLine);
// Whether the layout stopped at its most lines before the end of its text.
bool cut(const QTextLayout& layout);
// Draws a layout as `layOut` made it, with the ellipsis after its last line when it was cut.
void draw(QPainter& painter, const QTextLayout& layout, const QPointF& at,
          const QList<QTextLayout::FormatRange>& selections = {});
// Where that ellipsis stands, from the layout's top left: at the baseline, after the last line's text
// wherever the line's alignment put it.
QPointF ellipsisAt(const QTextLayout& layout);

} // namespace velmorin::TextLines
