/*
 * Tells blanks by general category and trims a text by decoding it, moving two indices inward and
 * encoding what is left.
 */
#include "protocol/unicode/blanks.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin::unicode {

bool isBlank(char32_t scalar) {
    // Tab has category Cc, so Zs alone would miss it.
    return scalar == U'\t' || generalCategory(scalar) == GeneralCategory::Zs;
}

std::string trimmedBlanks(std::string_view text) {
    const std::u32string scalars = unicode::scalars(text);
    std::size_t first = 0;
    std::size_t last = scalars.size();
    while (first < last && isBlank(scalars[first])) {
        ++first;
    }
    while (last > first && isBlank(scalars[last - 1])) {
        --last;
    }
    return fromScalars(std::u32string_view(scalars).substr(first, last - first));
}

} // namespace velmorin::unicode
