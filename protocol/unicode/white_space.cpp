/*
 * Trims whole decoded scalars, not bytes, then re-encodes the rest and measures the front cut.
 */
#include "protocol/unicode/white_space.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin::unicode {

Trimmed trimmedWhiteSpace(std::string_view text) {
    const std::u32string all = scalars(text);
    std::size_t first = 0;
    while (first < all.size() && isWhiteSpace(all[first])) {
        ++first;
    }
    std::size_t end = all.size();
    // Stopping at first keeps end - first from wrapping below zero when the text is all white
    // space.
    while (end > first && isWhiteSpace(all[end - 1])) {
        --end;
    }
    Trimmed trimmed{.text = fromScalars(std::u32string_view(all).substr(first, end - first)), .leadUtf16 = 0};
    for (std::size_t i = 0; i < first; ++i) {
        trimmed.leadUtf16 += all[i] > 0xFFFF ? 2 : 1;
    }
    return trimmed;
}

} // namespace velmorin::unicode
