/*
 * Checks how a message's text and style become a list of runs, each a stretch of text with one
 * look. Markup, style spans, rainbow colours, links and emoticons all cut the same text, and the
 * cases combine them to show that the cuts agree on positions and that each run gets the right
 * attributes. Other cases cover the options of the viewer: hiding styles, a base size, a colour
 * override and the background. Expected rainbow and adjusted colours are computed with
 * ReadableColor instead of being written out.
 */
#include "clientkit/text/styled_text.hpp"

#include "clientkit/tests/text/printers.hpp"
#include "protocol/records/text/readable_color.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using StyledText::Run;
using Runs = std::vector<Run>;
using Span = TextStyle::Span;

// The surface the rainbow hues are expected to suit when the options name no background.
constexpr std::string_view white = "#ffffff";

// The expected hue of the character with this number, counted from 0. Computing it here means the
// tests pin the counting and the choice of surface, not the colour values themselves.
std::string rainbow(int64_t index, std::string_view surface = white) {
    return ReadableColor::rainbow(index, surface);
}

// The texts of the runs, for cases where only the cuts matter.
std::vector<std::string> textsOf(const Runs& runs) {
    std::vector<std::string> texts;
    for (const Run& run : runs) {
        texts.push_back(run.text);
    }
    return texts;
}

TEST(StyledTextAttributed, HiddenStyleKeepsMarkupOnly) {
    const TextStyle loud{.font = "comic",
                         .size = "huge",
                         .color = "#ff0000",
                         .spans = std::vector{Span{.from = 0, .to = 3, .back = "#00ff00"}}};
    // The font, size, colour and span all vanish, but the markers in the text still give bold and
    // strike.
    EXPECT_EQ(StyledText::attributed("*hi* ~x~", loud, {.showStyle = false}),
              (Runs{{.text = "hi", .bold = true}, {.text = " "}, {.text = "x", .strike = true}}));
    // Empty text gives no runs at all, not one empty run that carries the style.
    EXPECT_EQ(StyledText::attributed("", loud, {}), Runs{});
}

TEST(StyledTextAttributed, OnlyTheStylesFontWordPicksTheFontAndSizesScaleTheBase) {
    struct Case {
        std::optional<TextStyle> style;
        std::optional<std::string> font;
        double pointSize;
    };
    // 13 is the size when the options give none, so "large" gives 15.6 and "small" 11.05. "sans"
    // leaves the font unset, as an absent style does, and "Comic" isn't recognised because the
    // word is matched with its letter case.
    const Case cases[] = {
        {TextStyle{.font = "comic"}, "comic", 13},
        {TextStyle{.font = "script", .size = "large"}, "script", 13 * 1.2},
        {TextStyle{.font = "sans", .size = "small"}, std::nullopt, 13 * 0.85},
        {TextStyle{.font = "Comic"}, std::nullopt, 13},
        {std::nullopt, std::nullopt, 13},
    };
    for (const Case& c : cases) {
        const Runs runs = StyledText::attributed("hi", c.style, {});
        // An assertion that stops the test, since the lines below index the first run.
        ASSERT_EQ(runs.size(), 1U);
        EXPECT_EQ(runs[0].font, c.font);
        EXPECT_DOUBLE_EQ(runs[0].pointSize, c.pointSize);
    }
    // The span changes only the size of "b", to 12 * 1.8 = 21.6; the message's font carries on
    // into it.
    const Runs spanned = StyledText::attributed(
        "ab", TextStyle{.font = "mono", .spans = std::vector{Span{.from = 1, .to = 2, .size = "huge"}}},
        {.size = 12});
    ASSERT_EQ(spanned.size(), 2U);
    EXPECT_EQ(spanned[1].font, "mono");
    EXPECT_DOUBLE_EQ(spanned[1].pointSize, 12 * 1.8);
}

TEST(StyledTextAttributed, RainbowCountsCharactersAcrossPiecesAndSkipsWhiteSpace) {
    const TextStyle colourful{.color = "rainbow"};
    // The space takes neither a colour nor a number, so "c" gets hue 2 and not 3. Every coloured
    // character becomes its own run because its neighbour's hue differs.
    EXPECT_EQ(StyledText::attributed("ab c", colourful, {}), (Runs{{.text = "a", .color = rainbow(0)},
                                                                   {.text = "b", .color = rainbow(1)},
                                                                   {.text = " "},
                                                                   {.text = "c", .color = rainbow(2)}}));
    // Bold splits the pieces; the hues carry on. A skin-toned thumb is one character.
    EXPECT_EQ(StyledText::attributed("*a*\U0001F44D\U0001F3FD", colourful, {}),
              (Runs{{.text = "a", .bold = true, .color = rainbow(0)},
                    {.text = "\U0001F44D\U0001F3FD", .color = rainbow(1)}}));
    // On a highlight the hues are made for the highlight.
    const TextStyle lit{.color = "rainbow",
                        .spans = std::vector{Span{.from = 0, .to = 1, .back = "#000000"}}};
    // "a" stands on a highlight, so it keeps its rainbow hue, made for black. "b" has no highlight
    // and takes the override instead.
    EXPECT_EQ(StyledText::attributed("ab", lit, {.colorOverride = "#8c33b3"}),
              (Runs{{.text = "a", .color = rainbow(0, "#000000"), .highlight = "#000000"},
                    {.text = "b", .color = "#8c33b3"}}));
    // Dark log: the default hues are the dark ones.
    EXPECT_EQ(StyledText::attributed("a", colourful, {.background = "#1e1e1e"}),
              (Runs{{.text = "a", .color = rainbow(0, "#1e1e1e")}}));
}

TEST(StyledTextAttributed, AnOverrideColoursAllButHighlightedText) {
    const TextStyle style{.color = "#00aa00",
                          .spans = std::vector{Span{.from = 0, .to = 2, .back = "#ffff00"}}};
    // The span covers units 0 to 2, "hi". That part keeps the sender's green, adjusted to be
    // readable on yellow, because the override is not chosen with the highlight in mind.
    EXPECT_EQ(
        StyledText::attributed("hi there", style, {.colorOverride = "#8c33b3"}),
        (Runs{
            {.text = "hi", .color = ReadableColor::adjust("#00aa00", "#ffff00", 3.5), .highlight = "#ffff00"},
            {.text = " there", .color = "#8c33b3"}}));
    // A colour text that is no colour is not applied.
    EXPECT_EQ(StyledText::attributed("x", std::nullopt, {.colorOverride = "purple"}), (Runs{{.text = "x"}}));
}

TEST(StyledTextAttributed, LinksAreUnderlinedCarryWhatTheyOpenAndKeepTheirEmoticons) {
    EXPECT_EQ(StyledText::attributed("see www.a.org :-)", std::nullopt, {}),
              (Runs{{.text = "see "},
                    {.text = "www.a.org", .underline = true, .link = "https://www.a.org"},
                    {.text = " \U0001F642"}}));
    // The ":-)" inside the address stays as typed in both the shown text and the link; the one
    // after the space becomes an emoji.
    EXPECT_EQ(StyledText::attributed("https://a.org/?q=:-)x :-)", std::nullopt, {}),
              (Runs{{.text = "https://a.org/?q=:-)x", .underline = true, .link = "https://a.org/?q=:-)x"},
                    {.text = " \U0001F642"}}));
    EXPECT_EQ(StyledText::attributed("www.a.org :-)", std::nullopt, {.emoticons = false, .links = false}),
              (Runs{{.text = "www.a.org :-)"}}));
}

TEST(StyledTextAttributed, ALinkOverSeveralPiecesGivesEachPieceTheSameLink) {
    const TextStyle style{.spans = std::vector{Span{.from = 14, .to = 15, .color = "#0000ff"}}};
    const Runs runs = StyledText::attributed("https://a.org/x.", style, {});
    ASSERT_EQ(textsOf(runs), (std::vector<std::string>{"https://a.org/", "x", "."}));
    EXPECT_EQ(runs[0].link, "https://a.org/x");
    EXPECT_EQ(runs[1].link, "https://a.org/x");
    EXPECT_EQ(runs[1].color, "#0000ff");
    EXPECT_EQ(runs[2].link, std::nullopt);
    EXPECT_FALSE(runs[2].underline);
}

TEST(StyledTextAttributed, CutsStayOnCharactersBehindSurrogatePairsAndRemovedMarkers) {
    // Two emoji (four UTF-16 units) in red, then a link after bold text whose markers are gone.
    const TextStyle style{.spans = std::vector{Span{.from = 0, .to = 4, .color = "#ff0000"}}};
    // The link starts at unit 9 of the shown text: four for the emoji, then a space, "see" and
    // another space. Counting the two removed markers would give 11, and counting UTF-8 bytes 13,
    // and either would cut in the wrong place.
    const Runs runs = StyledText::attributed("\U0001F600\U0001F600 *see* www.a.org!", style, {});
    EXPECT_EQ(textsOf(runs),
              (std::vector<std::string>{"\U0001F600\U0001F600", " ", "see", " ", "www.a.org", "!"}));
    EXPECT_EQ(runs[4].link, "https://www.a.org");
    // CR LF is one character of two units in ASCII text too.
    EXPECT_EQ(StyledText::attributed("a\r\nwww.a.org b", std::nullopt, {}),
              (Runs{{.text = "a\r\n"},
                    {.text = "www.a.org", .underline = true, .link = "https://www.a.org"},
                    {.text = " b"}}));
}

TEST(StyledTextForeground, BlackUnlessTheBackgroundIsDark) {
    // Upper-case hex is read too, and a text that is no colour falls back to black.
    EXPECT_EQ(StyledText::foreground("#1e1e1e"), "#ffffff");
    EXPECT_EQ(StyledText::foreground("#ffffff"), "#000000");
    EXPECT_EQ(StyledText::foreground("#FFFF00"), "#000000");
    EXPECT_EQ(StyledText::foreground("dark"), "#000000");
}

} // namespace
} // namespace velmorin
