#pragma once
// The first scalar of a text, read without copying it: a character (grapheme cluster) is judged by it.
#include <string_view>

namespace velmorin::unicode {

// U+0000 for the empty text, U+FFFD for a malformed start.
char32_t firstScalar(std::string_view text);

} // namespace velmorin::unicode
