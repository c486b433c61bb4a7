#pragma once
// Received conversation text is drawn at most as long as the longest message a member can send (the
// service's message limit, 4,000 characters): a text within it is drawn whole, a longer one (only a
// hostile client or server sends it) is cut there, so one line costs bounded layout time and memory.
// The drawn text is held to `mostDrawnBytes` as well: letters that carry dozens of combining marks each
// fit the limit in characters and are still several times the text to break, shape and lay out.
// The line as the session keeps and logs it is left whole; only what is drawn is cut.
#include "protocol/records/outside_words.hpp"
#include "protocol/records/text/text_style.hpp"
#include "protocol/records/text_limits.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace velmorin::MessageCut {

// Thirty-six bytes a character: the longest emoji sequences people send (a couple with skin tones is
// 35 bytes), and any script's letters with the marks they take, fit whole at the longest message's length.
inline constexpr std::size_t mostDrawnBytes = 36 * static_cast<std::size_t>(TextLimits::message);

// Cuts the text after the last whole character within both limits and keeps the style within what is left.
void toLongestMessage(std::string& text, std::optional<TextStyle>& style);
void toLongestMessage(OutsideWords& text, std::optional<TextStyle>& style);

} // namespace velmorin::MessageCut
