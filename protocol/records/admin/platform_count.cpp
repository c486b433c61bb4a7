/*
 * Turns what a client says of itself and of its system into short labels, so that many spellings
 * fall under few counts. Both labels start from text trimmed of outer white space and treat a
 * missing value like an empty one. A client label loses its build number and is then filtered byte
 * by byte, while a platform label is looked up by its first word in the families table and may
 * gain a version from the second.
 */
#include "protocol/records/admin/platform_count.hpp"

#include "protocol/records/admin/trimmed_text.hpp"
#include "protocol/unicode/unicode.hpp"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace velmorin {
namespace {

constexpr std::size_t clientLabelLength = 32;
constexpr std::size_t longestVersionRun = 3;
constexpr std::string_view unknown = "unknown";
constexpr std::string_view other = "other";

// A parenthesised build number at the very end, with the white space before it.
std::string withoutBuildNumber(const std::string& text) {
    // Compiled on the first call and shared by later ones. If the initializer throws, the static
    // stays unset and the next call tries again.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError error{};
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(u"\\s*\\(\\d+\\)$", error, status));
        if (U_FAILURE(status)) {
            throw std::runtime_error("the build-number pattern does not compile");
        }
        return compiled;
    }();
    // The matcher refers to this string instead of copying it, so it has to outlive the
    // replacement below.
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(units, status));
    if (U_FAILURE(status)) {
        return text;
    }
    // The pattern is tied to the end, so only the last group goes: "Chat 1.2 (3) (45)" becomes
    // "Chat 1.2 (3)".
    const icu::UnicodeString replaced = matcher->replaceAll(icu::UnicodeString(), status);
    if (U_FAILURE(status)) {
        return text;
    }
    std::string out;
    replaced.toUTF8String(out);
    return out;
}

bool keptInClientLabel(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '.' || c == '-' || c == '_';
}

std::string trimmedSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The views point into the caller's text, which must outlive them. Runs of spaces give no empty
// words, and only the space splits, so a tab stays inside its word.
std::vector<std::string_view> spaceSeparatedWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

// Characters whose first scalar Unicode gives a numeric type: digits of any script, numerals, fractions.
bool isNumeric(std::string_view character) {
    const std::u32string scalars = unicode::scalars(character);
    return !scalars.empty() &&
           u_getIntPropertyValue(static_cast<UChar32>(scalars.front()), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The run of numeric characters at the start of a word, when it is short enough to be a major version.
std::optional<std::string_view> majorVersion(std::string_view word) {
    const std::vector<std::size_t> boundaries = unicode::graphemeBoundaries(word);
    std::size_t characters = 0;
    // Character i lies between boundaries i and i + 1, so the loop stops when no further boundary
    // closes a character.
    while (
        characters + 1 < boundaries.size() &&
        isNumeric(word.substr(boundaries[characters], boundaries[characters + 1] - boundaries[characters]))) {
        ++characters;
    }
    // "10.15" gives "10" and "11" gives "11", but "2022" is four characters long and "XP" starts
    // with none, so both give nothing.
    if (characters == 0 || characters > longestVersionRun) {
        return std::nullopt;
    }
    return word.substr(0, boundaries[characters]);
}

} // namespace

std::string PlatformCount::clientLabel(std::optional<std::string_view> description) {
    // Trimming has to come first: white space after the closing bracket would keep the build
    // number from matching.
    const std::string text = withoutBuildNumber(trimmedWhiteSpace(description.value_or(std::string_view())));
    std::string kept;
    for (const char c : text) {
        // Bytes of characters outside ASCII are never kept: they all have the high bit set.
        if (keptInClientLabel(c) && kept.size() < clientLabelLength) {
            kept.push_back(c);
        }
    }
    // Filtering can leave spaces at the ends, as when a leading non-ASCII word is dropped, so the
    // label is trimmed again and may be empty only now.
    std::string label = trimmedSpaces(kept);
    return label.empty() ? std::string(unknown) : label;
}

std::string PlatformCount::platformLabel(std::optional<std::string_view> name) {
    const std::string text = trimmedWhiteSpace(name.value_or(std::string_view()));
    if (text.empty()) {
        return std::string(unknown);
    }
    const std::vector<std::string_view> words = spaceSeparatedWords(text);
    for (const std::string_view family : families) {
        // Text that is trimmed and not empty holds at least one word, so front() has something to
        // read.
        if (!unicode::caseInsensitiveEqual(words.front(), family)) {
            continue;
        }
        // The label takes the table's spelling, so "WINDOWS 11 Pro" becomes "Windows 11". Only the
        // second word is tried as a version: "Windows NT 10" stays "Windows".
        std::string label(family);
        if (words.size() > 1) {
            if (const auto version = majorVersion(words[1])) {
                label.append(" ").append(*version);
            }
        }
        return label;
    }
    return std::string(other);
}

} // namespace velmorin
