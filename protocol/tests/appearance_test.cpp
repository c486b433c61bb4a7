/*
 * Checks how a member's choices of colorway, mode, skin and sound pack turn into the colorway
 * shown, into light or dark, and into an error text. Resolving is lenient and falls back to the
 * default colorway, while the problem check is strict and also reports fields that are not in use.
 * Most cases start from one valid custom colorway and spoil a single field, so each outcome has
 * one cause. The last tests cover the JSON form, where an absent member differs from an empty one.
 */
#include "protocol/records/appearance/appearance.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Derives a colorway that passes the checks and carries the id "custom". Tests change one field of
// a fresh copy.
Colorway customColorway() {
    return Colorway::derived("Sea", "#0a7d6e", "#f0a020");
}

TEST(Appearance, ResolvesToTheDefaultUnlessAChoiceHolds) {
    struct Case {
        const char* what;
        Appearance appearance;
        std::string resolved;
    };
    // Renamed is valid apart from its id, broken fails for its empty name. Resolving accepts the
    // first and shows "sea", but falls back to "velmorin" for the second. The broken one does no
    // harm beside "ocean", because a custom colorway is looked at only when it is chosen.
    Colorway renamed = customColorway();
    renamed.id = "sea";
    Colorway broken = customColorway();
    broken.name = "";
    const Case cases[] = {
        {"empty", {}, "velmorin"},
        {"custom without colorway", {.colorway = "custom"}, "velmorin"},
        {"custom", {.colorway = "custom", .custom = customColorway()}, "custom"},
        {"custom with another id", {.colorway = "custom", .custom = renamed}, "sea"},
        {"failing custom", {.colorway = "custom", .custom = broken}, "velmorin"},
        {"built-in beside a stored custom", {.colorway = "ocean", .custom = broken}, "ocean"},
        {"unknown id", {.colorway = "sunset"}, "velmorin"},
        {"wrong case", {.colorway = "Ocean"}, "velmorin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.appearance.resolvedColorway().id, c.resolved) << c.what;
    }
}

TEST(Appearance, DarknessFollowsTheColorwaySchemeThenTheMode) {
    for (bool systemDark : {false, true}) {
        EXPECT_EQ(Appearance{}.isDark(systemDark), systemDark);
        // "midnight" brings a dark scheme of its own, which beats the member's light mode. "ocean"
        // leaves the choice to the mode, and without a mode, or with system, the system decides.
        EXPECT_TRUE((Appearance{.colorway = "midnight", .mode = AppearanceMode::light}.isDark(systemDark)));
        EXPECT_FALSE((Appearance{.colorway = "ocean", .mode = AppearanceMode::light}.isDark(systemDark)));
        EXPECT_TRUE((Appearance{.colorway = "ocean", .mode = AppearanceMode::dark}.isDark(systemDark)));
        EXPECT_EQ((Appearance{.colorway = "ocean"}.isDark(systemDark)), systemDark);
        EXPECT_EQ((Appearance{.colorway = "ocean", .mode = AppearanceMode::system}.isDark(systemDark)),
                  systemDark);

        // A colorway scheme of system ignores the member's mode.
        Colorway follows = customColorway();
        follows.scheme = AppearanceMode::system;
        // With a dark system, the light mode would make this false if it were consulted.
        const Appearance appearance{.colorway = "custom", .custom = follows, .mode = AppearanceMode::light};
        EXPECT_EQ(appearance.isDark(systemDark), systemDark);
    }
}

TEST(Appearance, ProblemChecksEveryPresentField) {
    Colorway renamed = customColorway();
    renamed.id = "sea";
    Colorway unnamed = customColorway();
    unnamed.name = "";
    // An unknown id such as "sunset" passes because only its form is checked, and resolving covers
    // it with the default. "Ocean" fails on its capital. The unnamed custom colorway is reported
    // even though "ocean" is the one chosen.
    const std::pair<Appearance, std::optional<std::string>> cases[] = {
        {{}, std::nullopt},
        {{.colorway = "custom"}, "There's no custom colorway to use."},
        {{.colorway = "custom", .custom = customColorway()}, std::nullopt},
        {{.colorway = "ocean", .custom = unnamed}, "A colorway's name is 1 to 40 characters."},
        {{.colorway = "custom", .custom = renamed}, "A custom colorway's id is custom."},
        {{.colorway = "Ocean"}, "A colorway's id is letters, digits, and dashes."},
        {{.colorway = "sunset"}, std::nullopt},
        {{.skin = "my skin"}, "A skin's or sound pack's id is letters, digits, and dashes."},
        {{.skin = "Retro"}, "A skin's or sound pack's id is letters, digits, and dashes."},
        {{.soundPack = ""}, "A skin's or sound pack's id is letters, digits, and dashes."},
        {{.skin = "retro-1", .soundPack = "birds"}, std::nullopt},
    };
    for (const auto& [appearance, problem] : cases) {
        EXPECT_EQ(Appearance::problem(appearance), problem) << encodeRecord(appearance).dump();
    }
}

TEST(Appearance, AbsentDiffersFromEmpty) {
    EXPECT_FALSE((Appearance{.skin = ""} == Appearance{}));
    EXPECT_TRUE((Appearance{.skin = "retro"} == Appearance{.skin = "retro"}));
    // An unknown mode throws instead of falling back, whereas a null member counts as absent and
    // an unknown key is skipped.
    EXPECT_THROW(decodeRecord<Appearance>(nlohmann::json::parse(R"({"mode":"auto"})")), DecodeError);
    EXPECT_TRUE(decodeRecord<Appearance>(nlohmann::json::parse(R"({"skin":null,"other":1})")) ==
                Appearance{});
}

VELMORIN_ROUND_TRIP(Appearance, R"({})");
VELMORIN_ROUND_TRIP(Appearance, R"({"colorway":"ocean","mode":"dark","skin":"retro","soundPack":"birds"})");

} // namespace
} // namespace velmorin
