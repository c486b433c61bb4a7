#pragma once
// Records keep their texts as UTF-8 in std::string; widgets take QString. Text that came from outside
// (OutsideWords) is not converted here: it is shown through outside_text.hpp, in its shape.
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
    requires std::derived_from<T, OutsideWords>
QString qs(const T&) = delete;

} // namespace velmorin

namespace velmorin::OutsideText {

// Outside text exactly as it was sent, for a place that keeps it rather than shows it: a field the member
// edits, a value a list is searched or sorted by, a copy. What shows it takes its shape (outside_text.hpp).
inline QString sent(const OutsideWords& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace velmorin::OutsideText
