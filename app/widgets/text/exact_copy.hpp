#pragma once
// What a member copies is what was sent, character for character. Qt's own copy of a text view goes
// through the document's plain-text export, which turns a no-break space into a space and a line
// separator into a line feed; and a document keeps every line break of a text as a new paragraph,
// forgetting which character broke the line. Text views that show outside text write it with `insert`
// and copy with `selection` (exact_text_edit.hpp has views that do both); selectable labels copy exactly
// through one filter on the application (exact_label_copy.hpp).
#include "app/widgets/text/outside_text.hpp"

#include <QString>
#include <QtGlobal>

class QMimeData;
class QTextCharFormat;
class QTextCursor;

class QFont;

namespace velmorin {

namespace ExactCopy {

// Writes the text at the cursor, noting on each paragraph it starts the characters that ended the line.
// It shows as outside text does (outside_text.hpp), each character shown otherwise noting what was sent;
// a name among the app's words is isolated, a message's body takes its paragraph's direction.
void insert(QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
            OutsideText::Isolation isolation = OutsideText::Isolation::none);
void insert(QTextCursor& cursor, const OutsideWords& text, const QTextCharFormat& format,
            OutsideText::Isolation isolation = OutsideText::Isolation::none);
// Writes outside text that stands on a line among the app's words (a sender's name): as a line shows
// it, isolated, and cut where it would pass `widest` pixels in the format's font, with an ellipsis that
// copies as the rest.
void insertLine(QTextCursor& cursor, const QString& text, const QTextCharFormat& format, qreal widest);
void insertLine(QTextCursor& cursor, const OutsideWords& text, const QTextCharFormat& format, qreal widest);
// The same measured in `font`, for a format that gives only what it changes of the document's font.
void insertLine(QTextCursor& cursor, const QString& text, const QTextCharFormat& format, qreal widest,
                const QFont& font);
// Writes the part of a text that is drawn, as `insert` does, then an ellipsis that copies as the rest, so
// that a copy of a text drawn cut still gives it whole.
void insertCut(QTextCursor& cursor, const QString& drawn, const QString& rest, const QTextCharFormat& format);
// Writes pieces already shown (OutsideText::parts), each piece shown otherwise noting what was sent: an
// ellipsis that stands for the rest of a text copies as that rest.
void insertParts(QTextCursor& cursor, const std::vector<OutsideText::Part>& parts,
                 const QTextCharFormat& format);
// The selected characters as they were written. Pictures the view drew on its own are left out.
QString selection(const QTextCursor& cursor);
QMimeData* mimeData(const QTextCursor& cursor);
// The part of a text between two positions of a document made from it: a document takes "\r\n" as
// one position. For views that are handed their text whole, as a label is.
QString slice(const QString& text, int from, int to);

} // namespace ExactCopy

} // namespace velmorin
