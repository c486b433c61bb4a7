/*
 * Checks how a "/me" line becomes an action: first which texts count and what is left of them,
 * then how the style's spans move once the prefix is cut off.
 */
#include "clientkit/tests/text/printers.hpp"
#include "clientkit/text/emote.hpp"
#include "clientkit/text/styled_text.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// The prefix is case-sensitive and ends in one plain space; further spaces belong to the action.
TEST(EmoteAction, ExactPrefixAndFiveCharacters) {
    struct Case {
        std::string text;
        std::optional<std::string> action;
    };
    const Case cases[] = {
        {"/me waves", "waves"},
        {"/me  waves ", " waves "},
        {"/me x", "x"},
        {"/me ", std::nullopt},
        {"/me", std::nullopt},
        {"/ME waves", std::nullopt},
        {"/me\twaves", std::nullopt},
        {"so /me waves", std::nullopt},
        // A space with a combining mark is one character: four in all.
        {"/me \u0301", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Emote::action(c.text), c.action) << c.text;
    }
}

// The prefix is four long, so each span moves back by four and stops at zero: 2 to 6 becomes 0 to
// 2, "wa", and 10 to 12 becomes 6 to 8, "hi".
TEST(EmoteActionStyle, SpansFollowTheActionAndOneThatBeganInThePrefixStartsAtItsFront) {
    const std::string text = "/me waves hi";
    const std::string action = *Emote::action(text);
    // "/me waves": the span over "e wa" starts inside the prefix; "hi" is coloured too.
    const TextStyle style{.spans = std::vector{TextStyle::Span{.from = 2, .to = 6, .color = "#0000ff"},
                                               TextStyle::Span{.from = 10, .to = 12, .back = "#ffff00"}}};
    const std::vector<StyledText::Run> runs = StyledText::attributed(action, Emote::actionStyle(style), {});
    ASSERT_EQ(runs.size(), 3U);
    EXPECT_EQ(runs[0].text, "wa");
    EXPECT_EQ(runs[0].color, "#0000ff");
    EXPECT_EQ(runs[1].text, "ves ");
    EXPECT_EQ(runs[1].color, std::nullopt);
    EXPECT_EQ(runs[2].text, "hi");
    EXPECT_EQ(runs[2].highlight, "#ffff00");
    // The span sets only a background, yet the highlighted run gets black text.
    EXPECT_EQ(runs[2].color, "#000000");
    EXPECT_EQ(Emote::actionStyle(std::nullopt), std::nullopt);
}

} // namespace
} // namespace velmorin
