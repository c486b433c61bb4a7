#pragma once
// Letters (general category L) and numbers (category N), as typed phrases and chunk ids read them.
#include "protocol/unicode/unicode.hpp"

namespace velmorin::E2EHistoryCrypto {

// The categories are declared in the Unicode database's order: the five letter categories first, the three
// number categories after the marks.
inline bool isLetter(char32_t scalar) {
    return unicode::generalCategory(scalar) <= unicode::GeneralCategory::Lo;
}

inline bool isLetterOrNumber(char32_t scalar) {
    const auto category = unicode::generalCategory(scalar);
    return category <= unicode::GeneralCategory::Lo ||
           (category >= unicode::GeneralCategory::Nd && category <= unicode::GeneralCategory::No);
}

} // namespace velmorin::E2EHistoryCrypto
