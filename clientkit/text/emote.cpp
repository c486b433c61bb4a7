#include "clientkit/text/emote.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin::Emote {

std::optional<std::string> action(std::string_view text) {
    if (!text.starts_with(prefix) || unicode::graphemeCount(text) < prefix.size() + 1) {
        return std::nullopt;
    }
    return std::string(text.substr(prefix.size()));
}

std::optional<TextStyle> actionStyle(const std::optional<TextStyle>& style) {
    if (!style) {
        return std::nullopt;
    }
    // The prefix is ASCII, so its length in bytes is its length in UTF-16 code units.
    return style->moved(-static_cast<int64_t>(prefix.size()));
}

} // namespace velmorin::Emote
