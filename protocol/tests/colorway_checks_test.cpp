/*
 * Checks the rules a colorway must pass and the colour arithmetic behind them. problem gives the
 * sentence for the first fault it meets, or nothing: the id comes first, then the name, then the
 * palettes, where contrast measures readability and shown writes the ratio. derived builds a whole
 * colorway from an accent and a highlight with mix and readableStrip. It does not reject bad input
 * but passes it on, so problem has to be asked afterwards.
 */
#include "protocol/records/appearance/colorway.hpp"
#include "protocol/records/coding/json_coding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorin {
namespace {

TEST(ColorwayContrast, IsSymmetricAndOneWithoutAColourValue) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so white on black
    // gives 1.05 / 0.05 = 21, the highest possible.
    EXPECT_DOUBLE_EQ(Colorway::contrast("#000000", "#ffffff"), 21.0);
    EXPECT_DOUBLE_EQ(Colorway::contrast("#FFFFFF", "#000000"), 21.0);
    EXPECT_DOUBLE_EQ(Colorway::contrast("#4477aa", "#4477aa"), 1.0);
    EXPECT_DOUBLE_EQ(Colorway::contrast("#ffffff", "white"), 1.0);
    // A colour value that is not well-formed still counts: "#-00001" reads as white.
    EXPECT_DOUBLE_EQ(Colorway::contrast("#-00001", "#000000"), 21.0);
    EXPECT_NEAR(Colorway::contrast("#ffffff", "#a69b00"), 2.87, 0.005);
}

TEST(ColorwayContrast, ShownCutsDownToOneDecimal) {
    // Cutting instead of rounding keeps a failing ratio from looking like a passing one: 4.47
    // shows as 4.4, not as the 4.5 that text needs. A zero decimal is left off, so 3.04 becomes
    // "3".
    const std::pair<double, const char*> cases[] = {
        {4.47, "4.4"}, {2.999, "2.9"}, {3.04, "3"},   {21.0, "21"},
        {4.5, "4.5"},  {1.0, "1"},     {2.96, "2.9"}, {2.9, "2.9"},
    };
    for (const auto& [ratio, text] : cases) {
        EXPECT_EQ(Colorway::shown(ratio), text) << ratio;
    }
}

// A colorway without a fault, so a test that spoils one field knows where the reported problem
// comes from.
Colorway acceptable() {
    return Colorway::derived("Sea", "#0a7d6e", "#f0a020");
}

TEST(ColorwayProblem, IdentifierComesFirst) {
    const std::string idSentence = "A colorway's id is letters, digits, and dashes.";
    // Upper-case letters, underscores and accented letters are refused, and so are 33 characters,
    // one over the limit. The name is emptied as well, which shows that the id is reported first.
    for (const std::string& id : std::vector<std::string>{"Custom", "my_way", std::string(33, 'a'),
                                                          std::string(), std::string("caf\xC3\xA9")}) {
        Colorway colorway = acceptable();
        colorway.id = id;
        colorway.name = "";
        EXPECT_EQ(Colorway::problem(colorway), idSentence) << id;
    }
    // A built-in's id such as "ocean" passes, so this check does not look for ids already in use.
    for (const std::string& id : std::vector<std::string>{"custom", "-", std::string(32, 'z'),
                                                          std::string("ocean"), std::string("a--9-")}) {
        Colorway colorway = acceptable();
        colorway.id = id;
        EXPECT_EQ(Colorway::problem(colorway), std::nullopt) << id;
    }
}

TEST(ColorwayProblem, NameIsTrimmedThenOneToFortyCleanCharacters) {
    const std::string nameSentence = "A colorway's name is 1 to 40 characters.";
    // Length is counted after trimming: 41 letters fail with or without the spaces around them. A
    // trailing line break stays in the text and is then refused as a character.
    const std::pair<std::string, bool> cases[] = {
        {"  Sea \t", true},
        {"\xE2\x80\x83Sea\xC2\xA0", true}, // em space and no-break space are space separators
        {std::string(40, 'x'), true},
        {" " + std::string(41, 'x') + " ", false},
        {"Sea\nside", false},
        {"Sea\n", false},               // line breaks are not trimmed
        {"Sea\xE2\x80\x8Bside", false}, // a format character
        {"   ", false},
        {"", false},
    };
    for (const auto& [name, accepted] : cases) {
        Colorway colorway = acceptable();
        colorway.name = name;
        EXPECT_EQ(Colorway::problem(colorway), accepted ? std::nullopt : std::optional(nameSentence)) << name;
    }
}

TEST(ColorwayProblem, LightPaletteFormIsReportedBeforeDarkReadability) {
    Colorway colorway = acceptable();
    colorway.light.away = "orange";
    // Muted text in the card's own colour has a contrast of 1. This fault stays in place
    // throughout and is never reported, because both malformed colours are found before it.
    colorway.dark.muted = colorway.dark.card;
    EXPECT_EQ(Colorway::problem(colorway), "away in light mode isn't a #rrggbb color.");
    colorway.light.away = "#e08a00";
    colorway.dark.accent2 = "#12345";
    EXPECT_EQ(Colorway::problem(colorway), "accent2 in dark mode isn't a #rrggbb color.");
}

TEST(ColorwayProblem, UnreadableSentenceNamesTheModeOnlyWithoutAScheme) {
    Colorway colorway = Colorway::velmorin();
    colorway.dark.muted = "#6b6475"; // 2.88 on the dark card
    EXPECT_EQ(Colorway::problem(colorway),
              "Secondary text is hard to read in dark mode (contrast 2.8, needs 3).");
    // The mode is dropped from the sentence as soon as a scheme is set, whichever it is; system
    // has the same effect as dark.
    colorway.scheme = AppearanceMode::dark;
    EXPECT_EQ(Colorway::problem(colorway), "Secondary text is hard to read (contrast 2.8, needs 3).");
    colorway.scheme = AppearanceMode::system;
    EXPECT_EQ(Colorway::problem(colorway), "Secondary text is hard to read (contrast 2.8, needs 3).");

    Colorway dim = Colorway::ocean();
    dim.light.ink = "#777777";
    EXPECT_EQ(Colorway::problem(dim),
              "Text on the window is hard to read in light mode (contrast 4, needs 4.5).");
    // Repairs the ink so that the next fault can surface. The new strip ink is ocean's own
    // accent2, too close to the accent behind it.
    dim.light.ink = "#000000";
    dim.light.stripInk = "#2f7fc4";
    EXPECT_EQ(Colorway::problem(dim),
              "Title strip text is hard to read in light mode (contrast 1.9, needs 3).");
}

TEST(ColorwayMix, RoundsHalvesUpAndWritesLowerCase) {
    // 0 + 127.5 + 0.5 = 128, which is 0x80.
    EXPECT_EQ(Colorway::mix("#000000", "#ffffff", 0.5), "#808080");
    EXPECT_EQ(Colorway::mix("#ABCDEF", "#000000", 0), "#abcdef");
    EXPECT_EQ(Colorway::mix("#000000", "#FFFFFF", 1), "#ffffff");
    EXPECT_EQ(Colorway::mix("#ffffff", "#000000", 0.5), "#808080"); // 255 - 127.5 + 0.5 = 128
    EXPECT_EQ(Colorway::mix("teal", "#000000", 0.5), "teal");
    // "#+00000" has a colour value but is not well-formed. Unlike contrast, mix goes by the form
    // and returns its first colour untouched, upper case included.
    EXPECT_EQ(Colorway::mix("#ABCDEF", "#+00000", 0.5), "#ABCDEF");
}

TEST(ColorwayStrip, BlendsEachCandidateFromTheGivenColour) {
    // 40 percent black gives 255 * 0.6 = 153 = 0x99 and 238 * 0.6 = 142.8, rounded to 143 = 0x8f.
    // The 35 percent mix, #a69b00, reaches just 2.87 against white, below the 3 that strip text
    // needs.
    EXPECT_EQ(Colorway::readableStrip("#ffee00", "#ffffff"), "#998f00");
    EXPECT_EQ(Colorway::readableStrip("#ffee00", "#000000"), "#ffee00");
    EXPECT_EQ(Colorway::readableStrip("teal", "#ffffff"), "teal");
    // An ink without a colour value never reads, so the search ends at the target.
    EXPECT_EQ(Colorway::readableStrip("#123456", "ink"), "#ffffff");
    // Here the target is white, so mixing white towards it changes nothing, and the result comes
    // back although it does not read.
    EXPECT_EQ(Colorway::readableStrip("#ffffff", "#fefefe"), "#ffffff");
}

TEST(ColorwayDerived, FromTheWorkedExamples) {
    const Colorway blue = Colorway::derived("Blue", "#4477aa", "#ffcc00");
    EXPECT_EQ(blue.light.stripInk, "#ffffff");
    EXPECT_EQ(blue.light.accent, "#4477aa");
    // A quarter of the way to white gives #7399bf, which falls just short of 3 under white text.
    // Darkening it by 5 percent gives #6d91b5. The accent2 of Sea below reads at once and stays a
    // plain quarter mix.
    EXPECT_EQ(blue.light.accent2, "#6d91b5");

    const Colorway sea = Colorway::derived("Sea", "#0a7d6e", "#f0a020");
    const Palette light{"#0a7d6e", "#479e92", "#f0a020", "#ffffff", "#1b2328", "#f3f9f8", "#ffffff",
                        "#d8eae8", "#616774", "#c41a1a", "#1a33c4", "#2fa84f", "#e08a00"};
    const Palette dark{"#0a7d6e", "#479e92", "#f0a020", "#ffffff", "#e0e3ed", "#111b19", "#1a2624",
                       "#2b3b39", "#97a3a1", "#ff6b6b", "#7d95ff", "#2fa84f", "#e08a00"};
    EXPECT_TRUE(sea.light == light) << encodeRecord(sea.light).dump();
    EXPECT_TRUE(sea.dark == dark) << encodeRecord(sea.dark).dump();
    EXPECT_EQ(sea.id, "custom");
    EXPECT_EQ(sea.name, "Sea");
    EXPECT_FALSE(sea.scheme.has_value());
    EXPECT_EQ(Colorway::problem(sea), std::nullopt);

    // A light accent gets black strip text.
    EXPECT_EQ(Colorway::derived("Sun", "#ffee00", "#000000").light.stripInk, "#000000");
}

TEST(ColorwayDerived, PassesAMalformedAccentThroughForTheCheckToReport) {
    const Colorway odd = Colorway::derived(" Odd ", "teal", "#f0a020");
    EXPECT_EQ(odd.name, " Odd ");
    EXPECT_EQ(odd.light.accent, "teal");
    EXPECT_EQ(odd.dark.accent2, "teal");
    EXPECT_EQ(odd.light.stripInk, "#ffffff");
    EXPECT_EQ(odd.light.ink, "#1d1b22");
    // Sea's dark card is #1c1c1c with 10 percent accent. Without a usable accent, mix returns the
    // neutral colour it started from.
    EXPECT_EQ(odd.dark.card, "#1c1c1c");
    EXPECT_EQ(Colorway::problem(odd), "accent in light mode isn't a #rrggbb color.");
    EXPECT_EQ(Colorway::problem(Colorway::derived("", "teal", "#f0a020")),
              "A colorway's name is 1 to 40 characters.");
}

} // namespace
} // namespace velmorin
