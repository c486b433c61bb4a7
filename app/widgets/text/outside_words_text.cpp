// The one place a window's outside words become a QString: each call here shows them in their shape,
// or gives them as sent for a copy. This file alone of the application is built without
// VELMORIN_WINDOWS, so it alone reads their bytes (app/CMakeLists.txt).
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/buddylist/list_row.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/canonical_order.hpp"
#include "protocol/unicode/caseless_key.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace velmorin::OutsideText {
namespace {

// As sent: only ever handed on to a call here that shapes it, or to a copy.
QString sent(const OutsideWords& text) {
    // Unshaped: controls and direction marks are still in the result. The namespaces further down
    // reach it as `OutsideText::sent`, which works only within this source file, since its
    // namespace is unnamed.
    return qs(utf8Of(text));
}

} // namespace

// Handed back by reference: take a copy where the bytes must outlive `text`.
const std::string& bytes(const OutsideWords& text) {
    return utf8Of(text);
}
std::optional<std::string> bytes(const std::optional<OutsideWords>& text) {
    return utf8Of(text);
}
// The result owns its string, so `otherwise` may be a temporary.
std::string bytesOr(const std::optional<OutsideWords>& text, std::string_view otherwise) {
    return utf8Or(text, otherwise);
}

bool sameIgnoringCase(const OutsideWords& text, std::string_view other) {
    return unicode::caseInsensitiveEqual(utf8Of(text), other);
}
// An exact match for a std::string argument, so such a call needs no conversion to pick among the
// overloads.
bool sameIgnoringCase(const OutsideWords& text, const std::string& other) {
    return unicode::caseInsensitiveEqual(utf8Of(text), other);
}
bool sameIgnoringCase(const OutsideWords& text, const OutsideWords& other) {
    return unicode::caseInsensitiveEqual(utf8Of(text), utf8Of(other));
}
// Compares bytes, so case counts: "ab" isn't found in "Ab". An empty `part` is found in every
// text, and a match may end inside a character, as "e" does before a combining accent.
bool holds(const OutsideWords& text, std::string_view part) {
    return utf8Of(text).find(part) != std::string::npos;
}
// A key is a plain std::string, which the type no longer marks as outside text: it is for
// comparing, not for showing. Compare it only with keys made by the same call, as `caselessKey`
// folds by a rule of its own.
std::string lowercasedKey(const OutsideWords& text) {
    return unicode::lowercased(utf8Of(text));
}
std::string caselessKey(const OutsideWords& text) {
    return unicode::caselessKey(utf8Of(text));
}
std::string sortKey(const OutsideWords& text) {
    return ListRow::sortKey(utf8Of(text));
}
bool canonicallyBefore(const OutsideWords& first, const OutsideWords& second) {
    return unicode::canonicallyBefore(utf8Of(first), utf8Of(second));
}
// Counts grapheme clusters, not bytes, so a letter stays with its accent. The result is
// OutsideWords again and gets no ellipsis, so it still has to be shaped before it shows.
OutsideWords firstCharacters(const OutsideWords& text, std::size_t count) {
    return unicode::graphemePrefix(utf8Of(text), count);
}
void copy(const OutsideWords& text) {
    QGuiApplication::clipboard()->setText(sent(text));
}

// The model holds the unshaped text; `OutsideTextItems::displayText` shapes and cuts it as the
// view draws the item.
QVariant itemText(const OutsideWords& text) {
    return sent(text);
}

// `sent` returns a QString, which picks the QString overload; passing `text` itself would call
// this function again without end. The other forwarding calls rely on the same.
QString line(const OutsideWords& text) {
    return line(sent(text));
}
QString paragraph(const OutsideWords& text) {
    return paragraph(sent(text));
}
// Don't measure the result against the sent bytes: the two marks that isolate a name take three
// bytes each in UTF-8.
std::string shownLine(const OutsideWords& text) {
    return line(text).toStdString();
}
QString cutLine(const OutsideWords& text, Bounds bounds) {
    return cutLine(sent(text), bounds);
}
// Cut before the change to UTF-8, so the bounds count characters and no byte sequence is split.
std::string shownCutLine(const OutsideWords& text, Bounds bounds) {
    return cutLine(text, bounds).toStdString();
}

} // namespace velmorin::OutsideText

namespace velmorin::PlainText {

QString title(const OutsideWords& text) {
    return title(OutsideText::sent(text));
}
QString command(const OutsideWords& text) {
    return command(OutsideText::sent(text));
}
QString line(const OutsideWords& text, int most) {
    return line(OutsideText::sent(text), most);
}

} // namespace velmorin::PlainText

namespace velmorin::PrefilledField {

void prefill(QLineEdit& field, const OutsideWords& sent) {
    prefill(field, OutsideText::sent(sent));
}
void prefill(QInputDialog& prompt, const OutsideWords& sent) {
    prefill(prompt, OutsideText::sent(sent));
}

} // namespace velmorin::PrefilledField

namespace velmorin::PlainByDefault {

// Takes the words unshaped along with their shape: once a control shows as a mark, the sent
// character can't be read back from it.
void setOutsideText(QLabel& label, const OutsideWords& sent, OutsideText::Shape shape,
                    TextDirection::Words words) {
    setOutsideText(label, OutsideText::sent(sent), shape, words);
}
void setCutText(QLabel& label, const OutsideWords& sent, OutsideText::Shape shape, OutsideText::Bounds bounds,
                TextDirection::Words words) {
    setCutText(label, OutsideText::sent(sent), shape, bounds, words);
}

} // namespace velmorin::PlainByDefault

namespace velmorin {

// The QString overload trims with `visible`, shapes, then elides, so a long text is shaped and
// measured only as far as the width needs.
QString OutsideTextItems::fitted(const OutsideWords& text, const QFontMetrics& metrics, int width,
                                 Qt::TextElideMode mode) {
    return fitted(OutsideText::sent(text), metrics, width, mode);
}
// Still unshaped, so pass it through a shaping call before drawing. At a width of 100 a text of up
// to (100 + 1) * (4 + 1) * 2 = 1010 UTF-16 units comes back whole; a longer one is cut to about
// that, plus the ellipsis.
QString OutsideTextItems::visible(const OutsideWords& text, int width, Qt::TextElideMode mode) {
    return visible(OutsideText::sent(text), width, mode);
}

} // namespace velmorin

namespace velmorin::EmojiPicture {

QString shown(const OutsideWords& text) {
    return shown(OutsideText::sent(text));
}

} // namespace velmorin::EmojiPicture

namespace velmorin::ExactCopy {

// `isolation` is handed on unchanged: `none` suits a body that ends its paragraph, while words
// with more text after them need `isolated`.
void insert(QTextCursor& cursor, const OutsideWords& text, const QTextCharFormat& format,
            OutsideText::Isolation isolation) {
    insert(cursor, OutsideText::sent(text), format, isolation);
}
void insertLine(QTextCursor& cursor, const OutsideWords& text, const QTextCharFormat& format, qreal widest) {
    insertLine(cursor, OutsideText::sent(text), format, widest);
}

} // namespace velmorin::ExactCopy

namespace velmorin::SheetLook {

QLabel* outsideLabel(const OutsideWords& sent, OutsideText::Shape shape, const QFont& font, QWidget* parent) {
    return outsideLabel(OutsideText::sent(sent), shape, font, parent);
}
QLabel* outsideLabel(const OutsideWords& sent, OutsideText::Shape shape, TextRole role, QWidget* parent) {
    return outsideLabel(OutsideText::sent(sent), shape, role, parent);
}

} // namespace velmorin::SheetLook
