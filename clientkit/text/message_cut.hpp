#pragma once
// Received conversation text is drawn at most as long as the longest message a member can send (the
// service's message limit, 4,000 characters): a text within it is drawn whole, a longer one (only a
// hostile client or server sends it) is cut there, so one line costs bounded layout time and memory.
// The line as the session keeps and logs it is left whole; only what is drawn is cut.
#include "protocol/records/text/text_style.hpp"

#include <optional>
#include <string>

namespace velmorin::MessageCut {

// Cuts the text after the limit's last whole character and keeps the style within what is left.
void toLongestMessage(std::string& text, std::optional<TextStyle>& style);

} // namespace velmorin::MessageCut
