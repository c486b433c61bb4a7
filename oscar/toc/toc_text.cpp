#include "oscar/toc/toc_text.hpp"

#include "oscar/toc/toc_session.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <charconv>

namespace velmorin::toc_text {

std::vector<std::string> fields(std::string_view text, std::size_t limit) {
    std::vector<std::string> out;
    while (out.size() + 1 < limit) {
        const auto colon = text.find(':');
        if (colon == std::string_view::npos) {
            break;
        }
        out.emplace_back(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    }
    out.emplace_back(text);
    return out;
}

std::optional<int64_t> integer(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool isBareSafe(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (char32_t c : unicode::scalars(name)) {
        if (c < 0x20 || c == 0x7F || unicode::isWhiteSpace(c) ||
            std::u32string_view(U"\"'\\$(){}[]").find(c) != std::u32string_view::npos) {
            return false;
        }
    }
    return true;
}

bool isBlockSafe(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

std::string quoted(std::string_view argument) {
    return "\"" + TOCSession::escape(argument) + "\"";
}

std::string asciiLowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

} // namespace velmorin::toc_text
