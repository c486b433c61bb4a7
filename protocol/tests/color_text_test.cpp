/*
 * Checks colour texts at two levels of strictness and then the palette built from them. The strict
 * form is a hash and six hex digits, while the looser reading gives a value to some texts that the
 * strict form refuses. A palette keeps its texts unchecked and in a fixed order, and its JSON
 * needs all of its keys.
 */
#include "protocol/records/appearance/color_text.hpp"
#include "protocol/records/appearance/palette.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(ColorText, WellFormedNeedsSevenBytesOfHash) {
    EXPECT_TRUE(isWellFormedColor("#A1b2C3"));
    // The full-width hash is split from the digits because a hex escape runs on through every hex
    // digit that follows it.
    for (const char* text : {"#a1b2c", "#a1b2c3d", "a1b2c3", " #a1b2c3", "#a1b2c3 ", "#a1b2cg",
                             "\xEF\xBC\x83"
                             "a1b2c3",
                             "#+0a1b2", ""}) {
        EXPECT_FALSE(isWellFormedColor(text)) << text;
    }
}

TEST(ColorText, ColorValueReadsASignedInteger) {
    struct Case {
        const char* text;
        std::optional<RGB> value;
    };
    // A sign takes one of the six places: "#+0a1b2" reads as 0x0a1b2, and "#-00001" is -1, whose
    // low 24 bits are all ones, so white. Length counts in bytes, so the emoji entry has seven
    // characters but ten bytes.
    const Case cases[] = {
        {"#A1b2C3", RGB{0xa1, 0xb2, 0xc3}}, {"#+0a1b2", RGB{0x00, 0xa1, 0xb2}},
        {"#-00001", RGB{0xff, 0xff, 0xff}}, {"#00000", std::nullopt},
        {"#0000000", std::nullopt},         {"#+-0001", std::nullopt},
        {"#12 456", std::nullopt},          {"#\xF0\x9F\x98\x80\x31\x32\x33\x34\x35", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = colorValue(c.text);
        // Stops here on a mismatch, so c.value is not dereferenced while empty.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) {
            EXPECT_EQ(value->red, c.value->red) << c.text;
            EXPECT_EQ(value->green, c.value->green) << c.text;
            EXPECT_EQ(value->blue, c.value->blue) << c.text;
        }
    }
}

TEST(Palette, AllListsThirteenColoursInFieldOrderAsGiven) {
    const Palette palette{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "not a colour"};
    const auto all = palette.all();
    const std::vector<std::string_view> names{"accent", "accent2", "highlight", "stripInk", "ink",
                                              "paper",  "card",    "line",      "muted",    "mine",
                                              "theirs", "online",  "away"};
    ASSERT_EQ(all.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(all[i].first, names[i]);
    }
    EXPECT_EQ(all.back().second, "not a colour");
}

constexpr const char* paletteJson = R"({"accent":"#5c2190","accent2":"#8c40bf","highlight":"#ffcc33",
    "stripInk":"#ffffff","ink":"#1d1b22","paper":"#f4f1f8","card":"#ffffff","line":"#ddd6e6","muted":"#6b6475",
    "mine":"#c41a1a","theirs":"#1a33c4","online":"#2fa84f","away":"#E08A00"})";

VELMORIN_ROUND_TRIP(Palette, paletteJson);

TEST(Palette, DecodingNeedsEveryKeyAndDropsOthers) {
    nlohmann::json json = nlohmann::json::parse(paletteJson);
    json["extra"] = 1;
    EXPECT_FALSE(encodeRecord(decodeRecord<Palette>(json)).contains("extra"));
    json.erase("away");
    EXPECT_THROW(decodeRecord<Palette>(json), DecodeError);
}

} // namespace
} // namespace velmorin
