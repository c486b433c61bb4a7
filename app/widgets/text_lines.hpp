#pragma once
// Plain text laid out in lines of a width, for the widgets that draw wrapped text themselves.
class QString;
class QTextLayout;
class QTextLine;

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
// gives back the height of the lines.
int layOut(QTextLayout& layout, int width);

} // namespace velmorin::TextLines
