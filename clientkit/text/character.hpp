#pragma once
// A character (grapheme cluster) is judged by its first scalar, as in "a character that is white
// space": a space followed by a combining mark still counts as a space.
#include <string_view>

namespace velmorin::character {

// U+0000 for the empty text, U+FFFD for a malformed start.
char32_t firstScalar(std::string_view character);
// White space of every kind, line breaks included.
bool isWhiteSpace(std::string_view character);
// A letter of any script or a decimal digit.
bool isLetterOrDigit(std::string_view character);

} // namespace velmorin::character
