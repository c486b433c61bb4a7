#include "protocol/records/text/link_matches.hpp"

#include "protocol/unicode/ascii_folded.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace velmorin::LinkMatches {
namespace {

using Matches = std::vector<std::pair<std::int64_t, std::int64_t>>;

std::unique_ptr<icu::RegexPattern> compiled(const char16_t* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError error{};
    std::unique_ptr<icu::RegexPattern> result(icu::RegexPattern::compile(pattern, error, status));
    if (U_FAILURE(status)) {
        throw std::runtime_error("a link pattern does not compile");
    }
    return result;
}

const icu::RegexPattern& linkPattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = compiled(u"(?i)\\b(?:https?://|www\\.)\\S+");
    return *pattern;
}

Matches engineMatches(std::string_view text) {
    const icu::UnicodeString units =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(linkPattern().matcher(units, status));
    if (U_FAILURE(status)) {
        return {};
    }
    Matches matches;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const std::int64_t from = matcher->start(status);
        const std::int64_t to = matcher->end(status);
        if (U_FAILURE(status) || to <= from) {
            break;
        }
        matches.emplace_back(from, to);
    }
    return matches;
}

// What the pattern's "\w" and "\s" say of each ASCII character, asked of the engine itself.
struct AsciiClasses {
    std::array<bool, 0x80> word{};
    std::array<bool, 0x80> space{};
};

const AsciiClasses& asciiClasses() {
    static const AsciiClasses classes = [] {
        AsciiClasses asked;
        const auto word = compiled(u"\\w");
        const auto space = compiled(u"\\s");
        for (char16_t c = 0; c < 0x80; ++c) {
            const icu::UnicodeString one(c);
            UErrorCode status = U_ZERO_ERROR;
            asked.word[c] = std::unique_ptr<icu::RegexMatcher>(word->matcher(one, status))->matches(status);
            status = U_ZERO_ERROR;
            asked.space[c] = std::unique_ptr<icu::RegexMatcher>(space->matcher(one, status))->matches(status);
        }
        return asked;
    }();
    return classes;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The pattern over ASCII, where no letter folds to another's case but its own and no character is a
// combining mark the word boundary looks past: at a word's start, one of the prefixes in any case,
// then the longest run of at least one character that isn't space. Matches never overlap, each
// search going on from the end of the last.
Matches asciiMatches(std::string_view text) {
    static constexpr std::array<std::string_view, 3> prefixes{"https://", "http://", "www."};
    const AsciiClasses& classes = asciiClasses();
    const auto isWord = [&](char c) { return classes.word[static_cast<unsigned char>(c)]; };
    const auto isSpace = [&](char c) { return classes.space[static_cast<unsigned char>(c)]; };
    Matches matches;
    std::size_t at = 0;
    while (at < text.size()) {
        const char first = asciiLower(text[at]);
        if ((first != 'h' && first != 'w') || (at > 0 && isWord(text[at - 1]))) {
            ++at;
            continue;
        }
        const auto prefix = std::find_if(prefixes.begin(), prefixes.end(), [&](std::string_view p) {
            return unicode::startsWithAsciiFolded(text.substr(at), p);
        });
        const std::size_t rest = prefix == prefixes.end() ? text.size() : at + prefix->size();
        if (rest >= text.size() || isSpace(text[rest])) {
            ++at;
            continue;
        }
        std::size_t end = rest;
        while (end < text.size() && !isSpace(text[end])) {
            ++end;
        }
        matches.emplace_back(static_cast<std::int64_t>(at), static_cast<std::int64_t>(end));
        at = end;
    }
    return matches;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

Matches of(std::string_view text) {
    // Every link holds "://" or the dot of "www.", which no case folding makes of other letters: a
    // text with neither holds no link, and isn't read.
    if (text.find("://") == std::string_view::npos && text.find('.') == std::string_view::npos) {
        return {};
    }
    return isAscii(text) ? asciiMatches(text) : engineMatches(text);
}

} // namespace velmorin::LinkMatches
