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

std::string continued(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = breakAt(text, i); length > 0) {
            out += "\n\t";
            i += length;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string uncontinued(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\t') {
            ++i;
        }
    }
    return out;
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    const auto take = [&](std::size_t end) {
        if (end > start) {
            const std::string_view piece = text.substr(start, end - start);
            if (piece.front() == '\t' && !out.empty()) {
                out.back() += '\n';
                out.back() += piece;
            } else {
                out.emplace_back(piece);
            }
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = breakAt(text, i); length > 0) {
            take(i);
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
