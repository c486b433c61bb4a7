#include "clientkit/text/message_cut.hpp"

#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::MessageCut {

void toLongestMessage(std::string& text, std::optional<TextStyle>& style) {
    const auto limit = static_cast<std::size_t>(TextLimits::message);
    // A character takes at least one byte: a text of no more bytes than the limit is within it.
    if (text.size() <= limit) {
        return;
    }
    std::string kept = unicode::graphemePrefix(text, limit);
    if (kept.size() == text.size()) {
        return;
    }
    text = std::move(kept);
    if (style) {
        style = style->cleaned(text);
    }
}

} // namespace velmorin::MessageCut
