/*
 * Turns AIM's HTML into plain text and back, and packs text into OSCAR message fragments and reads
 * it out again. plain() walks the text scalar by scalar, passing tags to handleTag() and entities
 * to decodeEntity(); one growing output string and at most one open link are shared along the way.
 * Going out, messageFragments() picks a charset by what the text holds. Coming in, messageText()
 * finds the text fragment and leaves its bytes to decode().
 */
#include "oscar/text/oscar_text.hpp"

#include "crypto/encoding/hex.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <array>

namespace velmorin::OSCARText {
namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

std::string_view trimmed(std::string_view text, std::string_view set) {
    const auto first = text.find_first_not_of(set);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Adds up in 64 bits and checks the 32-bit limit after each digit, so the sum can't wrap however
// long the text is. "4294967295" in base 10 passes; "4294967296", an empty text or a digit outside
// the base gives no number.
std::optional<uint32_t> parseNumber(std::string_view digits, uint32_t base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : digits) {
        // A digit of the base: 0-9, and a-f in either case for base 16.
        const std::optional<int> digit = crypto::hexDigit(c);
        if (!digit || static_cast<uint32_t>(*digit) >= base) {
            return std::nullopt;
        }
        value = value * base + static_cast<uint32_t>(*digit);
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    return static_cast<uint32_t>(value);
}

// A link whose closing tag hasn't come yet. start is the byte offset in the output where its label
// begins, so the label is whatever was written since.
struct OpenLink {
    std::optional<std::string> href;
    std::size_t start = 0;
};

void closeLink(std::string& out, std::optional<OpenLink>& link) {
    if (link && link->href && !link->href->empty()) {
        // Copied, because appending to out below could move the bytes a view points at. An empty
        // label is replaced by the address. A label the address ends with, in either case, adds
        // nothing: "a/b" labelled "B" stays "B", while "here" becomes "here (a/b)".
        const std::string text(trimmed(std::string_view(out).substr(link->start), " \t"));
        if (text.empty()) {
            out += *link->href;
        } else if (!endsWith(unicode::lowercased(*link->href), unicode::lowercased(text))) {
            out += " (" + *link->href + ")";
        }
    }
    link.reset();
}

void handleTag(std::string_view rawTag, std::string& out, std::optional<OpenLink>& link) {
    const std::string_view tag = trimmed(rawTag, " \t");
    const bool closing = !tag.empty() && tag.front() == '/';
    const std::string lowered = asciiLowered(tag);
    std::string name;
    std::size_t i = 0;
    // Takes the first non-empty piece between spaces and slashes, so "/p", "br/" and "a href=x"
    // give "p", "br" and "a". For "/p" the first pass finds only the empty piece before the slash.
    while (i < lowered.size() && name.empty()) {
        const auto end = lowered.find_first_of(" /", i);
        name = lowered.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? lowered.size() : end + 1;
    }
    if (name == "br") {
        out += '\n';
    } else if (closing && (name == "p" || name == "div")) {
        out += '\n';
    } else if (name == "a" && !closing) {
        // The tag is passed in its original case, since an address can depend on it. A link still
        // open here is replaced, and its address is not written.
        link = OpenLink{attribute("href", tag), out.size()};
    } else if (name == "a") {
        closeLink(out, link);
    }
}

void appendUtf8(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void appendU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

} // namespace

std::string plain(std::string_view html) {
    if (html.find('<') == std::string_view::npos && html.find('&') == std::string_view::npos) {
        return std::string(html);
    }
    const std::u32string chars = unicode::scalars(html);
    std::string out;
    std::optional<OpenLink> link;
    // The next ">" at or after the reading point, looked for again only once it is passed: a search
    // from every "<" would read the rest of the text for each, and a text of "<" alone never ends one.
    std::size_t close = chars.find(U'>');
    std::size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i];
        if (c == U'<') {
            if (close != std::u32string::npos && close < i) {
                close = chars.find(U'>', i);
            }
            if (close != std::u32string::npos) {
                // close lies past i here, because the character at i is "<", so the length can't
                // go below zero. With no ">" left, the "<" is kept as ordinary text.
                handleTag(unicode::fromScalars(chars.substr(i + 1, close - i - 1)), out, link);
                i = close + 1;
                continue;
            }
        } else if (c == U'&') {
            // The ten scalars include the "&" and the semicolon, so a name has at most eight. For
            // "&amp;" the semicolon is at 4, the name is the 3 scalars before it, and i moves on
            // by 5. What can't be decoded leaves the "&" as text.
            const std::size_t window = std::min<std::size_t>(10, chars.size() - i);
            const auto semicolon = std::u32string_view(chars).substr(i, window).find(U';');
            if (semicolon != std::u32string::npos) {
                if (auto value = decodeEntity(unicode::fromScalars(chars.substr(i + 1, semicolon - 1)))) {
                    out += *value;
                    i += semicolon + 1;
                    continue;
                }
            }
        }
        out += unicode::fromScalar(c);
        ++i;
    }
    return std::string(trimmed(out, " \t\r\n"));
}

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string html(std::string_view plainText) {
    std::string body;
    // Escaping comes first, so the break tags put in here keep their angle brackets.
    for (char c : escape(plainText)) {
        if (c == '\n') {
            body += "<BR>";
        } else {
            body += c;
        }
    }
    return "<HTML><BODY>" + body + "</BODY></HTML>";
}

std::optional<std::string> attribute(std::string_view name, std::string_view tag) {
    // Lowering only ASCII letters keeps the length, so a position found in the lowered copy fits
    // the original tag, from which the value is cut with its case kept.
    const std::string haystack = asciiLowered(tag);
    const auto at = haystack.find(asciiLowered(name) + "=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view rest = tag.substr(at + name.size() + 1);
    if (rest.empty()) {
        return std::string();
    }
    if (rest.front() == '"' || rest.front() == '\'') {
        const auto end = rest.find(rest.front(), 1);
        return std::string(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    }
    return std::string(rest.substr(0, rest.find(' ')));
}

std::optional<std::string> decodeEntity(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> named{{
        {"amp", "&"},
        {"lt", "<"},
        {"gt", ">"},
        {"quot", "\""},
        {"apos", "'"},
        {"#39", "'"},
        {"nbsp", " "},
    }};
    const std::string lowered = asciiLowered(name);
    for (const auto& [entity, value] : named) {
        if (lowered == entity) {
            return std::string(value);
        }
    }
    if (lowered.size() < 2 || lowered.front() != '#') {
        return std::nullopt;
    }
    // "#x41" is read in base 16 after two characters, "#65" in base 10 after one; both are 65, the
    // letter A. Surrogates and values from 0x110000 up aren't Unicode scalars and are refused
    // below.
    const bool hex = lowered[1] == 'x';
    const auto value = parseNumber(std::string_view(lowered).substr(hex ? 2 : 1), hex ? 16 : 10);
    // A NUL would cut the text short wherever it is passed on as a C string.
    if (!value || *value == 0 || (*value >= 0xD800 && *value <= 0xDFFF) || *value >= 0x110000) {
        return std::nullopt;
    }
    return unicode::fromScalar(static_cast<char32_t>(*value));
}

Bytes messageFragments(std::string_view text) {
    const bool wide =
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    Bytes data;
    appendU16(data, wide ? 0x0002 : 0x0000);
    appendU16(data, 0);
    if (wide) {
        for (char16_t unit : unicode::toUtf16(text)) {
            appendU16(data, static_cast<uint16_t>(unit));
        }
    } else {
        appendUtf8(data, text);
    }
    // Read the way messageText() does, 05 01 00 01 01 is a fragment with id 5 and one byte of
    // data, and 01 01 opens the text fragment, whose length follows. "hi" gives the data 00 00 00
    // 00 68 69, so that length is 00 06.
    Bytes out{0x05, 0x01, 0x00, 0x01, 0x01, 0x01, 0x01};
    appendU16(out, static_cast<uint16_t>(std::min<std::size_t>(data.size(), 0xFFFF)));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::string messageText(std::span<const uint8_t> fragments) {
    if (fragments.empty()) {
        throw OSCARWireError(wire_errors::noText);
    }
    std::size_t offset = 0;
    // Each pass takes a four-byte header (id, a byte that isn't read, big-endian length) and the
    // data it announces. The first fragment with id 1 supplies the text, and what follows it isn't
    // looked at.
    while (offset < fragments.size()) {
        if (fragments.size() - offset < 4) {
            throw OSCARWireError(wire_errors::endedEarly);
        }
        const uint8_t id = fragments[offset];
        const std::size_t length = (std::size_t{fragments[offset + 2]} << 8) | fragments[offset + 3];
        offset += 4;
        if (length > fragments.size() - offset) {
            throw OSCARWireError(wire_errors::endedEarly);
        }
        const auto data = fragments.subspan(offset, length);
        offset += length;
        if (id != 1) {
            continue;
        }
        if (data.size() < 4) {
            throw OSCARWireError(wire_errors::endedEarly);
        }
        const auto charset = static_cast<uint16_t>((data[0] << 8) | data[1]);
        return decode(data.subspan(4), charset);
    }
    throw OSCARWireError(wire_errors::noText);
}

std::string decode(std::span<const uint8_t> bytes, uint16_t charset) {
    if (charset != 2) {
        return decode(bytes);
    }
    std::u32string chars;
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t k) {
        return static_cast<char32_t>((bytes[2 * k] << 8) | bytes[2 * k + 1]);
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t unit = unitAt(k);
        // A high surrogate followed by a low one makes one scalar: D83D DE00 is 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. The bounds test comes before unitAt(k + 1), which would otherwise
        // read past the end.
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units && unitAt(k + 1) >= 0xDC00 &&
            unitAt(k + 1) <= 0xDFFF) {
            chars.push_back(0x10000 + ((unit - 0xD800) << 10) + (unitAt(k + 1) - 0xDC00));
            ++k;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner becomes the replacement character, and the unit
            // after it is still read in its own right.
            chars.push_back(0xFFFD);
        } else {
            chars.push_back(unit);
        }
    }
    return unicode::fromScalars(chars);
}

std::string decode(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (unicode::isValidUtf8(text)) {
        return std::string(text);
    }
    std::string out;
    for (uint8_t byte : bytes) {
        out += unicode::fromScalar(byte);
    }
    return out;
}

} // namespace velmorin::OSCARText
