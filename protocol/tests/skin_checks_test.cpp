/*
 * Runs small skin manifests through Skins::problem and compares the sentence it gives, where an
 * empty string means no problem. problemOf starts from a valid manifest and splices in JSON
 * members, so a row shows just the part that matters, and surfaces wraps members for the
 * "surfaces" object. Further tests cover hidden characters in names, which pieces of a sentence
 * come from the manifest, and the rule for image paths.
 */
#include "protocol/packages/skins/skins.hpp"
#include "protocol/records/coding/json_coding.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// members is raw JSON text that must be empty or begin with a comma, because it lands straight
// after the name.
std::string problemOf(const std::string& members) {
    // A row may repeat "id" or "name": nlohmann keeps the last value of a repeated key, so the
    // row's value replaces "neon" or "Neon".
    const auto json = nlohmann::json::parse(R"({"id":"neon","name":"Neon")" + members + "}");
    const auto problem = Skins::problem(decodeRecord<SkinManifest>(json));
    return problem ? problem->sent() : "";
}

// Begins with its own comma, so the result can go to problemOf directly or be appended after other
// members.
std::string surfaces(const std::string& members) {
    return R"(,"surfaces":{)" + members + "}";
}

TEST(SkinChecks, ManifestRules) {
    // Builds 33 empty surfaces, s0 to s32, with a comma before each but the first. Their bodies
    // are empty, so the number of them is what gets refused.
    std::string manySurfaces;
    for (int i = 0; i < 33; ++i) {
        manySurfaces += (i ? ",\"s" : "\"s") + std::to_string(i) + "\":{}";
    }
    // Several rows sit right at a limit. Bevel layers of 8+8+8 = 24 exceed 16, while 8+8 = 16
    // passes; the long id has 33 characters against 32, and the long version 17 against 16. Text
    // in its fill's own color has contrast 1, short of the 4.5 asked of window and the 3 asked of
    // strip. The sentences are compared whole, so rewording one means changing it here too.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {R"(,"format":0)", "The skin's format is a whole number, 1 or more."},
        {R"(,"format":-3)", "The skin's format is a whole number, 1 or more."},
        {R"(,"format":2)", "This skin is for a newer Velmorin (skin format 2). Update Velmorin to use it."},
        {R"(,"format":1)", ""},
        {R"(,"id":"abcdefghijklmnopqrstuvwxyzabcdefg")",
         "The skin's id is lowercase letters, digits, and dashes, up to 32."},
        {R"(,"id":"Neon")", "The skin's id is lowercase letters, digits, and dashes, up to 32."},
        {R"(,"id":"ne_on")", "The skin's id is lowercase letters, digits, and dashes, up to 32."},
        {R"(,"id":"")", "The skin's id is lowercase letters, digits, and dashes, up to 32."},
        {R"(,"id":"velmorin")", "The id \u201Cvelmorin\u201D is Velmorin's own."},
        {R"(,"author":"")", "The skin's author is 1 to 64 characters on one line."},
        {R"(,"version":"12345678901234567")", "The skin's version is 1 to 16 characters on one line."},
        {R"(,"name":"a\rb")", "The skin's name is 1 to 64 characters on one line."},
        {R"(,"colorway":{"scheme":"dark"})", "Its colorway needs a light palette, a dark one, or both."},
        {R"(,"fonts":{"ui":{"file":"fonts/ui.woff"}})", "The ui font is a .ttf or .otf file in fonts/."},
        {R"(,"fonts":{"log":{"file":"fonts/m.otf","size":40}})", "The log font's size is from 8 to 32."},
        {surfaces(manySurfaces), "The skin has too many surfaces."},
        {surfaces(R"("shine":{"ink":"bad"})"), ""},
        {surfaces(R"("window":{"fill":{"type":"solid","color":"#336699"},"ink":"#336699"})"),
         "window: its text is hard to read on #336699 (contrast 1, needs 4.5)."},
        {surfaces(R"("strip":{"fill":{"type":"solid","color":"#336699"},"ink":"#336699"})"),
         "strip: its text is hard to read on #336699 (contrast 1, needs 3)."},
        {surfaces(R"("window":{"fill":{"type":"image","image":"images/a.png"},"ink":"#000000"})"), ""},
        {surfaces(R"("window":{"fill":{"type":"image","image":"images/a.png"}})"),
         "window: a surface with a fill needs an ink color for its text."},
        {surfaces(R"("window":{"ink":"#fff"})"), "window: its ink isn't a #rrggbb color."},
        {surfaces(R"("window":{"ink":"#FFFFFF","fill":{"type":"solid","color":"#000000"}})"), ""},
        {surfaces(
             R"("panel":{"border":{"type":"bevel","layers":[{"color":"#000000","width":8},{"color":"#000000","width":8},{"color":"#000000","width":8}]}})"),
         "panel: a bevel is at most 16 thick."},
        {surfaces(
             R"("panel":{"border":{"type":"bevel","layers":[{"color":"#000000","width":8},{"color":"#000000","width":8}]}})"),
         ""},
        {surfaces(
             R"("input":{"fill":{"type":"linear","colors":["#000000","#111111"],"angle":360},"ink":"#ffffff"})"),
         ""},
        {surfaces(R"("input":{"fill":{"type":"linear","colors":["#000000"]},"ink":"#ffffff"})"),
         "input: a linear fill needs 2 to 4 #rrggbb colors."},
        {surfaces(R"("button":{"border":{"type":"image","image":"images/b.png"}})"),
         "button: an image border needs slice insets from 0 to 256."},
        {surfaces(R"("button":{"textShadow":{"color":"#000000","x":9,"y":0}})"),
         "button: a text shadow has a #rrggbb color, x and y from -8 to 8, and a blur from 0 to 8."},
        {surfaces(R"("button":{"radius":33})"), "button: its radius is from 0 to 32."},
        {R"(,"marker":{"image":"images/m.png","animation":"spin"})",
         "The marker's animation is none, bob, or blink."},
        {R"(,"cursors":{"pointer":{"image":"images/p.png","y":128}})",
         "The pointer cursor's hot spot is from 0 to 127."},
        {R"(,"statusIcons":{"idle":"icons/idle.png"})", "The idle icon is an image in images/."},
        // The first problem only: a bad id comes before a bad surface.
        {R"(,"id":"Bad")" + surfaces(R"("window":{"ink":"x"})"),
         "The skin's id is lowercase letters, digits, and dashes, up to 32."},
    };
    for (const auto& [members, sentence] : cases) {
        EXPECT_EQ(problemOf(members), sentence) << members;
    }
}

// A name is refused for what it holds, never for what its bytes or code units add up to: markup,
// "&" and an ellipsis are a name's own characters, a character is what the member sees as one, and
// what refuses is an invisible or line-breaking scalar anywhere in it.
TEST(SkinChecks, ANameIsRefusedForAHiddenScalarAndNeverForItsOwnCharacters) {
    const std::string refused = "The skin's name is 1 to 64 characters on one line.";
    std::string accents;
    for (int i = 0; i < 64; ++i) {
        accents += "e\\u0301";
    }
    const std::pair<std::string, std::string> names[] = {
        {R"(Sk in &amp; <b>Bold</b> &&SSS\u2026 and so on, to fifty-six)", ""},
        {R"(Sk\u202Ein &amp; <b>Bold</b> &&SSS\u2026 and so on, to fifty-six)", refused},
        {accents, ""},
        {accents + "e", refused},
        {R"(\ud83d\udc69\u200d\ud83d\udc69\u200d\ud83d\udc67 Family)", ""},
        {R"(No\u00A0break)", ""},
        {R"(two\u2028lines)", refused},
        {R"(tab\there)", refused},
        {R"(zero\u200Bwidth)", refused},
        {R"(isolate\u2066d)", refused},
        {R"(c1\u009Chidden)", refused},
        {"", refused},
    };
    for (const auto& [name, sentence] : names) {
        EXPECT_EQ(problemOf(R"(,"name":")" + name + "\""), sentence) << name;
    }
}

TEST(SkinChecks, TheManifestsOwnWordsStandAsAPieceInItsProblem) {
    const auto problem = Skins::problem(
        decodeRecord<SkinManifest>(nlohmann::json::parse(R"({"id":"velmorin","name":"Neon"})")));
    // Must hold before problem is dereferenced below.
    ASSERT_TRUE(problem);
    // Views own no text; problem stays alive to the end of the test, past their last use.
    std::vector<std::string_view> outside;
    for (const Sentence::Piece& piece : problem->pieces()) {
        if (piece.outside) {
            outside.push_back(piece.text);
        }
    }
    // The sentence also says "Velmorin's own", but that wording belongs to the check; just the id
    // taken from the manifest is marked outside.
    EXPECT_EQ(outside, std::vector<std::string_view>{"velmorin"});
}

TEST(SkinChecks, PathRule) {
    // Spaces, capitals, underscores and dashes are allowed, and the extension matches in upper
    // case too.
    for (const char* good : {"images/My Back.PNG", "images/a_b-c.jpeg"}) {
        EXPECT_TRUE(Skins::isPath(good, "images", Skins::imageExtensions)) << good;
    }
    // 61 letters plus ".png" make a file name of 65 characters, not counting the folder.
    const std::string long65 = "images/" + std::string(61, 'a') + ".png";
    // The vector type is written out because the list mixes a std::string with literals.
    // "imagesx/a.png" shows that the folder must match up to its slash, not merely as a prefix.
    for (const std::string& bad : std::vector<std::string>{"images/sub/a.png", "images/.a.png", "fonts/a.png",
                                                           long65, "images/caf\u00E9.png", "images/a.bmp",
                                                           "images/", "images/../a.png", "imagesx/a.png"}) {
        EXPECT_FALSE(Skins::isPath(bad, "images", Skins::imageExtensions)) << bad;
    }
}

} // namespace
} // namespace velmorin
