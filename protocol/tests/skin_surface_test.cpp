/*
 * Checks the records that describe how a skin paints a surface: fills, borders, shadows and the
 * surface that holds them. Round trips cover encoding, two tables cover the values computed from a
 * fill or border, and the last test fixes how strict decoding is. It also holds equality and
 * hashing to the same answer for equal surfaces.
 */
#include "protocol/packages/skins/skin_surface.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

template <class T> T decoded(const char* json) {
    return decodeRecord<T>(nlohmann::json::parse(json));
}

VELMORIN_ROUND_TRIP(SkinSurface, R"({})");
VELMORIN_ROUND_TRIP(SkinSurface, R"({"fill":{"type":"linear","colors":["#000000","#ffffff"],"angle":90.5},
    "border":{"type":"bevel","layers":[{"color":"#101010","width":2}]},"radius":4,"ink":"#eeeeee",
    "textShadow":{"color":"#000000","x":1,"y":-1,"blur":2}})");
VELMORIN_ROUND_TRIP(
    SkinBorder,
    R"({"type":"image","image":"images/frame.png","slice":{"top":1,"right":2,"bottom":3,"left":4}})");
VELMORIN_ROUND_TRIP(SkinFill,
                    R"({"type":"corners","topLeft":"#111111","topRight":"#222222","bottomLeft":"#333333",
    "bottomRight":"#444444","image":"images/x.png","mode":"tile","color":"#555555"})");

TEST(SkinFill, AllColors) {
    // The type decides which members count: solid reads only "color", linear only "colors", and
    // corners the corner members that are present, top left before bottom right. An unknown type,
    // such as "Solid" with a capital, still decodes but yields no colors. The strings come back as
    // they are, so "a" passes.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"({"type":"solid"})", {}},
        {R"({"type":"solid","color":"#123456","colors":["#ffffff"]})", {"#123456"}},
        {R"({"type":"linear","colors":["a","b","c","d","e"]})", {"a", "b", "c", "d", "e"}},
        {R"({"type":"linear","color":"#123456"})", {}},
        {R"({"type":"corners","bottomRight":"#000004","topLeft":"#000001"})", {"#000001", "#000004"}},
        {R"({"type":"Solid","color":"#123456"})", {}},
        {R"({"type":"image","image":"images/a.png","color":"#123456"})", {}},
    };
    for (const auto& [json, colors] : cases) {
        EXPECT_EQ(decoded<SkinFill>(json).allColors(), colors) << json;
    }
}

TEST(SkinBorder, Thickness) {
    // A line is 1 thick unless a width is given, and a bevel is the sum of its layers: 2 + 3 + 4 =
    // 9. Other types give 0 even with a width or layers present.
    const std::pair<const char*, double> cases[] = {
        {R"({"type":"line"})", 1},
        {R"({"type":"line","width":3})", 3},
        {R"({"type":"bevel","layers":[{"color":"#000000","width":2},{"color":"x","width":3},{"color":"y","width":4}]})",
         9},
        {R"({"type":"bevel"})", 0},
        {R"({"type":"none","width":5,"layers":[{"color":"x","width":4}]})", 0},
        {R"({"type":"image","width":5})", 0},
        {R"({"type":"line","width":-2})", -2},
    };
    for (const auto& [json, thickness] : cases) {
        EXPECT_EQ(decoded<SkinBorder>(json).thickness(), thickness) << json;
    }
}

TEST(SkinSurface, DecodingIsStrict) {
    EXPECT_THROW(decoded<SkinBorder>(R"({"color":"#000000"})"), DecodeError);
    EXPECT_THROW(decoded<SkinBevelLayer>(R"({"color":"#000000"})"), DecodeError);
    EXPECT_THROW(decoded<SkinInsets>(R"({"top":1,"right":1,"bottom":1})"), DecodeError);
    EXPECT_THROW(decoded<SkinShadow>(R"({"color":"#000000","y":1})"), DecodeError);
    EXPECT_THROW(decoded<SkinSurface>(R"({"radius":"12"})"), DecodeError);
    EXPECT_THROW(decoded<SkinFill>(R"({"type":"linear","colors":"#000000"})"), DecodeError);
    // Null is refused for a required member, while for an optional one such as blur it means
    // absent.
    EXPECT_THROW(decoded<SkinSurface>(R"({"fill":{"type":null}})"), DecodeError);

    EXPECT_EQ(decoded<SkinShadow>(R"({"color":"#000000","x":1,"y":1,"blur":null})").blur, std::nullopt);
    EXPECT_TRUE(decoded<SkinSurface>(R"({"radius":12})") == decoded<SkinSurface>(R"({"radius":12.0})"));
    // An unknown member is dropped on decoding, so it's gone when the record is encoded again.
    EXPECT_EQ(encodeRecord(decoded<SkinSurface>(R"({"ink":"#000000","shine":true})")),
              nlohmann::json::parse(R"({"ink":"#000000"})"));
    // 0 and -0.0 compare equal but differ in their bits, so a hash taken from the raw bits would
    // break the rule that equal keys hash alike.
    EXPECT_TRUE(decoded<SkinSurface>(R"({"radius":0})") == decoded<SkinSurface>(R"({"radius":-0.0})"));
    EXPECT_EQ(std::hash<SkinSurface>{}(decoded<SkinSurface>(R"({"radius":0})")),
              std::hash<SkinSurface>{}(decoded<SkinSurface>(R"({"radius":-0.0})")));
}

} // namespace
} // namespace velmorin
