#pragma once
// The one place UTF-8 becomes a QString (app.textConversions keeps Qt's own conversions here). Records
// keep their texts as UTF-8; widgets take QString. `qs()` takes the app's own texts; a record's text that
// came from outside (OutsideWords) has no plain conversion: it is shown in its shape (outside_text.hpp),
// or kept as sent where it isn't shown.
#include "protocol/records/outside_words.hpp"

#include <QString>
#include <QVariant>

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
// Outside text has no plain conversion: it is shown in its shape (outside_text.hpp).
template <class T>
requires std::derived_from<T, OutsideWords> QString qs(const T&)
= delete;

} // namespace velmorin

namespace velmorin::OutsideText {

// Its UTF-8, for the window's logic and never for a widget: a key a row is found or sorted by, a name
// compared or passed back to the session. What shows it takes its shape.
const std::string& bytes(const OutsideWords& text);
std::optional<std::string> bytes(const std::optional<OutsideWords>& text);
// Only outside words: anything else would be read through a copy made for the call.
template <class T>
requires(!std::same_as<T, OutsideWords> &&
         !std::same_as<T, std::optional<OutsideWords>>) void bytes(const T&) = delete;
std::string bytesOr(const std::optional<OutsideWords>& text, std::string_view otherwise = {});

// The window's logic finds, compares and orders outside text through these, which read it without
// handing it out: what shows it takes its shape (outside_text.hpp).
bool sameIgnoringCase(const OutsideWords& text, std::string_view other);
bool sameIgnoringCase(const OutsideWords& text, const std::string& other);
bool sameIgnoringCase(const OutsideWords& text, const OutsideWords& other);
// Whether the text holds `part` as it was sent (a test's or a filter's words).
bool holds(const OutsideWords& text, std::string_view part);
// The key the session's models and the windows file a name under (its lower case), and the key of a
// set that ignores case (unicode::caselessKey): for a look-up, never for a widget.
std::string lowercasedKey(const OutsideWords& text);
std::string caselessKey(const OutsideWords& text);
// The order a list shows names in (ListRow::sortKey), and the order of canonically composed texts.
std::string sortKey(const OutsideWords& text);
bool canonicallyBefore(const OutsideWords& first, const OutsideWords& second);
// The first `count` characters a reader counts (grapheme clusters), still outside words.
OutsideWords firstCharacters(const OutsideWords& text, std::size_t count);
// Outside words the member copies, put on the clipboard as they were sent.
void copy(const OutsideWords& text);
// What a model gives its view for an item of outside text (its display or tooltip role): the view's
// delegate shows it in its shape (outside_text_items.hpp), and a copy of the item gives it as sent.
QVariant itemText(const OutsideWords& text);

} // namespace velmorin::OutsideText
