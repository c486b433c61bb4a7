#pragma once
// The one place UTF-8 becomes a QString (app.textConversions keeps Qt's own conversions here). Records
// keep their texts as UTF-8; widgets take QString. `qs()` takes the app's own texts; a record's text that
// came from outside (OutsideWords) has no plain conversion: it is shown in its shape (outside_text.hpp),
// or kept as sent where it isn't shown.
#include "protocol/records/outside_words.hpp"

#include <QString>

#include <concepts>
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
inline QString sent(const OutsideWords& text) {
    const std::string& bytes = text;
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace velmorin::OutsideText
