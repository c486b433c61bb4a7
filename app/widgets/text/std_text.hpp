#pragma once
// The one place UTF-8 becomes a QString (app.textConversions keeps Qt's own conversions here). Records
// keep their texts as UTF-8; widgets take QString. `qs()` takes the app's own texts; a record's text that
// came from outside (OutsideWords) has no plain conversion: it is shown in its shape (outside_text.hpp),
// or kept as sent where it isn't shown.
#include "protocol/records/outside_words.hpp"

#include <QString>

#include <concepts>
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

// Outside text exactly as it was sent, for a place that keeps it rather than shows it: a field the member
// edits, a value a list is searched or sorted by, a copy. What shows it takes its shape (outside_text.hpp).
QString sent(const OutsideWords& text);
// Its UTF-8, for the window's logic and never for a widget: a key a row is found or sorted by, a name
// compared or passed back to the session. What shows it takes its shape.
const std::string& bytes(const OutsideWords& text);
std::optional<std::string> bytes(const std::optional<OutsideWords>& text);
// Only outside words: anything else would be read through a copy made for the call.
template <class T>
requires(!std::same_as<T, OutsideWords> &&
         !std::same_as<T, std::optional<OutsideWords>>) void bytes(const T&) = delete;
std::string bytesOr(const std::optional<OutsideWords>& text, std::string_view otherwise = {});

} // namespace velmorin::OutsideText
