/*
 * Texts are scanned left to right as UTF-8 bytes, with breakAt telling the body functions whether
 * a break starts at a position and how many bytes to step over. One side adds a TAB after each
 * break and the other takes it out or uses it to join pieces. Header names go through the escape
 * table instead, read from character to escape when writing and the other way when reading. No
 * state is kept between calls.
 */
#include "clientkit/chatlogs/line_breaks.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace velmorin::LineBreaks {
namespace {

// Each character a header escapes, as UTF-8, with its escape.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> headerEscapes{{
    {"\\", "\\\\"},
    {"\n", "\\n"},
    {"\r", "\\r"},
    {"\v", "\\v"},
    {"\f", "\\f"},
    {"\u0085", "\\u0085"},
    {"\u2028", "\\u2028"},
    {"\u2029", "\\u2029"},
}};

} // namespace

std::size_t breakAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        // Past the end this gives 0, which matches no break byte, so a sequence cut off at the end
        // counts as ordinary text. The cast matters where char is signed: 0xC2 would otherwise
        // compare as a negative number.
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U;
    };
    const unsigned first = byte(at);
    if (first == '\r') {
        return byte(at + 1) == '\n' ? 2 : 1;
    }
    if (first >= 0x0A && first <= 0x0C) {
        return 1;
    }
    // NEL is the two bytes C2 85 in UTF-8.
    if (first == 0xC2 && byte(at + 1) == 0x85) {
        return 2;
    }
    if (first == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) {
        return 3;
    }
    return 0;
}

namespace {

// The text with each break written as `as` says, then TAB.
template <typename Written> std::string withTabs(std::string_view text, Written as) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = breakAt(text, i); length > 0) {
            // CR LF arrives as one break and gets one TAB: "a\r\nb" becomes "a\n\tb" when
            // continued and "a\r\n\tb" when marked.
            out += as(text.substr(i, length));
            out += '\t';
            i += length;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

std::string continued(std::string_view text) {
    return withTabs(text, [](std::string_view) { return std::string_view("\n"); });
}

std::string marked(std::string_view text) {
    return withTabs(text, [](std::string_view sent) { return sent; });
}

std::string uncontinued(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = breakAt(text, i); length > 0) {
            out += text.substr(i, length);
            i += length;
            // Just one TAB goes, so a TAB that the text itself had after a break survives:
            // "a\n\tb" is marked as "a\n\t\tb" and comes back whole.
            if (i < text.size() && text[i] == '\t') {
                ++i;
            }
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string inHeader(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto escape = std::find_if(headerEscapes.begin(), headerEscapes.end(), [&](const auto& entry) {
            return name.substr(i).starts_with(entry.first);
        });
        if (escape == headerEscapes.end()) {
            out += name[i++];
        } else {
            out += escape->second;
            i += escape->first.size();
        }
    }
    return out;
}

std::string headerRead(std::string_view line) {
    // The TABs go before the escapes are undone. In the other order, a name holding a break and
    // then its own TAB would lose that TAB.
    const std::string text = uncontinued(line);
    std::string out;
    out.reserve(text.size());
    const std::string_view rest(text);
    for (std::size_t i = 0; i < rest.size();) {
        const auto escape =
            rest[i] != '\\'
                ? headerEscapes.end()
                : std::find_if(headerEscapes.begin(), headerEscapes.end(),
                               [&](const auto& entry) { return rest.substr(i).starts_with(entry.second); });
        // A backslash that begins no escape in the table stays as it is. A doubled one is consumed
        // as a pair, so the n after it stays a letter and doesn't turn into a break.
        if (escape == headerEscapes.end()) {
            out += rest[i++];
        } else {
            out += escape->first;
            i += escape->second.size();
        }
    }
    return out;
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The break that ended the last piece, which joins a continuing piece to it.
    std::string_view lastBreak;
    const auto take = [&](std::size_t end) {
        if (end > start) {
            const std::string_view piece = text.substr(start, end - start);
            // A TAB piece with no line before it has nothing to join and becomes a line of its
            // own.
            if (piece.front() == '\t' && !out.empty()) {
                out.back() += lastBreak;
                out.back() += piece;
            } else {
                out.emplace_back(piece);
            }
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = breakAt(text, i); length > 0) {
            take(i);
            // Set after take, which needs the break before its piece and not the one after:
            // "a\n\tb\r\nc" gives "a\n\tb" and "c".
            lastBreak = text.substr(i, length);
            i += length;
            start = i;
        } else {
            ++i;
        }
    }
    // The text after the last break has no break to end it.
    take(text.size());
    return out;
}

} // namespace velmorin::LineBreaks
