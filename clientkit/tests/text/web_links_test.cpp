/*
 * Follows a link from raw text to what it opens, in three stages. The detector finds candidates
 * that begin with a web prefix and run to white space, trimming takes off trailing punctuation and
 * unmatched closing parentheses, and the last stage keeps only what reads as an address and gives
 * its range and target. Each stage has a table of its own, so a failure shows which one went
 * wrong.
 */
#include "clientkit/tests/text/printers.hpp"
#include "clientkit/text/link_detector.hpp"
#include "clientkit/text/web_links.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using StyledText::WebLink;
using Links = std::vector<WebLink>;

TEST(LinkDetector, StartsAfterNoLetterOrDigitAndRunsToWhiteSpace) {
    using Found = std::vector<LinkDetector::Candidate>;
    struct Case {
        std::string text;
        Found found;
    };
    // The end is exclusive and nothing is trimmed yet: in the first case the candidate starts at 4
    // and ends at 19, with the comma included. The prefix matches in either letter case. A letter
    // with a combining accent still counts as a letter, so it blocks a start, while "_" doesn't.
    const Case cases[] = {
        {"see HTTP://a.org/x, ok", {{4, 19}}},
        {"(www.a.org)", {{1, 11}}},
        {"xhttps://a.org 1www.a.org \u00E9www.a.org \u00E9\u0301www.a.org", {}},
        {"_www.a.org", {{1, 10}}},
        // One candidate swallows what would start another.
        {"https://a.org/www.b.org http://c.org", {{0, 23}, {24, 36}}},
        // Any white space ends it; U+3000 is three bytes.
        {"https://a.org\u3000b", {{0, 13}}},
        {"www", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkDetector::candidates(c.text), c.found) << c.text;
    }
}

TEST(WebLinksTrimmed, TrailingPunctuationAndUnmatchedParentheses) {
    struct Case {
        std::string link;
        std::string kept;
    };
    // Trimming works inwards from the end. In "a.org/x.)" the unmatched parenthesis goes first,
    // which bares the full stop, and that goes too. "(a.org/x))" loses only the one parenthesis
    // without a partner. Square and curly brackets and the curly quote stay.
    const Case cases[] = {
        {"a.org/x.,!?;:'\"*_~", "a.org/x"},
        {"a.org/Foo_(bar)", "a.org/Foo_(bar)"},
        {"a.org/x)", "a.org/x"},
        {"(a.org/x))", "(a.org/x)"},
        {"a.org/x.)", "a.org/x"},
        {"a.org/x]", "a.org/x]"},
        {"a.org/x}", "a.org/x}"},
        {"a.org/x\u201D", "a.org/x\u201D"},
        {"...", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StyledText::trimmed(c.link), c.kept) << c.link;
    }
}

TEST(WebLinks, WhatIsLinkedAndWhatItOpens) {
    struct Case {
        std::string text;
        Links links;
    };
    const Case cases[] = {
        {"see www.example.com now", {{4, 19, "https://www.example.com"}}},
        {"HTTPS://A.org/X", {{0, 15, "HTTPS://A.org/X"}}},
        {"go to https://a.org/x.", {{6, 21, "https://a.org/x"}}},
        {"\"https://a.org/x\",\"", {{1, 16, "https://a.org/x"}}},
        {"https://a.org/x\u201D", {{0, 16, "https://a.org/x\u201D"}}},
        {"(see https://a.org/wiki/X_(y))", {{5, 29, "https://a.org/wiki/X_(y)"}}},
        {"http://a.org http://b.org", {{0, 12, "http://a.org"}, {13, 25, "http://b.org"}}},
        // Positions count UTF-16 code units: the emoji takes two.
        {"\U0001F600https://a.org", {{2, 15, "https://a.org"}}},
        {"\u00E9t\u00E9 www.a.org", {{4, 13, "https://www.a.org"}}},
        // Bare hosts, other schemes, bare prefixes and what is no address are not links.
        {"example.com mailto:a@b.org ftp://a.org file:///etc", {}},
        {"https:// http://. www.", {}},
        {"http://a.org:port/ https://[zz/", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StyledText::webLinks(c.text), c.links) << c.text;
    }
}

} // namespace
} // namespace velmorin
