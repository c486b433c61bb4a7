/*
 * Splits a message into a balloon kind and the text to show, and turns kinds into words and back.
 * parse tests the first byte for a marker, rules out emoticons, then cuts and trims. shownStyle
 * later compares the original text with the shown one to see how far the style has to move.
 */
#include "clientkit/text/balloon.hpp"

#include "clientkit/text/emoticons.hpp"
#include "protocol/unicode/unicode.hpp"

#include <array>
#include <optional>
#include <utility>

namespace velmorin::Balloon {
namespace {

std::optional<Kind> markerKind(char first) {
    switch (first) {
    case '^':
        return Kind::sticky;
    case '!':
        return Kind::shout;
    case ':':
        return Kind::think;
    default:
        return std::nullopt;
    }
}

// The text up to its first white-space character.
std::string_view firstWord(std::string_view text) {
    const std::u32string scalars = unicode::scalars(text);
    std::size_t offset = 0;
    for (const char32_t scalar : scalars) {
        if (unicode::isWhiteSpace(scalar)) {
            break;
        }
        // The scalars carry no byte positions, so the offset is rebuilt from the encoded length of
        // each one.
        offset += unicode::fromScalar(scalar).size();
    }
    return text.substr(0, offset);
}

std::string_view trimmedOfSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Both lookups below walk this table: a kind without an entry gets an empty word and can't be
// found by name.
constexpr std::array<std::pair<Kind, std::string_view>, 4> kindWords{{
    {Kind::say, "say"},
    {Kind::sticky, "sticky"},
    {Kind::shout, "shout"},
    {Kind::think, "think"},
}};

} // namespace

std::optional<Kind> kindNamed(std::string_view word) {
    for (const auto& [kind, name] : kindWords) {
        if (name == word) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view wordOf(Kind kind) {
    for (const auto& [candidate, name] : kindWords) {
        if (candidate == kind) {
            return name;
        }
    }
    return {};
}

Parsed parse(std::string_view text) {
    const Parsed unchanged{Kind::say, std::string(text)};
    if (text.empty()) {
        return unchanged;
    }
    const std::optional<Kind> kind = markerKind(text.front());
    // ":) hi" stays a plain say, and so does ":)!", as candidate cuts the trailing mark before the
    // lookup; ":hmm" is no emoticon and becomes a thought.
    if (!kind || Emoticons::table().contains(Emoticons::candidate(firstWord(text)).word)) {
        return unchanged;
    }
    const std::string_view rest = trimmedOfSpacesAndTabs(text.substr(1));
    // A marker followed by nothing but spaces and tabs is shown as written, marker included.
    if (rest.empty()) {
        return unchanged;
    }
    return {*kind, std::string(rest)};
}

std::optional<TextStyle> shownStyle(std::string_view text, std::string_view shown,
                                    const std::optional<TextStyle>& style) {
    if (!style || text == shown) {
        return style;
    }
    const std::size_t found = text.find(shown);
    if (found == std::string_view::npos || found == 0) {
        return style;
    }
    // Measured in UTF-16 code units, not bytes: "!  hi" shown as "hi" is found at 3, so spans move
    // by -3.
    return style->moved(-static_cast<int64_t>(unicode::utf16Length(text.substr(0, found))));
}

} // namespace velmorin::Balloon
