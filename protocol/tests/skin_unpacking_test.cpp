/*
 * Runs whole skin archives through unpacking and checks either the files that come out or the
 * exact sentence of the problem. Small builders make just enough of a picture, font or sound for
 * its kind and size to be recognised, and a base skin built from them is varied one entry at a
 * time. Several cases are wrong in two ways at once, so the sentence shows which check runs first.
 */
#include "protocol/packages/skins/skins.hpp"
#include "protocol/tests/tool_fixtures.hpp"
#include "protocol/tests/zip_builder.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace std::string_literals;
using testing::ZipBuilder;

// Writes the signature and the header fields only, with no checksum or image data. Width and
// height go highest byte first, so 2048 becomes 00 00 08 00. The literals need their s suffix,
// because a plain C string would end at the first zero byte.
std::string png(uint32_t width, uint32_t height) {
    std::string out = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s;
    for (const uint32_t v : {width, height}) {
        out += {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                static_cast<char>(v)};
    }
    return out + "\x08\x06\0\0\0"s;
}
// GIF stores its sizes lowest byte first, the reverse of PNG and JPEG: a width of 65 is written as
// 65, 0.
std::string gif(uint16_t width, uint16_t height) {
    return "GIF89a"s + static_cast<char>(width) + static_cast<char>(width >> 8) + static_cast<char>(height) +
           static_cast<char>(height >> 8) + "\0\0\0"s;
}
// A JPEG whose frame header comes after `padding` bytes of an application segment.
std::string jpeg(uint16_t width, uint16_t height, std::size_t padding = 16) {
    std::string out = "\xFF\xD8"s;
    while (padding > 0) {
        // A segment's length field has 16 bits and counts its own two bytes, so long padding is
        // split: 70,000 becomes segments of 60,000 and 10,000.
        const std::size_t chunk = std::min<std::size_t>(padding, 60000);
        const std::size_t length = chunk + 2;
        out += "\xFF\xE0"s + static_cast<char>(length >> 8) + static_cast<char>(length) +
               std::string(chunk, 'j');
        padding -= chunk;
    }
    // The frame header holds the height before the width.
    return out + "\xFF\xC0\0\x11\x08"s + static_cast<char>(height >> 8) + static_cast<char>(height) +
           static_cast<char>(width >> 8) + static_cast<char>(width) + std::string(12, '\0');
}
const std::string font = "\0\x01\0\0 font tables"s;
const std::string wav = "RIFF\x24\0\0\0WAVEfmt "s;

constexpr const char* skinJson =
    R"({"id":"neon","name":"Neon","surfaces":{"window":{"fill":{"type":"image","image":"images/back.png"},"ink":"#000000"}},
        "fonts":{"ui":{"file":"fonts/ui.ttf"}},"statusIcons":{"away":"images/away.gif"}})";

// The root goes in front of the entry names but not into skin.json, whose paths stay relative to
// its own folder. The background is 2048 wide, exactly at the limit.
ZipBuilder skin(const std::string& root = "") {
    ZipBuilder b;
    b.add(root + "skin.json", skinJson, 8)
        .add(root + "images/back.png", png(2048, 100))
        .add(root + "images/away.gif", gif(16, 16))
        .add(root + "fonts/ui.ttf", font);
    return b;
}

// An empty string means the package unpacked. Only Skins::Problem is caught, so another exception
// fails the test.
std::string problemOf(const Bytes& package) {
    try {
        Skins::unpack(package);
        return "";
    } catch (const Skins::Problem& problem) {
        return problem.description();
    }
}

TEST(SkinUnpacking, ReadsASkinZippedByInfoZip) {
    testing::ToolFolder folder;
    folder.write("MySkin/skin.json", skinJson);
    folder.write("MySkin/images/back.png", png(640, 480));
    folder.write("MySkin/images/away.gif", jpeg(16, 16)); // its kind comes from its content
    folder.write("MySkin/fonts/ui.ttf", font);
    folder.write("MySkin/preview.png", png(1024, 1024));
    folder.write("MySkin/sounds/pack.json",
                 R"({"id":"neon-sounds","name":"Neon","sounds":{"buzz":"b.wav"}})");
    folder.write("MySkin/sounds/b.wav", wav);
    folder.write("MySkin/unused.txt", "left out");
    folder.write("__MACOSX/MySkin/._skin.json", "resource fork");
    // This archive comes from the zip command, so the reader is tried on one that ZipBuilder
    // didn't write.
    folder.run("zip -q -r neon.velskin MySkin __MACOSX");
    const auto unpacked = Skins::unpack(folder.read("neon.velskin"));
    EXPECT_EQ(unpacked.manifest.id, "neon");
    std::vector<std::string> keys;
    for (const auto& [key, data] : unpacked.files) {
        keys.push_back(key);
    }
    // The keys have lost the "MySkin/" folder, unused.txt is left out, and the sounds are unpacked
    // into a pack of their own. The comparison is ordered, so it also needs the files to come in
    // sorted order.
    EXPECT_EQ(keys, (std::vector<std::string>{"fonts/ui.ttf", "images/away.gif", "images/back.png",
                                              "preview.png"}));
    ASSERT_TRUE(unpacked.sounds);
    EXPECT_EQ(unpacked.sounds->files.count("b.wav"), 1u);
}

TEST(SkinUnpacking, ChoosesTheShallowestManifest) {
    EXPECT_EQ(problemOf(skin().build()), "");
    EXPECT_EQ(problemOf(skin("MySkin/").build()), "");
    // One folder above skin.json is accepted, two are not. A leading slash is refused with the
    // same sentence.
    EXPECT_EQ(problemOf(skin("a/b/").build()), "skin.json is too deep in folders.");
    EXPECT_EQ(problemOf(skin("/").build()), "skin.json is too deep in folders.");

    // The nested manifest comes first in the archive but is only "{}", so choosing it would give
    // the unreadable sentence. No problem here means depth counts before order.
    ZipBuilder nested = skin();
    nested.entries.insert(nested.entries.begin(), {.name = "deep/skin.json", .data = {'{', '}'}});
    EXPECT_EQ(problemOf(nested.build()), "");
    // Two top folders: the first in the archive wins (here the broken one).
    ZipBuilder two = skin("b/");
    two.entries.insert(two.entries.begin(), {.name = "a/skin.json", .data = {'{', '}'}});
    EXPECT_EQ(problemOf(two.build()), "skin.json isn't readable. It needs an id and a name.");

    // Manifests in __MACOSX, in a dot folder or behind ".." don't count as candidates, so the
    // archive is treated as having none.
    ZipBuilder hidden;
    hidden.add("__MACOSX/skin.json", skinJson)
        .add(".hidden/skin.json", skinJson)
        .add("a/../skin.json", skinJson);
    EXPECT_EQ(problemOf(hidden.build()), "There's no skin.json in it.");
}

TEST(SkinUnpacking, ManifestSizeAndFormat) {
    ZipBuilder newer;
    // The surfaces value couldn't be decoded, yet the newer format is what gets reported. The
    // format has to be read before the rest of the manifest, or a newer skin would look broken.
    newer.add("skin.json", R"({"format":2,"surfaces":7})");
    EXPECT_EQ(problemOf(newer.build()),
              "This skin is for a newer Velmorin (skin format 2). Update Velmorin to use it.");
    ZipBuilder huge;
    // The JSON is 12 characters long, so the spaces bring it to 65,537 bytes, one over 65,536. The
    // size is checked before the format; otherwise this would give the newer-format sentence.
    huge.add("skin.json", R"({"format":2})" + std::string(65'537 - 12, ' '));
    EXPECT_EQ(problemOf(huge.build()), "skin.json isn't readable. It needs an id and a name.");
    // The size limit is inclusive and comes before any zip reading: one byte over gives the size
    // sentence, while exactly 8,000,000 bytes go on to fail as a zip.
    EXPECT_EQ(problemOf(Bytes(8'000'001, 0)), "A skin is at most 8 MB.");
    EXPECT_EQ(problemOf(Bytes(8'000'000, 0)), "That isn't a zip file.");
}

TEST(SkinUnpacking, ChecksThePicturesAndFonts) {
    const auto with = [](const std::string& path, const std::string& content) {
        ZipBuilder b = skin();
        b.add(path, content); // a later entry with the same name replaces the earlier one
        return problemOf(b.build());
    };
    // The content decides a picture's kind, so a GIF under a .png name passes, and 2048 by 2048 is
    // still allowed. A JPEG's frame header is found behind 30,000 bytes of padding but not behind
    // 70,000. The oversized PNG is 2,000,029 bytes: a 29-byte header plus the zeros.
    const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
        {{"images/back.png", gif(2048, 2048)}, ""},
        {{"images/back.png", png(0, 0)},
         "\u201Cimages/back.png\u201D is 0\u00D70; window's fill is at most 2048\u00D72048."},
        {{"images/back.png", png(2049, 10)},
         "\u201Cimages/back.png\u201D is 2049\u00D710; window's fill is at most 2048\u00D72048."},
        {{"images/away.gif", gif(65, 1)},
         "\u201Cimages/away.gif\u201D is 65\u00D71; the away icon is at most 64\u00D764."},
        {{"images/back.png", "not a picture"},
         "\u201Cimages/back.png\u201D isn't a PNG, GIF, or JPEG image."},
        {{"images/back.png", jpeg(10, 10, 70'000)},
         "\u201Cimages/back.png\u201D isn't a PNG, GIF, or JPEG image."},
        {{"images/back.png", jpeg(10, 10, 30'000)}, ""},
        {{"images/back.png", png(1, 1) + std::string(2'000'000, '\0')},
         "\u201Cimages/back.png\u201D is too big (at most 2 MB a file)."},
        {{"fonts/ui.ttf", "wOFF"}, "\u201Cfonts/ui.ttf\u201D isn't a TrueType or OpenType font."},
        {{"sounds/pack.json", "{}"},
         "Its sounds: pack.json isn't readable. It needs an id, a name, and sounds."},
    };
    for (const auto& [entry, sentence] : cases) {
        EXPECT_EQ(with(entry.first, entry.second), sentence) << entry.first;
    }
    ZipBuilder missing;
    // Both pictures and the font are missing here; the window's fill is the one reported.
    missing.add("skin.json", skinJson);
    EXPECT_EQ(problemOf(missing.build()),
              "skin.json names \u201Cimages/back.png\u201D for window's fill, but it isn't in the skin.");
}

TEST(SkinUnpacking, LeavesOutABadPreviewAndKeepsOnlyValidatedNames) {
    // A bad preview is dropped without failing the skin, unlike a bad picture that the manifest
    // names. The three are a JPEG under the .png name, one pixel too wide, and too many bytes.
    for (const std::string& preview :
         {jpeg(10, 10), png(1025, 10), png(10, 10) + std::string(2'000'000, '\0')}) {
        ZipBuilder b = skin();
        b.add("preview.png", preview);
        const auto unpacked = Skins::unpack(b.build());
        EXPECT_EQ(unpacked.files.count("preview.png"), 0u);
        EXPECT_FALSE(unpacked.sounds);
    }
    // Hostile names are never keys of the result.
    ZipBuilder hostile = skin();
    hostile.add("../../etc/evil.png", png(1, 1))
        .add("/abs/skin.json.png", png(1, 1))
        .add("images\\..\\x.png", png(1, 1));
    hostile.add("images/sub/../back.png", png(1, 1));
    const auto unpacked = Skins::unpack(hostile.build());
    for (const auto& [key, data] : unpacked.files) {
        EXPECT_TRUE(Skins::isPath(key, "images", Skins::imageExtensions) ||
                    Skins::isPath(key, "fonts", Skins::fontExtensions) || key == "preview.png")
            << key;
    }
    // Just the two pictures and the font of the base skin remain; none of the four added entries
    // got a key.
    EXPECT_EQ(unpacked.files.size(), 3u);
}

} // namespace
} // namespace velmorin
