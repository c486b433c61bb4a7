#pragma once
// Received conversation text is drawn at most as long as the longest message a member can send (the
// service's message limit, 4,000 characters): a text within it is drawn whole, a longer one (only a
// hostile client or server sends it) is cut there, so one line costs bounded layout time and memory.
// The drawn text is held to `mostDrawnBytes` as well: letters that carry dozens of combining marks each
// fit the limit in characters and are still thirty times the text to break, shape and lay out.
// The line as the session keeps and logs it is left whole; only what is drawn is cut.
#include "protocol/records/text/text_style.hpp"
#include "protocol/records/text_limits.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace velmorin::MessageCut {

// Eight bytes a character on average: any script's letters with the marks they take, or an emoji.
inline constexpr std::size_t mostDrawnBytes = 8 * static_cast<std::size_t>(TextLimits::message);

// Cuts the text after the last whole character within both limits and keeps the style within what is left.
void toLongestMessage(std::string& text, std::optional<TextStyle>& style);

} // namespace velmorin::MessageCut
