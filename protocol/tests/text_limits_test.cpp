#include "protocol/records/text_limits.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorin {
namespace {

struct CleanCase {
    const char* name;
    std::string text;
    bool clean;
    bool cleanLine;
};

TEST(TextLimits, CleanAndCleanLine) {
    const CleanCase cases[] = {
        {"empty", "", true, true},
        {"plain", "hello there", true, true},
        {"lineFeedBetweenWords", "one\ntwo", true, false},
        {"lineFeedAlone", "\n", true, false},
        {"carriageReturn", "a\rb", false, false},
        {"crlf", "a\r\nb", false, false},
        {"tab", "a\tb", false, false},
        {"lineTabulation", "\v", false, false},
        {"formFeed", "\f", false, false},
        {"nextLine", "\u0085", false, false},
        {"lineSeparator", "\u2028", false, false},
        {"paragraphSeparator", "\u2029", false, false},
        {"familyZwj", "\U0001F468\u200D\U0001F469\u200D\U0001F467", true, true},
        {"professionZwj", "\U0001F469\u200D\U0001F52C", true, true},
        {"zeroWidthSpace", "a\u200Bb", false, false},
        {"zeroWidthNonJoiner", "a\u200Cb", false, false},
        {"softHyphen", "a\u00ADb", false, false},
        {"byteOrderMark", "\uFEFFa", false, false},
        {"leftToRightMark", "\u200E", false, false},
        {"rightToLeftOverride", "\u202E", false, false},
        {"firstStrongIsolate", "\u2068", false, false},
        {"tagFlag", "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", false, false},
        {"variationSelector", "\u2764\uFE0F", true, true},
        {"keycap", "1\uFE0F\u20E3", true, true},
        {"skinTone", "\U0001F44D\U0001F3FB", true, true},
        {"regionalFlag", "\U0001F1E9\U0001F1EA", true, true},
        {"combiningAccent", "e\u0301", true, true},
        {"privateUse", "\uE000", true, true},
        {"unassigned", "\U000E0080", true, true},
        {"nul", std::string("a\0b", 3), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextLimits::isClean(c.text), c.clean) << c.name;
        EXPECT_EQ(TextLimits::isCleanLine(c.text), c.cleanLine) << c.name;
    }
}

TEST(TextLimits, Constants) {
    static_assert(TextLimits::message == 4000 && TextLimits::awayMessage == 1000);
    static_assert(TextLimits::roomsAtOnce == 10 && TextLimits::roomCapacity == 25);
}

} // namespace
} // namespace velmorin
