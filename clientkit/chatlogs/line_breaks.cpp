#include "clientkit/chatlogs/line_breaks.hpp"

namespace velmorin::LineBreaks {

std::size_t breakAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U; };
    const unsigned first = byte(at);
    if (first == '\r') {
        return byte(at + 1) == '\n' ? 2 : 1;
    }
    if (first >= 0x0A && first <= 0x0C) {
        return 1;
    }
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
template <typename Written>
std::string withTabs(std::string_view text, Written as) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = breakAt(text, i); length > 0) {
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
            if (i < text.size() && text[i] == '\t') {
                ++i;
            }
        } else {
            out += text[i++];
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
            lastBreak = text.substr(i, length);
            i += length;
            start = i;
        } else {
            ++i;
        }
    }
    take(text.size());
    return out;
}

} // namespace velmorin::LineBreaks
