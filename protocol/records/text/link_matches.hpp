#pragma once
// Where a text's web links are for the markup reader, which never reads markers inside one: each
// match of "(?i)\b(?:https?://|www\.)\S+" in the pattern engine's own terms. An ASCII text, which a
// long line mostly is, is read byte by byte with the engine's word and space classes, asked of it
// once; any other text goes to the engine.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorin::LinkMatches {

// UTF-16 code units of the text, the end exclusive, in order.
std::vector<std::pair<std::int64_t, std::int64_t>> of(std::string_view text);

} // namespace velmorin::LinkMatches
