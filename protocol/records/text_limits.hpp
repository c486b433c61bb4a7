#pragma once
// The service's limits on message lengths and rooms, and the tests that decide whether a text is clean
// enough to show. Lengths count user-perceived characters (grapheme clusters); the clean tests look at
// each Unicode scalar.
#include <cstdint>
#include <string_view>

namespace velmorin::TextLimits {

inline constexpr int64_t message = 4000;
inline constexpr int64_t awayMessage = 1000;
inline constexpr int64_t roomsAtOnce = 10;
inline constexpr int64_t roomCapacity = 25;

// The scalar rule: line feed and zero-width joiner are allowed, then any scalar that is not a control,
// format, line-separator or paragraph-separator character.
bool isCleanScalar(char32_t scalar);

// True when every scalar of the text passes the scalar rule. The empty text is clean.
bool isClean(std::string_view text);

// True when the text is clean and holds no line break.
bool isCleanLine(std::string_view text);

} // namespace velmorin::TextLimits
