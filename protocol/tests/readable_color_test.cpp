/*
 * Checks the color helpers that keep text readable on a background, from parsing and writing hex
 * through luminance and contrast up to the functions that choose a color. The later tests build on
 * the earlier ones: adjust, text and rainbow are compared by their hex output, which rests on the
 * parsing, rounding and contrast checked first. Input that does not parse is handed back or given
 * a fallback instead of raising an error.
 */
#include "protocol/records/text/readable_color.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace velmorin {
namespace {

using C = ReadableColor::Components;

// Contrast is (lighter + 0.05) / (darker + 0.05), so white against black gives 1.05 / 0.05 = 21,
// the highest there is, and a color against itself gives 1. The order of the arguments does not
// matter.
TEST(ReadableColor, LuminanceAndContrastOfTheExtremes) {
    EXPECT_DOUBLE_EQ(ReadableColor::luminance({1, 1, 1}), 1.0);
    EXPECT_DOUBLE_EQ(ReadableColor::luminance({0, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(ReadableColor::contrast({0, 0, 0}, {1, 1, 1}), 21.0);
    EXPECT_DOUBLE_EQ(ReadableColor::contrast({1, 1, 1}, {0, 0, 0}), 21.0);
    EXPECT_DOUBLE_EQ(ReadableColor::contrast({0.3, 0.6, 0.9}, {0.3, 0.6, 0.9}), 1.0);
}

TEST(ReadableColor, ComponentsReadOnlyHashAndSixDigits) {
    const auto yellow = ReadableColor::components("#ffff00");
    ASSERT_TRUE(yellow);
    EXPECT_EQ(yellow->r, 1.0);
    EXPECT_EQ(yellow->g, 1.0);
    EXPECT_EQ(yellow->b, 0.0);
    const auto upper = ReadableColor::components("#8040FF");
    ASSERT_TRUE(upper);
    EXPECT_EQ(ReadableColor::hex(*upper), "#8040ff");

    // The signs matter here: common number parsers accept "+f" or "-1", so every one of the six
    // characters has to be checked as a hex digit.
    for (const char* bad :
         {"#ffff0", "#ff ff00", "#ffff000", "ffff00", "#+fff00", "#-1ff00", "#ffff0g", "", "#"}) {
        EXPECT_FALSE(ReadableColor::components(bad)) << bad;
    }
}

TEST(ReadableColor, HexRoundsHalvesUpAndClamps) {
    // 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex, and 0.25 * 255 = 63.75 rounds to 64,
    // which is 40.
    EXPECT_EQ(ReadableColor::hex({0.5, 0.25, 1}), "#8040ff");
    EXPECT_EQ(ReadableColor::hex({1.2, -0.1, 0}), "#ff0000");
}

// The hue is a fraction of the circle, not degrees. For 0.85 and 0.42 the strongest channel is
// 0.42 + 0.42 * 0.85 = 0.777, or c6, and the weakest is 0.42 - 0.357 = 0.063, or 10.
TEST(ReadableColor, Hsl) {
    EXPECT_EQ(ReadableColor::hsl(0, 0.85, 0.42), "#c61010");
    EXPECT_EQ(ReadableColor::hsl(1.0 / 3.0, 0.85, 0.42), "#10c610");
    EXPECT_EQ(ReadableColor::hsl(0.5, 1, 0.5), "#00ffff");
}

TEST(ReadableColor, AdjustAndText) {
    struct Case {
        const char* operation;
        const char* color;
        const char* background;
        double minimum;
        const char* expected;
    };
    // Here t is the share of the way from the color to black or white. From #333333, 0.2 + 0.25 *
    // 0.8 = 0.4, which is 66 in hex. A minimum of 22 is beyond the highest possible contrast of
    // 21, so the search ends at the target. A color or background that does not parse, the short
    // "#00f" included, leaves the color as written.
    const Case cases[] = {
        {"adjust", "#000000", "#000000", 3.5, "#666666"}, // toward white, t = 0.40
        {"adjust", "#333333", "#000000", 3.5, "#666666"}, // t = 0.25
        {"adjust", "#ffff00", "#ffffff", 3.5, "#8c8c00"}, // toward black, t = 0.45
        {"adjust", "#FF0000", "#ffffff", 3.5, "#FF0000"}, // already readable: returned as written
        {"adjust", "#777777", "#000000", 22, "#ffffff"},  // unreachable: the target itself
        {"adjust", "#777777", "#ffffff", 22, "#000000"},  {"adjust", "rainbow", "#ffffff", 3.5, "rainbow"},
        {"adjust", "#ffff00", "white", 3.5, "#ffff00"},   {"text", "#ffffff", "#ffff00", 3.5, "#000000"},
        {"text", "#000000", "#0000ff", 3.5, "#ffffff"},   {"text", "#ffffff", "#0000ff", 3.5, "#ffffff"},
        {"text", "#FFFFFF", "#0000FF", 3.5, "#FFFFFF"},   {"text", "rainbow", "#0000ff", 3.5, "rainbow"},
        {"text", "#ffffff", "#00f", 3.5, "#ffffff"},
    };
    for (const Case& c : cases) {
        const std::string op = c.operation;
        // Both functions keep a color that already meets the minimum. Otherwise adjust shifts it
        // step by step and keeps some of its hue, while text swaps it for plain black or white.
        const std::string result = op == "adjust" ? ReadableColor::adjust(c.color, c.background, c.minimum)
                                                  : ReadableColor::text(c.color, c.background, c.minimum);
        EXPECT_EQ(result, c.expected) << op << " " << c.color << " on " << c.background;
    }
    // A contrast of about 4.0 that needs no change.
    EXPECT_NEAR(ReadableColor::contrast(*ReadableColor::components("#ff0000"), {1, 1, 1}), 4.0, 0.01);
}

// Each color is set on itself, a contrast of 1, so it cannot be kept and the choice between black
// and white has to be made.
TEST(ReadableColor, TextPicksTheStrongerOfBlackAndWhite) {
    // Black and white contrast equally with a grey that lies between #757575 and #767676.
    EXPECT_EQ(ReadableColor::text("#757575", "#757575", 3.5), "#ffffff");
    EXPECT_EQ(ReadableColor::text("#767676", "#767676", 3.5), "#000000");
}

// The index picks one of twelve evenly spaced hues, which is then adjusted to the background.
// Index 2 on white starts as hsl(2/12, 0.85, 0.42) = #c6c610 and is darkened by 30 percent to
// #8b8b0b; index 0 is readable already and stays #c61010.
TEST(ReadableColor, RainbowTables) {
    const std::array<const char*, 12> onWhite{"#c61010", "#c66b10", "#8b8b0b", "#50950c",
                                              "#0d9e0d", "#0c9550", "#0c9595", "#106bc6",
                                              "#1010c6", "#6b10c6", "#c610c6", "#c6106b"};
    const std::array<const char*, 12> onBlack{"#f04c4c", "#f09e4c", "#f0f04c", "#9ef04c",
                                              "#4cf04c", "#4cf09e", "#4cf0f0", "#4c9ef0",
                                              "#4c4cf0", "#9e4cf0", "#f04cf0", "#f04c9e"};
    for (int64_t i = 0; i < 12; ++i) {
        EXPECT_EQ(ReadableColor::rainbow(i, "#ffffff"), onWhite[i]) << i;
        EXPECT_EQ(ReadableColor::rainbow(i, "#000000"), onBlack[i]) << i;
    }
    EXPECT_EQ(ReadableColor::rainbow(12, "#ffffff"), onWhite[0]);
    // A background that does not read counts as light.
    EXPECT_EQ(ReadableColor::rainbow(3, "dark"), ReadableColor::hsl(3.0 / 12.0, 0.85, 0.42));
    // In C++ -1 % 12 is -1, so a negative index has to be brought back into 0 to 11 before it
    // picks a hue.
    EXPECT_EQ(ReadableColor::rainbow(-1, "#ffffff"), onWhite[11]);
}

TEST(ReadableColor, RainbowCount) {
    EXPECT_TRUE(ReadableColor::rainbow(ReadableColor::Count{0}, "#ffffff").empty());
    EXPECT_TRUE(ReadableColor::rainbow(ReadableColor::Count{-3}, "#ffffff").empty());
    // Thirteen colors are one more than the circle has, so the last one, index 12, wraps round to
    // the first.
    const auto colors = ReadableColor::rainbow(ReadableColor::Count{13}, "#000000");
    ASSERT_EQ(colors.size(), 13u);
    EXPECT_EQ(colors.back(), colors.front());
    EXPECT_EQ(colors[4], "#4cf04c");
}

} // namespace
} // namespace velmorin
