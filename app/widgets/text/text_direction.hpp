#pragma once
// Which way a paragraph reads. Qt guesses it from the paragraph's first strong letter: a document's block
// with no regard to isolates (QTextBlock::textDirection), a label's and a window manager's title from
// their text. A line of the app's words that begins with a right-to-left name would so be laid out right
// to left, its ": ", its punctuation and numbers moved. Here the direction is decided, as UAX #9 has it,
// by whose words a paragraph is:
//   - a paragraph the app composes (a row's sender and ": ", a sentence, a title) has the interface's
//     direction; the outside pieces among its words are isolated (outside_text.hpp);
//   - what a member wrote, standing as its own paragraph (a line of a message, a profile's words), has
//     that of its first strong letter outside isolates (P2–P3), the interface's when it has none.
// `of` is the one rule; rows and documents lay their paragraphs out in it, and the places that hand
// their text to Qt to lay out (labels, alerts, titles) begin a paragraph with the direction's mark
// wherever Qt's own guess would come out otherwise.
#include "app/widgets/text/outside_text.hpp"

#include <QString>
#include <QStringView>

#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace velmorin::TextDirection {

enum class Words {
    app,
    written,
};

// The interface's direction.
Qt::LayoutDirection app();
// The direction of a paragraph's first strong letter outside isolates; LayoutDirectionAuto where it has
// none.
Qt::LayoutDirection firstStrong(QStringView paragraph);
// The direction a paragraph is laid out in.
Qt::LayoutDirection of(QStringView paragraph, Words words);
// A document's paragraph: the direction its writer set on it, else as `of` says for its words.
Qt::LayoutDirection of(const QTextBlock& block);

// The invisible mark of a direction: LRM or RLM.
QChar mark(Qt::LayoutDirection direction);
// Pieces of a text (OutsideText::parts) Qt lays out by itself, each paragraph of which is to read as
// `of` says for their words: a mark begins each paragraph Qt would guess otherwise (it copies as
// nothing).
std::vector<OutsideText::Part> marked(std::vector<OutsideText::Part> parts, Words words);
// A window's title as the window manager draws it: beginning with the interface's mark.
QString title(const QString& text);

// Notes that what was written into the document from `from` to the cursor is a member's, after the
// app's words on its first line: the rest of that line, where it reads in another direction than they
// do, is isolated, so that it reads in its own beside them; each line after it is a paragraph of its own.
void writtenAfterWords(QTextCursor& cursor, int from);
// Sets each paragraph's direction on it, for a view that lays the document out as Qt does.
void setOn(QTextDocument& document);

} // namespace velmorin::TextDirection
