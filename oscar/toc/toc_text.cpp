/*
 * Splits and checks the text of TOC lines, and reads and rebuilds the web addresses the server
 * sends for profiles. Incoming lines go through fields and integer; names bound for a command go
 * through isBareSafe when they stand bare, isBlockSafe inside a buddy block, or quoted as an
 * argument. For a profile address, queryValue finds whom it is for and requestTarget makes it fit
 * for the request line. The functions share no state, and bad input shows as an empty optional or
 * false, not as an exception of their own.
 */
#include "oscar/toc/toc_text.hpp"

#include "crypto/encoding/hex.hpp"
#include "oscar/toc/toc_session.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <charconv>

namespace velmorin::toc_text {

// The last field takes the rest, colons included: "a:b:c" with a limit of 2 gives "a" and "b:c".
// An empty text gives one empty field, so the result is never empty.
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
    // The whole text has to be the number: "12x", a leading space and a value too large for
    // int64_t all give nothing.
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

namespace {

// Needs both digits inside the text, so a "%4" at the very end isn't an escape.
bool isEscapeAt(std::string_view text, std::size_t at) {
    return at + 2 < text.size() && text[at] == '%' && crypto::hexDigit(text[at + 1]) &&
           crypto::hexDigit(text[at + 2]);
}

// What a request target may carry as it is: unreserved, sub-delimiters, ':', '@', '/' and '?'.
bool standsInTarget(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

} // namespace

// The first item with the name decides, even when its value is empty, which gives nothing. In
// "info?user=a%20b&x=1" the escape is 2 * 16 + 0 = 32, a space, so user is "a b".
std::optional<std::string> queryValue(std::string_view address, std::string_view name) {
    const auto question = address.find('?');
    if (question == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view query = address.substr(question + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const auto equals = item.find('=');
        if (equals == std::string_view::npos || item.substr(0, equals) != name) {
            continue;
        }
        const std::string_view raw = item.substr(equals + 1);
        std::string value;
        value.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (isEscapeAt(raw, i)) {
                value.push_back(
                    static_cast<char>(*crypto::hexDigit(raw[i + 1]) * 16 + *crypto::hexDigit(raw[i + 2])));
                i += 2;
            } else {
                value.push_back(raw[i] == '+' ? ' ' : raw[i]);
            }
        }
        if (value.empty()) {
            return std::nullopt;
        }
        return value;
    }
    return std::nullopt;
}

// Valid escapes stay as they are, so nothing is encoded twice, while a stray '%' becomes "%25": "a
// b%41%" gives "a%20b%41%25". Spaces and line breaks are encoded too, since either would end the
// target early in the request line.
std::string requestTarget(std::string_view address) {
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string target;
    target.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (standsInTarget(c) || isEscapeAt(address, i)) {
            target.push_back(c);
            continue;
        }
        // Unsigned, so that a byte from 0x80 up doesn't give a negative index into digits.
        const auto byte = static_cast<uint8_t>(c);
        target += '%';
        target += digits[byte >> 4];
        target += digits[byte & 0x0F];
    }
    return target;
}

} // namespace velmorin::toc_text
