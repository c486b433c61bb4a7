// The rule for a name typed into Add a Buddy.
#include "clientkit/buddylist/buddy_name_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorin {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(BuddyNameRule, NamesOfEveryScriptUpToTheLongestWithoutControls) {
    using Verdict = BuddyNameRule::Verdict;
    struct Case {
        std::string typed;
        Verdict verdict;
    };
    const std::vector<Case> cases{
        {"Moss_2", Verdict::addable},
        {" \tMoss \u3000", Verdict::addable},
        {"moss-1.two three", Verdict::addable},
        {"#12345", Verdict::addable},
        {"\u05E9\u05E8\u05D4 \u05DB\u05D4\u05DF", Verdict::addable},            // Hebrew
        {"\u05E9\u05B8\u05C1\u05E8\u05B8\u05D4", Verdict::addable},             // Hebrew with points
        {"\u0633\u0627\u0631\u0629", Verdict::addable},                         // Arabic
        {"\u0645\u062D\u0645\u062F\u200C\u0631\u0636\u0627", Verdict::addable}, // with a non-joiner
        {"\u674E\u5C0F\u9F8D", Verdict::addable},                               // CJK
        {"\uD55C\uAE00", Verdict::addable},                                     // Hangul
        {"Zoe\u0308 e\u0301", Verdict::addable},                                // combining marks
        {"\U0001F469\u200D\U0001F4BB", Verdict::addable},                       // one emoji of three
        // Counted as a reader counts: 32 characters of combining pairs are 64 scalars.
        {repeated("e\u0301", 32), Verdict::addable},
        {std::string(32, 'a'), Verdict::addable},
        {repeated("\u05E9", 32), Verdict::addable},
        {std::string(33, 'a'), Verdict::tooLong},
        {repeated("\u674E", 33), Verdict::tooLong},
        // One character may not hide a megabyte of marks.
        {"a" + repeated("\u0301", 200), Verdict::tooLong},
        {std::string(1'000'000, 'g'), Verdict::tooLong},
        {"", Verdict::empty},
        {" \t ", Verdict::empty},
        {"a\nb", Verdict::notAName},
        {"a\rb", Verdict::notAName},
        {"a\x07"
         "b",
         Verdict::notAName},
        {"a\u0085b", Verdict::notAName},   // a C1 control
        {"a\u2028b", Verdict::notAName},   // a line separator
        {"Ev\u202Eil", Verdict::notAName}, // an override
        {"\u2067name\u2069", Verdict::notAName},
        {"bad\xFF", Verdict::notAName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 40));
        EXPECT_EQ(BuddyNameRule::judge(c.typed), c.verdict);
        EXPECT_EQ(BuddyNameRule::addable(c.typed).has_value(), c.verdict == Verdict::addable);
        // Every name refused says why, an empty one too: Add is grey for it.
        EXPECT_EQ(BuddyNameRule::refusal(c.verdict).has_value(), c.verdict != Verdict::addable);
    }
    EXPECT_EQ(BuddyNameRule::addable(" \t\u05E9\u05E8\u05D4 "), "\u05E9\u05E8\u05D4");
}

} // namespace
} // namespace velmorin
