#pragma once
// How text from the server, a package or another member stands on screen. Qt reads more than markup into
// a text: it cuts everything after U+009C (its mark between a text's shorter forms), lets a direction
// control or a right-to-left name turn the app's own words around it, breaks a one-line place at a line
// separator, and stacks any number of combining marks on one letter. Shown through here, a text keeps its
// own characters in order, and:
//   - what hides or breaks the words around it shows as a visible mark: a control picture for a C0
//     control and DEL, `nextLineMark` for NEL, `unpairedDirectionMark` for a direction control that
//     doesn't close within its line (an embedding, an override or an isolate), "\uFFFD" for the other
//     C1 controls and the two noncharacters a document ends a paragraph at; a line break or tab shows as
//     a space, but that a paragraph keeps its line feeds (and CR LF) and tabs: a line or paragraph
//     separator, a vertical tab, a form feed or a lone CR can't break one. What a name may hold is the
//     name rule's business (TextLimits::isClean), not this one's;
//   - everything else is writing and shows as written: the joiners and the non-joiner, the soft hyphen,
//     the word joiner, variation selectors, the tags of an emoji flag, the direction marks;
//   - a text with right-to-left letters (or a direction control closed within it) is isolated, so that
//     its direction ends where it does;
//   - a letter with more than `marksShown` combining marks (a few: what the scripts that stack them
//     need) shows as the letter and one "\uFFFD" standing for all of them: stacked, they only overflow
//     the lines around it, and each mark shaped costs as much as a letter.
// A mnemonic "&" stays an "&" (PlainText::command doubles it where Qt would read it). Only what is
// shown changes: what is stored, logged and copied is what was sent (`parts` and `sentSlice` map the one
// onto the other). Which direction a paragraph is laid out in is text_direction.hpp's.
//
// The shown form of a shown form is itself, so a text may pass through here more than once: as a window
// builds it, and again where a title is shown or a test checks what a label shows (plain_by_default.hpp).
#include "protocol/records/sentence.hpp"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace velmorin::OutsideText {

inline constexpr int marksShown = 4;
// The marks of NEL and of a direction control left open, each unlike "\uFFFD" and in the desktop's
// usual faces.
inline constexpr QChar nextLineMark{0x21B5};
inline constexpr QChar unpairedDirectionMark{0x21C4};

enum class Shape {
    // A name, a title, an away line, a menu item: line breaks show as spaces.
    line,
    // A message, a profile, an alert: line feeds stay, the other breaks show as on a line.
    paragraph,
};

QString line(const QString& text);
QString line(const OutsideWords& text);
QString paragraph(const QString& text);
QString paragraph(const OutsideWords& text);
QString shown(const QString& text, Shape shape);
// For rules that compose a window's words in UTF-8 around a name.
std::string shownLine(const OutsideWords& text);

// How much of a long text a place shows: a 10,000-character name or message laid out whole makes a
// row, a sheet or a tooltip thousands of pixels tall or wide, and costs with its length at every
// layout. A text past its bounds shows its first characters and lines, ending in an ellipsis; the
// ellipsis stands for the rest, so what is copied is still the whole text as sent.
struct Bounds {
    // In characters as a reader counts them (grapheme clusters), the ellipsis among them.
    int characters;
    // Lines of a paragraph: line breaks kept, plus one.
    int lines;
};
// A name, a title, a chip, an item of a list: a few lines where it wraps.
inline constexpr Bounds lineBounds{.characters = 120, .lines = 1};
// A code, a badge, a tag: a word or two, on one line that doesn't wrap.
inline constexpr Bounds wordBounds{.characters = 40, .lines = 1};
// A message, a profile's words, an alert's text: a sheet's worth.
inline constexpr Bounds paragraphBounds{.characters = 400, .lines = 8};
// A tooltip: what a strip or a row cut, whole as a rule, wrapped at a readable width beside the pointer
// (PlainByDefault::shownTip): well past a failure line's few lines, a 2,000-character word with a
// server's sentence around it among them, and still a bounded cost for a 100,000-character text.
inline constexpr Bounds tipBounds{.characters = 3000, .lines = 40};
// The least of an outside piece a sentence shows, however narrow its place: two characters and the
// ellipsis, so that a name cut to make room for the app's words is still there to be seen.
inline constexpr Bounds leastBounds{.characters = 3, .lines = 1};

// As `shown`, within the bounds. Cut again, a cut text is itself.
QString cutLine(const QString& text, Bounds bounds = lineBounds);
QString cutLine(const OutsideWords& text, Bounds bounds = lineBounds);
QString cutParagraph(const QString& text, Bounds bounds = paragraphBounds);
// For rules that compose a window's words in UTF-8 around a name.
std::string shownCutLine(const OutsideWords& text, Bounds bounds = lineBounds);

// The text in pieces that show as they were sent and pieces that show otherwise, in order: together
// the `shown` of the pieces is shown(text), their `sent` the text itself. A changed piece is either
// one UTF-16 unit on screen standing for all of its `sent` (an ellipsis; none for an isolation mark),
// or a run, each character of its `shown` standing for one character of its `sent` (a code point, or
// CR LF), but a "\uFFFD" for a letter's marks for all of them: 10,000 controls in a row are one piece.
struct Part {
    QString shown;
    QString sent;
    bool changed = false;
};
// Whether a text with right-to-left letters is isolated. A message's body that ends its paragraph is
// left to the paragraph's own direction, so that its styled runs read as one text.
enum class Isolation { isolated, none };
std::vector<Part> parts(const QString& text, Shape shape, Isolation isolation = Isolation::isolated);

// As `parts`, within the bounds: past them, a last piece "\u2026" stands for the rest of the text.
// The ellipsis ends the cut text where its own direction ends it: within the isolate the text stands in,
// so that a right-to-left name cut among left-to-right words ends on its left.
std::vector<Part> cutParts(const QString& text, Shape shape, Bounds bounds,
                           Isolation isolation = Isolation::isolated);
// Ends the shown pieces of a cut text with the ellipsis that stands for `rest`, as `cutParts` does.
void endWithEllipsis(std::vector<Part>& parts, const QString& rest);

// The part of a sent text that positions [from, to) of its shown form stand for.
QString sentSlice(const QString& sent, Shape shape, int from, int to);
// The same within one piece: what positions [from, to) of its `shown` stand for.
QString sentSlice(const Part& part, int from, int to);
// The same over pieces already made: what positions [from, to) of their joined `shown` stand for.
QString sentSlice(const std::vector<Part>& parts, int from, int to);

// A sentence of the app's own words with outside text among them ("Warn HXAda?", sentence.hpp) shows
// its words as they are and each outside piece as `cutLine` shows it, isolated on its own so that it
// can't reach the words. `pieces` are its runs as the places that measure or draw them one by one read
// them; `mixedLine` is its shown form, whose outside parts keep what was sent for a copy
// (plain_by_default.hpp puts it in a label).
struct Piece {
    QString text;
    bool outside = true;

    bool operator==(const Piece&) const = default;
};
std::vector<Piece> pieces(const Sentence& sentence);
std::vector<Part> mixedLine(const Sentence& sentence, Bounds each = lineBounds);
// Whether an outside piece among the app's words holds what reads as a member number ("#1002", "＃ 1002"):
// beside the app's own number ("Grace (#1002)  #1003") it could pass for it. Such a piece shows
// between the app's quotation marks, “ and ”, and its own quotation marks show as '"', so that only
// the app's marks open and close it.
bool readsAsNumber(const QString& outside);
// An outside piece as a sentence shows it among the app's words: as `cutParts` shows it on a line,
// quoted as above when `quoted`. Every place that puts outside text among the app's words (a label's
// sentence, a row's, a heading's) shows each piece through here.
std::vector<Part> amongWords(const QString& outside, bool quoted, Bounds bounds = lineBounds);
QString shownAmongWords(const QString& outside, bool quoted, Bounds bounds = lineBounds);
inline constexpr QChar openingQuote{0x201C};
inline constexpr QChar closingQuote{0x201D};
// A sentence as one line shows it, each outside piece cut on its own within `each` and isolated: however
// long a piece, the app's words around it show. For a place that draws the text itself (a row, a
// heading, an alert's words); a label takes the sentence (PlainByDefault::setMixedText), for a copy.
QString shownSentence(const Sentence& sentence, Bounds each = lineBounds);
std::string shownSentenceUtf8(const Sentence& sentence, Bounds each = lineBounds);
QString joinedShown(const std::vector<Part>& parts);
QString joinedSent(const std::vector<Part>& parts);

} // namespace velmorin::OutsideText
