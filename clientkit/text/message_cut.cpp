#include "clientkit/text/message_cut.hpp"

#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace velmorin::MessageCut {

namespace {

// The text's first `limit` characters within `mostDrawnBytes`, in one pass over at most that many bytes:
// the character the byte bound cuts may be a letter whose marks go on past it, so the text ends before
// it. A single character longer than the bound is kept up to the bound's last whole code point.
std::string_view drawnPart(std::string_view text, std::size_t limit) {
    std::size_t end = mostDrawnBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    const std::string_view head = text.substr(0, end);
    const std::vector<std::size_t> bounds = unicode::graphemeBoundaries(head);
    return bounds.size() <= 2 ? head : head.substr(0, bounds[std::min(limit, bounds.size() - 2)]);
}

} // namespace

void toLongestMessage(std::string& text, std::optional<TextStyle>& style) {
    const auto limit = static_cast<std::size_t>(TextLimits::message);
    // A character takes at least one byte: a text of no more bytes than the limit is within it.
    if (text.size() <= limit) {
        return;
    }
    std::string kept = text.size() > mostDrawnBytes ? std::string(drawnPart(text, limit))
                                                    : unicode::graphemePrefix(text, limit);
    if (kept.size() == text.size()) {
        return;
    }
    text = std::move(kept);
    if (style) {
        style = style->cleaned(text);
    }
}

void toLongestMessage(OutsideWords& text, std::optional<TextStyle>& style) {
    toLongestMessage(utf8Of(text), style);
}

} // namespace velmorin::MessageCut
