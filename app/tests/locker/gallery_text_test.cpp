// The wording of the gallery sheet and the locker summary, as tables.
#include "app/appearance/gallery_text.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/text/std_text.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Turns the sentence into the text it sends, so a label can be compared with a plain string; no
// sentence stays nullopt and is never mistaken for an empty one.
std::optional<std::string> sentOf(const std::optional<Sentence>& sentence) {
    return sentence ? std::optional(sentence->sent()) : std::nullopt;
}

// The fixed values matter to the tests below: kind skin, id aurora and hash h1 are what the get
// label compares, and the sharer Ada is what the byline compares the author with.
GalleryItem shareOf(std::string status, int64_t gets = 0, std::optional<std::string> reason = std::nullopt) {
    return {.share = "abcdefgh",
            .kind = "skin",
            .id = "aurora",
            .name = "Aurora",
            .author = std::nullopt,
            .sharer = "Ada",
            .hash = "h1",
            .bytes = 10,
            .status = std::move(status),
            .reason = std::move(reason),
            .at = 0,
            .gets = gets};
}

// Covers each status with and without its extra part. A count of 0 or -2 adds nothing, 1 takes the
// singular and 5 the plural; a reason follows a colon only where there is one, and a status the
// wording doesn't know, such as archived, gives an empty line.
TEST(GalleryText, TheStatusLineOfAShare) {
    const std::pair<GalleryItem, std::string> cases[] = {
        {shareOf("waiting"), "Shared: waiting for the operators to look at it"},
        {shareOf("public", 0), "In the gallery"},
        {shareOf("public", -2), "In the gallery"},
        {shareOf("public", 1), "In the gallery: 1 member has it"},
        {shareOf("public", 5), "In the gallery: 5 members have it"},
        {shareOf("rejected"), "Not approved for the gallery"},
        {shareOf("rejected", 0, "Not yours"), "Not approved for the gallery: Not yours"},
        {shareOf("removed", 0, "Spam"), "Taken down from the gallery: Spam"},
        {shareOf("removed"), "Taken down from the gallery"},
        {shareOf("archived"), ""},
    };
    for (const auto& [item, expected] : cases) {
        // Names the failing row by its status. The four public rows share one, so there the
        // expected text tells them apart.
        SCOPED_TRACE(OutsideText::bytes(item.status));
        EXPECT_EQ(GalleryText::status(item), expected);
    }
    EXPECT_TRUE(GalleryText::isActive(shareOf("waiting")));
    EXPECT_TRUE(GalleryText::isActive(shareOf("public")));
    EXPECT_FALSE(GalleryText::isActive(shareOf("rejected")));
    EXPECT_FALSE(GalleryText::isActive(shareOf("removed")));
}

// Three outcomes: nothing held under the same kind and id gives Get, the same hash as well gives
// no label, and another hash offers to replace the held copy.
TEST(GalleryText, TheGetLabelComparesKindIdAndHash) {
    const GalleryItem item = shareOf("public");
    const LockerItem same{.kind = "skin", .id = "aurora", .name = "My Aurora", .hash = "h1"};
    const LockerItem older{.kind = "skin", .id = "aurora", .name = "My Aurora", .hash = "h0"};
    // Has the share's id but another kind, so it must not count as an older copy of the skin: on
    // its own it still leaves Get.
    const LockerItem pack{.kind = "sounds", .id = "aurora", .name = "Aurora Sounds", .hash = "h0"};
    EXPECT_EQ(sentOf(GalleryText::getLabel(item, {})), "Get");
    EXPECT_EQ(sentOf(GalleryText::getLabel(item, {pack})), "Get");
    EXPECT_EQ(GalleryText::getLabel(item, {pack, same}), std::nullopt);
    // The label quotes the name the locker holds, My Aurora, not the share's own name, Aurora.
    // Holding the same version as well doesn't take the offer away here.
    EXPECT_EQ(sentOf(GalleryText::getLabel(item, {older, same})), "Replace Your \u201CMy Aurora\u201D");
    testing::expectWordsKept(
        [&](const std::string& name) {
            // Starts from the older copy because its hash h0 differs from the share's h1; with
            // equal hashes there would be no label and the dereference below would have nothing to
            // read.
            LockerItem named = older;
            named.name = name;
            return *GalleryText::getLabel(item, {named});
        },
        {"Replace Your \u201C", "\u201D"});
    EXPECT_EQ(GalleryText::getNote(true), "Get puts it in your locker, so all your devices install it.");
    EXPECT_EQ(GalleryText::getNote(false), "It's in your locker already.");
}

// The author is left out when missing and also when it is the sharer in other letter case: ADA
// against Ada adds no maker, Grace does.
TEST(GalleryText, TheBylineNamesTheMakerOnlyWhenItIsSomeoneElse) {
    GalleryItem item = shareOf("public");
    EXPECT_EQ(GalleryText::byline(item).sent(), "Skin \u00B7 shared by Ada");
    item.author = "ADA";
    EXPECT_EQ(GalleryText::byline(item).sent(), "Skin \u00B7 shared by Ada");
    item.author = "Grace";
    item.kind = "sounds";
    EXPECT_EQ(GalleryText::byline(item).sent(), "Sound pack \u00B7 shared by Ada \u00B7 made by Grace");
    testing::expectWordsKept(
        [&item](const std::string& name) {
            GalleryItem named = item;
            named.sharer = name;
            // The added mark keeps the author different from the sharer for whatever name comes
            // in; with equal names the "made by" part would drop out and the expected pieces
            // wouldn't match.
            named.author = name + "!";
            return GalleryText::byline(named);
        },
        {"Sound pack \u00B7 shared by ", " \u00B7 made by "});
    EXPECT_EQ(GalleryText::reportTitle(item).sent(), "Report \u201CAurora\u201D?");
    // Without an item the title still forms, with nothing between the quotation marks.
    EXPECT_EQ(GalleryText::reportTitle(std::nullopt).sent(), "Report \u201C\u201D?");
    // A note is trimmed at both ends, and one that holds only white space counts as none.
    EXPECT_EQ(GalleryText::note("   \n "), std::nullopt);
    EXPECT_EQ(GalleryText::note("  not theirs \n"), "not theirs");
}

TEST(GalleryText, TheSummaryLineRoundsUsedAndCutsTheQuota) {
    struct Case {
        std::size_t items;
        int64_t used;
        int64_t quota;
        const char* tail;
    };
    const Case cases[] = {
        {0, 0, 25'000'000, "0 of 10, 0.0 of 25 MB."},
        {3, 1'234'567, 25'000'000, "3 of 10, 1.2 of 25 MB."},
        {1, 50'000, 24'999'999, "1 of 10, 0.1 of 24 MB."},
        {1, 150'000, 25'000'000, "1 of 10, 0.1 of 25 MB."},
        {10, 24'960'000, 25'000'000, "10 of 10, 25.0 of 25 MB."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.tail);
        EXPECT_EQ(GalleryText::summary(test.items, test.used, test.quota),
                  std::string("Your locker keeps your skins and sound packs for all your devices: ") +
                      test.tail);
    }
}

// Only the end of each message is compared: the pack's must stop at the house rules, which shows
// that no sentence about a preview follows.
TEST(GalleryText, TheShareQuestionAsksForAPreviewOnlyOfASkin) {
    const LockerItem skin{.kind = "skin", .id = "aurora", .name = "Aurora"};
    const LockerItem pack{.kind = "sounds", .id = "rain", .name = "Rain"};
    EXPECT_EQ(GalleryText::itemLine(skin).sent(), "Aurora (skin)");
    EXPECT_EQ(GalleryText::itemLine(pack).sent(), "Rain (sound pack)");
    EXPECT_EQ(GalleryText::shareTitle(skin).sent(), "Share \u201CAurora\u201D?");
    testing::expectWordsKept(
        [&pack](const std::string& name) { return GalleryText::itemLine({.kind = pack.kind, .name = name}); },
        {" (sound pack)"});
    EXPECT_TRUE(GalleryText::shareMessage(skin).ends_with(" A skin needs a preview.png."));
    EXPECT_TRUE(GalleryText::shareMessage(pack).ends_with("breaks the house rules."));
}

} // namespace
} // namespace velmorin
