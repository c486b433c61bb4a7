#pragma once
// Message texts lose the white space at either end, line breaks included (unlike names, which lose
// only blanks: blanks.hpp).
#include <cstddef>
#include <string>
#include <string_view>

namespace velmorin::unicode {

struct Trimmed {
    std::string text;
    // What was cut at the front, in UTF-16 code units: how far style spans move.
    std::size_t leadUtf16 = 0;
};
// The text without White_Space scalars at either end; empty when nothing else is left.
Trimmed trimmedWhiteSpace(std::string_view text);

} // namespace velmorin::unicode
