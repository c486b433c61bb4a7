/*
 * Holds the built-in colorways against a table written out by hand, then tests lookup by id, the
 * choice of palette and the JSON form. The table gives a colour once where both modes share it;
 * paletteFrom splits the entries, and the first test rebuilds whole colorways from them and
 * compares these in order. A change to a built-in colour therefore has to be made in the table
 * too.
 */
#include "protocol/records/appearance/colorway.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// The built-in colours column by column, light value first where the palettes differ.
struct BuiltInColumn {
    const char* id;
    const char* name;
    // Empty for a colorway that follows the viewer's mode.
    std::optional<AppearanceMode> scheme;
    // Thirteen entries in field order, each "light" or "light/dark".
    std::vector<std::string> colours;
};

// Picks one mode's colours: "#1d1b22/#eee9f5" gives the first half for light and the second for
// dark, and an entry without a slash serves both.
Palette paletteFrom(const std::vector<std::string>& colours, bool dark) {
    std::vector<std::string> picked;
    for (const std::string& entry : colours) {
        const auto slash = entry.find('/');
        picked.push_back(slash == std::string::npos ? entry
                         : dark                     ? entry.substr(slash + 1)
                                                    : entry.substr(0, slash));
    }
    // Filled by position, so the table must follow the field order of Palette: entry 5 is paper
    // and entry 12 is away. Fewer than thirteen entries would be read past the end.
    return Palette{picked[0], picked[1], picked[2], picked[3],  picked[4],  picked[5], picked[6],
                   picked[7], picked[8], picked[9], picked[10], picked[11], picked[12]};
}

const std::vector<BuiltInColumn>& builtInColumns() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<BuiltInColumn> columns{
        {"velmorin",
         "Velmorin",
         std::nullopt,
         {"#5c2190", "#8c40bf", "#ffcc33", "#ffffff", "#1d1b22/#eee9f5", "#f4f1f8/#17141c", "#ffffff/#221e29",
          "#ddd6e6/#36303f", "#6b6475/#a79fb3", "#c41a1a/#ff6b6b", "#1a33c4/#7d95ff", "#2fa84f", "#e08a00"}},
        {"ocean",
         "Ocean",
         std::nullopt,
         {"#0b4f8a", "#2f7fc4", "#ffd166", "#ffffff", "#17212b/#e6eef5", "#eef4f9/#0f171f", "#ffffff/#17222d",
          "#d2e0ec/#2a3a49", "#5d6b78/#93a6b8", "#c41a1a/#ff6b6b", "#1a33c4/#7d95ff", "#2fa84f", "#e08a00"}},
        {"lime",
         "Lime",
         std::nullopt,
         {"#2e6b1f", "#4c9a2e", "#ffe14d", "#ffffff", "#1b2416/#e9f2e5", "#f1f7ee/#121a10", "#ffffff/#1a2517",
          "#d4e6cc/#2d3d28", "#5f6d58/#9fb398", "#c41a1a/#ff6b6b", "#1a33c4/#7d95ff", "#2fa84f", "#e08a00"}},
        {"bubblegum",
         "Bubblegum",
         std::nullopt,
         {"#b0124f", "#d93a78", "#ffd54f", "#ffffff", "#2a1520/#f6e8ef", "#fbf0f5/#1c1117", "#ffffff/#27171f",
          "#f0d3e0/#3d2632", "#7a5f6c/#b99aa9", "#c41a1a/#ff6b6b", "#1a33c4/#7d95ff", "#2fa84f", "#e08a00"}},
        {"graphite",
         "Graphite",
         std::nullopt,
         {"#3f4851", "#6b7682", "#8ab4f8", "#ffffff", "#1d1f22/#ececee", "#f2f3f5/#161718", "#ffffff/#202224",
          "#d9dce0/#34373a", "#61666d/#a2a7ad", "#c41a1a/#ff6b6b", "#1a33c4/#7d95ff", "#2fa84f", "#e08a00"}},
        {"midnight",
         "Midnight",
         AppearanceMode::dark,
         {"#1f2a6b", "#3a4aa8", "#ffcc33", "#ffffff", "#e8eaff", "#0b0d1a", "#13162a", "#262a47", "#9097c0",
          "#ff7a7a", "#8fa6ff", "#2fa84f", "#e08a00"}},
        {"contrast",
         "High Contrast",
         std::nullopt,
         {"#000000", "#2b2b2b", "#ffff00", "#ffffff", "#000000/#ffffff", "#ffffff/#000000", "#ffffff/#000000",
          "#000000/#ffffff", "#333333/#dddddd", "#b00000/#ff8080", "#0000b0/#9fb4ff", "#006b1f/#4fe07a",
          "#8a4b00/#ffb347"}},
    };
    return columns;
}

TEST(Colorway, BuiltInsMatchTheirTableAndPassTheirChecks) {
    const auto& builtIn = Colorway::builtIn();
    // Ends the test on a different count, because the loop uses one index for both lists.
    ASSERT_EQ(builtIn.size(), builtInColumns().size());
    for (std::size_t i = 0; i < builtIn.size(); ++i) {
        const BuiltInColumn& column = builtInColumns()[i];
        const Colorway expected{column.id, column.name, column.scheme, paletteFrom(column.colours, false),
                                paletteFrom(column.colours, true)};
        EXPECT_TRUE(builtIn[i] == expected) << column.id << ": " << encodeRecord(builtIn[i]).dump();
        EXPECT_EQ(Colorway::problem(builtIn[i]), std::nullopt) << column.id;
        // Velmorin is the default and must stay first in the list.
        EXPECT_EQ(builtIn[i].isDefault(), i == 0) << column.id;
    }
    // The named members must equal the list in content and in order, so a new built-in needs a
    // place in both and in the table above.
    const std::vector<Colorway> members{Colorway::velmorin(),    Colorway::ocean(),    Colorway::lime(),
                                        Colorway::bubblegum(),   Colorway::graphite(), Colorway::midnight(),
                                        Colorway::highContrast()};
    EXPECT_TRUE(members == builtIn);
}

TEST(Colorway, BuiltInLookupIsExact) {
    EXPECT_EQ(Colorway::builtIn("contrast")->name, "High Contrast");
    EXPECT_EQ(Colorway::builtIn("ocean")->id, "ocean");
    // Near misses: the member's name instead of its id "contrast", a different case, the id that
    // derived colorways get, nothing at all, and a leading space that is not trimmed.
    for (const char* id : {"highContrast", "Ocean", "custom", "", " ocean"}) {
        EXPECT_FALSE(Colorway::builtIn(id).has_value()) << id;
    }
}

TEST(Colorway, PaletteFollowsAFixedSchemeFirst) {
    const Colorway midnight = Colorway::midnight();
    EXPECT_TRUE(midnight.palette(false) == midnight.dark);
    const Colorway ocean = Colorway::ocean();
    // Ocean's papers differ between the modes, so this one field tells which palette came back.
    EXPECT_EQ(ocean.palette(true).paper, "#0f171f");
    EXPECT_EQ(ocean.palette(false).paper, "#eef4f9");

    Colorway fixed = ocean;
    // A fixed light scheme wins over the request for dark.
    fixed.scheme = AppearanceMode::light;
    EXPECT_EQ(fixed.palette(true).paper, "#eef4f9");
    // System fixes nothing, so the argument decides again, as it does with no scheme.
    fixed.scheme = AppearanceMode::system;
    EXPECT_EQ(fixed.palette(true).paper, "#0f171f");
    EXPECT_EQ(fixed.palette(false).paper, "#eef4f9");
}

TEST(Colorway, SchemeIsLeftOutWhenAbsentAndAClosedWord) {
    EXPECT_FALSE(encodeRecord(Colorway::velmorin()).contains("scheme"));
    EXPECT_EQ(encodeRecord(Colorway::midnight())["scheme"], "dark");

    nlohmann::json json = encodeRecord(Colorway::ocean());
    // Null reads as absent, although the encoder leaves the key out and does not write null.
    json["scheme"] = nullptr;
    EXPECT_FALSE(decodeRecord<Colorway>(json).scheme.has_value());
    // An unknown word fails the whole decoding instead of falling back to no scheme, and the match
    // is case-sensitive.
    for (const char* word : {"auto", "Light", "DARK"}) {
        json["scheme"] = word;
        EXPECT_THROW(decodeRecord<Colorway>(json), DecodeError) << word;
    }
    EXPECT_EQ(fromWord<AppearanceMode>("light"), AppearanceMode::light);
    // The word lookup itself does not throw; it returns nothing, and decodeRecord is where the
    // error arises.
    EXPECT_EQ(fromWord<AppearanceMode>("Light"), std::nullopt);
}

// Here "system" is written out, since a scheme that is set differs from an absent one. The dark
// "away" is "orange" because decoding accepts any text as a colour; its form is a matter for
// Colorway::problem.
VELMORIN_ROUND_TRIP(Colorway, R"({"id":"custom","name":"Mine","scheme":"system",
    "light":{"accent":"#5c2190","accent2":"#8c40bf","highlight":"#ffcc33","stripInk":"#ffffff","ink":"#1d1b22",
      "paper":"#f4f1f8","card":"#ffffff","line":"#ddd6e6","muted":"#6b6475","mine":"#c41a1a","theirs":"#1a33c4",
      "online":"#2fa84f","away":"#e08a00"},
    "dark":{"accent":"#5c2190","accent2":"#8c40bf","highlight":"#ffcc33","stripInk":"#ffffff","ink":"#eee9f5",
      "paper":"#17141c","card":"#221e29","line":"#36303f","muted":"#a79fb3","mine":"#ff6b6b","theirs":"#7d95ff",
      "online":"#2fa84f","away":"orange"}})");

} // namespace
} // namespace velmorin
