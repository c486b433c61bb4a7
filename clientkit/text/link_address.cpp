#include "clientkit/text/link_address.hpp"

#include "crypto/encoding/hex.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <array>
#include <string>

namespace velmorin {
namespace {

bool isHexDigit(char c) {
    return crypto::hexDigit(c).has_value();
}

bool isSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Where the authority of "scheme://authority/…" starts and ends; an empty range when there is none.
std::pair<std::size_t, std::size_t> authorityOf(std::string_view text) {
    std::size_t colon = 0;
    while (colon < text.size() && isSchemeCharacter(text[colon], colon == 0)) {
        ++colon;
    }
    if (colon == 0 || text.substr(colon, 3) != "://") {
        return {0, 0};
    }
    const std::size_t start = colon + 3;
    // Compared byte by byte rather than searched for as a set: each link of a long line is read here.
    const auto end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                  [](char c) { return c == '/' || c == '?' || c == '#'; });
    return {start, static_cast<std::size_t>(end - text.begin())};
}

bool needsEscape(unsigned char c) {
    // A table rather than a search of the excluded characters for each byte of each link.
    static constexpr std::array<bool, 256> escaped = [] {
        constexpr std::string_view excluded = "\"<>\\^`{|}";
        std::array<bool, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b) {
            table[b] =
                b <= 0x20 || b >= 0x7F || excluded.find(static_cast<char>(b)) != std::string_view::npos;
        }
        return table;
    }();
    return escaped[c];
}

// The text with every byte that an RFC 3986 address may not hold where it stands escaped: non-ASCII,
// controls and the excluded characters, a "%" that starts no escape, brackets outside the host and
// every "#" after the first.
std::string escapedForReading(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto [authorityStart, authorityEnd] = authorityOf(text);
    std::string out;
    out.reserve(text.size());
    bool inFragment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool inAuthority = i >= authorityStart && i < authorityEnd;
        bool escape = needsEscape(c);
        if (c == '%') {
            escape = i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]);
        } else if (c == '[' || c == ']') {
            escape = !inAuthority;
        } else if (c == '#') {
            escape = inFragment;
            inFragment = true;
        }
        if (escape) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A host every reading takes as a registered name: ASCII letters, digits and the other unreserved and
// sub-delimiter characters, without the ":", "@", "%" and brackets that make a port, user or literal,
// and starting with a letter, as no IPv4 address does (the reading takes "1.2.3.4.5" for one that
// goes on, not for a name).
bool isPlainHost(std::string_view host) {
    static constexpr std::array<bool, 256> plain = [] {
        constexpr std::string_view others = "-._~!$&'()*+,;=";
        std::array<bool, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b) {
            const bool alphanumeric =
                (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
            table[b] = alphanumeric || others.find(static_cast<char>(b)) != std::string_view::npos;
        }
        return table;
    }();
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return !host.empty() && letter(host.front()) &&
           std::all_of(host.begin(), host.end(), [](char c) { return plain[static_cast<unsigned char>(c)]; });
}

// "scheme://" and a plain host, then nothing or "/", "?" or "#". Once escaped for reading, what
// follows the host holds only characters a path, query and fragment may hold, so such a text
// always reads; anything else is left to the full reading.
bool isPlainAddress(std::string_view text) {
    const auto [start, end] = authorityOf(text);
    return start > 0 && isPlainHost(text.substr(start, end - start));
}

} // namespace

bool isAddress(std::string_view text) {
    return isPlainAddress(text) || readLink(text).has_value();
}

std::optional<LinkAddress> readLink(std::string_view text) {
    const std::string escaped = escapedForReading(text);
    const auto parsed = boost::urls::parse_uri_reference(escaped);
    // The parser takes "http://host:port/" as an empty port followed by the path "port/"; after an
    // authority a path must start with "/".
    if (!parsed || (parsed->has_authority() && !parsed->encoded_path().empty() &&
                    !parsed->encoded_path().starts_with('/'))) {
        return std::nullopt;
    }
    LinkAddress address;
    if (parsed->has_scheme()) {
        const auto scheme = parsed->scheme();
        // A scheme is ASCII letters, digits, "+", "-" and ".": lowered byte by byte.
        address.scheme.assign(scheme.data(), scheme.size());
        for (char& c : address.scheme) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    if (parsed->has_authority()) {
        const auto host = parsed->encoded_host();
        if (!host.empty()) {
            address.host = std::string(host.data(), host.size());
        }
    }
    return address;
}

} // namespace velmorin
