/*
 * Checks LinkMatches::of against ICU's regular expression engine, which `engine` runs over the
 * same text. Both give start and end pairs, end exclusive, counted in UTF-16 units, and whole
 * lists are compared. Fixed edge cases come first, then 20,000 seeded random lines; text beyond
 * ASCII is held to positions worked out by hand.
 */
#include "protocol/records/text/link_matches.hpp"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>
#include <string>

namespace velmorin {
namespace {

using Matches = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The pattern run by the engine on the whole text, as the reader did before it read ASCII itself.
Matches engine(const std::string& text) {
    // ICU calls do nothing once the status holds a failure, so the one check after the loop covers
    // them all.
    UErrorCode status = U_ZERO_ERROR;
    UParseError error{};
    const std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(u"(?i)\\b(?:https?://|www\\.)\\S+", error, status));
    // The matcher refers to this string without copying it, so it must be a named local that
    // outlives the matcher.
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(units, status));
    Matches matches;
    while (matcher->find(status)) {
        matches.emplace_back(matcher->start(status), matcher->end(status));
    }
    EXPECT_TRUE(U_SUCCESS(status));
    return matches;
}

TEST(LinkMatches, AsciiIsReadAsTheEngineReadsIt) {
    // Word edges, letter case, prefixes with nothing after them, every kind of ASCII space and
    // control, and links that follow one another.
    const std::string tricky[] = {
        "www.a",
        "WWW.A",
        "wWw.a b",
        "www.",
        "www. a",
        "wwww.a",
        "xwww.a",
        "_www.a",
        "1www.a",
        ".www.a",
        "-www.a",
        "http://",
        "https://",
        "https:// a",
        "httpS://a",
        "HTTP://A",
        "hhttp://a",
        "ahttp://a",
        "http:/a",
        "http:a",
        "https//a",
        "http://a\tb",
        "http://a\vb",
        "http://a\fb",
        "http://a\rb",
        "http://a\nb",
        "http://a\x1c"
        "b",
        "http://a\x1f"
        "b",
        "http://a\x7f"
        "b",
        "http://a\x01"
        "b",
        "http://a\x85",
        "www.awww.b www.c",
        "(www.a) [http://b]",
        "www.a,www.b",
        "http://a http://b",
        "*www.a*",
        "_http://a_",
    };
    for (const std::string& text : tricky) {
        EXPECT_EQ(LinkMatches::of(text), engine(text)) << text;
    }
    const std::string alphabet = "hHtTpPsSwW:/._a1 \t\v\f\r\n\x1c\x7f-*(";
    // The fixed seed brings a failing line back on the next run.
    std::mt19937 random(94);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int line = 0; line < 20000; ++line) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += alphabet[pick(random)];
        }
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(LinkMatches::of(text), engine(text)) << text;
    }
}

TEST(LinkMatches, OtherTextCountsCodeUnits) {
    EXPECT_EQ(LinkMatches::of("\xF0\x9F\x98\x80 www.a \xC3\xA9 http://b"), (Matches{{3, 8}, {11, 19}}));
    // é is a letter, so there is no word boundary before the first w.
    EXPECT_EQ(LinkMatches::of("\xC3\xA9www.a"), Matches{});
}

} // namespace
} // namespace velmorin
