/*
 * Exercises decoding of skin manifests from JSON and the derivation of a colorway from the
 * palettes in one. A case builds a short JSON text, parses and decodes it through one shared
 * helper, and checks the record or the DecodeError that comes out. Palettes reach the JSON as
 * encoded text, so the colorway cases also rely on a palette coming back equal after encoding and
 * decoding.
 */
#include "protocol/packages/skins/skin_manifest.hpp"
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

SkinManifest manifest(const std::string& json) {
    return decodeRecord<SkinManifest>(nlohmann::json::parse(json));
}
std::string palette(const Palette& p) {
    return encodeRecord(p).dump();
}

VELMORIN_ROUND_TRIP(SkinManifest, R"({"format":1,"id":"neon","name":"Neon","author":"Ada","version":"2",
    "colorway":{"scheme":"system"},"fonts":{"ui":{"file":"fonts/ui.ttf","size":12},"log":{"file":"fonts/m.otf"}},
    "surfaces":{"window":{"ink":"#000000"},"other":{}},"marker":{"image":"images/m.png","animation":"bob"},
    "cursors":{"arrow":{"image":"images/a.png","x":1,"y":2}},"statusIcons":{"away":"images/away.gif"}})");

TEST(SkinManifest, DecodesTheMinimumAndNothingLess) {
    const auto minimal = manifest(R"({"id":"a","name":"A"})");
    EXPECT_FALSE(minimal.format || minimal.colorway || minimal.surfaces || minimal.statusIcons);
    for (const auto kind : allWords<SkinSurfaceKind>()) {
        EXPECT_EQ(minimal.surface(kind), std::nullopt);
    }
    EXPECT_EQ(manifest(R"({"id":"a","name":"A","format":2})").format, 2);
    EXPECT_THROW(manifest(R"({"name":"A"})"), DecodeError);
    EXPECT_THROW(manifest(R"({"id":"a"})"), DecodeError);
    EXPECT_THROW(manifest(R"({"id":"a","name":"A","colorway":{"scheme":"auto"}})"), DecodeError);
    // One missing color is enough to fail a palette: the full light one is encoded, loses its
    // "away" member, and is spliced in as the manifest's palette.
    auto partial = encodeRecord(Colorway::velmorin().light);
    partial.erase("away");
    EXPECT_THROW(manifest(R"({"id":"a","name":"A","colorway":{"light":)" + partial.dump() + "}}"),
                 DecodeError);

    // Surface names match by exact case, so "Window" doesn't set the window surface. Neither it
    // nor the unknown "shine" makes decoding fail.
    const auto styled =
        manifest(R"({"id":"a","name":"A","surfaces":{"Window":{"ink":"#000000"},"shine":{}}})");
    EXPECT_EQ(styled.surface(SkinSurfaceKind::window), std::nullopt);
    // A missing hover surface isn't filled in from the plain button here; that would be the
    // caller's job.
    EXPECT_EQ(
        manifest(R"({"id":"a","name":"A","surfaces":{"button":{}}})").surface(SkinSurfaceKind::buttonHover),
        std::nullopt);

    const auto icons = SkinStatusIcons{}.all();
    EXPECT_EQ(icons[0].first, "online");
    EXPECT_EQ(icons[3].first, "offline");
    EXPECT_FALSE(icons[0].second || icons[1].second || icons[2].second || icons[3].second);
}

TEST(SkinColorway, DerivesAColorway) {
    const Palette light = Colorway::velmorin().light;
    const Palette dark = Colorway::velmorin().dark;
    // Takes the members of the colorway object without its braces, so a case can pass a scheme,
    // palettes, or both.
    const auto colorway = [&](const std::string& members) {
        return manifest(R"({"id":"a","name":"A","colorway":{)" + members + "}}").colorway->colorway();
    };
    const auto onlyLight = colorway(R"("light":)" + palette(light));
    ASSERT_TRUE(onlyLight);
    EXPECT_EQ(onlyLight->id, "skin");
    EXPECT_EQ(onlyLight->name, "Skin");
    EXPECT_EQ(onlyLight->scheme, AppearanceMode::light);
    // A single palette serves both sides, and its side decides the scheme.
    EXPECT_TRUE(onlyLight->dark == light);

    const auto onlyDark = colorway(R"("dark":)" + palette(dark));
    EXPECT_EQ(onlyDark->scheme, AppearanceMode::dark);
    EXPECT_TRUE(onlyDark->light == dark);

    EXPECT_EQ(colorway(R"("light":)" + palette(light) + R"(,"dark":)" + palette(dark))->scheme, std::nullopt);
    EXPECT_EQ(
        colorway(R"("scheme":"system","light":)" + palette(light) + R"(,"dark":)" + palette(dark))->scheme,
        AppearanceMode::system);
    // A given scheme beats the one the lone palette implies: the dark palette alone gives dark,
    // but here the scheme stays light.
    const auto forced = colorway(R"("scheme":"light","dark":)" + palette(dark));
    EXPECT_EQ(forced->scheme, AppearanceMode::light);
    EXPECT_TRUE(forced->light == dark && forced->dark == dark);
    // A scheme without a palette isn't enough to make a colorway.
    EXPECT_EQ(colorway(R"("scheme":"dark")"), std::nullopt);
}

} // namespace
} // namespace velmorin
