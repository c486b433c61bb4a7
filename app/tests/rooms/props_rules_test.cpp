// The props sheet's and the wardrobe's rules as tables: slots from the worn props, where a new prop
// goes, one covering slot, the slider's quarters, what Wear sends, the wardrobe cells' words and the
// name, stand-in and note of a picture of the member's own.
#include "app/rooms/props_sheet_rules.hpp"
#include "app/rooms/wardrobe_rules.hpp"
#include "app/tests/sentence_words.hpp"
#include "protocol/unicode/unicode.hpp"

#include <gtest/gtest.h>

#include <set>

namespace velmorin {
namespace {

using namespace PropsSheetRules;

// Leaves only the spots, in slot order, so one expectation can compare the number, order and
// places of all slots. Emoji and sizes drop out and are checked apart where they matter.
std::vector<PropSpot> spotsOf(const std::vector<PropSlot>& propSlots) {
    std::vector<PropSpot> spots;
    for (const PropSlot& slot : propSlots) {
        spots.push_back(slot.spot);
    }
    return spots;
}

// slotsFrom keeps the order of the props and turns each free position into a named spot. The first
// two props stand at the same (0.7, 0.4), yet only the first becomes the right hand, 0.05 away on
// each axis from (0.75, 0.35): covers = true outranks the position and makes the second "instead".
TEST(PropsSheetRules, WornPropsBecomeSlotsAtTheirNearestSpots) {
    const std::vector<PropSlot> propSlots = slotsFrom({
        Prop{.emoji = "\U0001F3A9", .x = 0.7, .y = 0.4},
        Prop{.emoji = "\U0001F47B", .x = 0.7, .y = 0.4, .size = 1.5, .covers = true},
        // Halfway between "On head" and "On face": the earlier spot wins.
        Prop{.emoji = "\U0001F338", .x = 0, .y = -0.45, .covers = false},
    });
    EXPECT_EQ(spotsOf(propSlots),
              (std::vector<PropSpot>{PropSpot::rightHand, PropSpot::instead, PropSpot::head}));
    // A prop that came without a size gets a slot of size 1, while a given size is kept.
    EXPECT_EQ(propSlots[0].size, 1);
    EXPECT_EQ(propSlots[1].size, 1.5);
    EXPECT_TRUE(slotsFrom({}).empty());
}

// add appends a slot of size 1 and picks the spot itself: the three props all carry (0.8, -0.9),
// the floating spot, and still go to head, face and left hand. A fourth is refused with false and
// the list stays as it was.
TEST(PropsSheetRules, NewPropsTakeTheFirstFreeSpotUntilThreeAreWorn) {
    std::vector<PropSlot> propSlots;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(add(propSlots, Prop{.emoji = "\U0001F3A9", .x = 0.8, .y = -0.9}));
    }
    EXPECT_EQ(spotsOf(propSlots),
              (std::vector<PropSpot>{PropSpot::head, PropSpot::face, PropSpot::leftHand}));
    EXPECT_FALSE(add(propSlots, Prop{.emoji = "\U0001F451"}));
    EXPECT_EQ(propSlots.size(), 3U);
    EXPECT_EQ(propSlots[2].size, 1);

    // A freed spot is taken again before the later ones.
    std::vector<PropSlot> moved =
        slotsFrom({Prop{.emoji = "a", .x = 0, .y = -0.05}, Prop{.emoji = "b", .x = 0.8, .y = -0.9}});
    // Face and floating are taken, so "c" goes to the head. Its slot still comes last: spots are
    // picked by preference, slots are kept in order of arrival.
    add(moved, Prop{.emoji = "c"});
    EXPECT_EQ(spotsOf(moved), (std::vector<PropSpot>{PropSpot::face, PropSpot::floating, PropSpot::head}));
}

TEST(PropsSheetRules, OnlyOneSlotCoversTheAvatar) {
    std::vector<PropSlot> propSlots{
        {.spot = PropSpot::instead}, {.spot = PropSpot::head}, {.spot = PropSpot::floating}};
    // Slot 0 covers the avatar until slot 2 asks to; it is then moved to the face, not dropped,
    // and keeps its place in the list.
    choose(propSlots, 2, PropSpot::instead);
    EXPECT_EQ(spotsOf(propSlots), (std::vector<PropSpot>{PropSpot::face, PropSpot::head, PropSpot::instead}));
    // Choosing it again for the same slot keeps it there.
    choose(propSlots, 2, PropSpot::instead);
    EXPECT_EQ(propSlots[2].spot, PropSpot::instead);
    // With three slots there is no index 7; choose leaves the list as it was instead of reaching
    // past its end.
    choose(propSlots, 7, PropSpot::head);
    EXPECT_EQ(spotsOf(propSlots), (std::vector<PropSpot>{PropSpot::face, PropSpot::head, PropSpot::instead}));
}

// A size goes to the nearest quarter within 0.5 to 2. 0.62 is 2.48 quarters and falls to 0.5;
// 0.625 is 2.5 quarters and rises to 0.75, where rounding halves to even would give 0.5. 0.3 and
// 2.4 lie outside and end at the limits. Quarters are exact in a double, which is why plain
// equality works here.
TEST(PropsSheetRules, TheSliderSetsWholeQuartersWithHalvesAwayFromZero) {
    const std::pair<double, double> cases[] = {
        {0.5, 0.5}, {0.62, 0.5},   {0.625, 0.75}, {0.99, 1.0}, {1.12, 1.0}, {1.125, 1.25},
        {1.5, 1.5}, {1.874, 1.75}, {1.875, 2.0},  {2.0, 2.0},  {0.3, 0.5},  {2.4, 2.0},
    };
    for (const auto& [set, kept] : cases) {
        EXPECT_EQ(roundedSize(set), kept) << set;
    }
    // Goes through every slider position, both ends included: the seven sizes can all be reached
    // and no position gives an eighth.
    std::set<double> reached;
    for (int step = 0; step <= sliderSteps; ++step) {
        reached.insert(roundedSize(sizeAt(step)));
    }
    EXPECT_EQ(reached, (std::set<double>{0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0}));
    // The two conversions must undo each other for a kept size, or opening the sheet would shift
    // it. In hundredths counted from 0.5, size 1 is step 50 and size 1.75 is step 125.
    EXPECT_EQ(stepOf(1.0), 50);
    EXPECT_EQ(sizeAt(stepOf(1.75)), 1.75);
}

TEST(PropsSheetRules, WearSendsEachSlotAtItsSpot) {
    // The slot's spot and size win over what its prop brought: the hat carries (0.7, 0.7), size 2
    // and covers, and goes out at the head's (0, -0.85), not covering and with no size set, as its
    // slot has size 1.
    const std::vector<PropSlot> propSlots{
        {.prop = Prop{.emoji = "\U0001F3A9", .x = 0.7, .y = 0.7, .size = 2, .covers = true},
         .spot = PropSpot::head,
         .size = 1},
        {.prop = Prop{.emoji = ""}, .spot = PropSpot::face},
        {.prop = Prop{.emoji = "", .media = "m1", .url = "https://x/m1.png", .animated = true},
         .spot = PropSpot::instead,
         .size = 1.25},
        {.prop = Prop{.emoji = "\U0001F338"}, .spot = PropSpot::floating, .size = 0.5},
    };
    // Four slots give three props. An empty emoji without a picture is skipped, while an empty
    // emoji with media stays, because the picture is what is worn. The "instead" spot sets covers;
    // media, url and animated pass through unchanged.
    EXPECT_EQ(worn(propSlots), (std::vector<Prop>{
                                   Prop{.emoji = "\U0001F3A9", .x = 0, .y = -0.85},
                                   Prop{.emoji = "",
                                        .x = 0,
                                        .y = 0,
                                        .media = "m1",
                                        .url = "https://x/m1.png",
                                        .size = 1.25,
                                        .covers = true,
                                        .animated = true},
                                   Prop{.emoji = "\U0001F338", .x = 0.8, .y = -0.9, .size = 0.5},
                               }));
    EXPECT_TRUE(worn({}).empty());
}

TEST(PropsSheetRules, EmojiFieldsKeepTheirFirstCharacterAndTheSuggestionsTheirSelectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"\U0001F3A9\U0001F451", "\U0001F3A9"},
        // A family joined with zero-width joiners is one character.
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467x", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"\u2615\uFE0F\u2615", "\u2615\uFE0F"},
        {"ab", "a"},
        {"", ""},
    };
    // The cut falls after one whole character as a reader sees it, not after one code point: the
    // joined family is five code points and stays together. Whether the text is an emoji plays no
    // part, so "ab" gives "a".
    for (const auto& [typed, kept] : cases) {
        EXPECT_EQ(typedEmoji(typed), kept) << typed;
    }
    // The order matters beyond looks: the sheet's tests press suggestions by index, such as
    // suggestion0 for the hat and suggestion9 for the coffee.
    EXPECT_EQ(suggestions.size(), 20U);
    EXPECT_EQ(suggestions.front(), "\U0001F3A9");
    EXPECT_EQ(suggestions[4], "\U0001F576\uFE0F");
    EXPECT_EQ(suggestions[9], "\u2615\uFE0F");
    EXPECT_EQ(suggestions[12], "\u2B50\uFE0F");
    EXPECT_EQ(suggestions.back(), "\U0001FA84");
    for (const std::string_view emoji : suggestions) {
        EXPECT_EQ(unicode::graphemeCount(emoji), 1U) << emoji;
    }
}

// A wardrobe entry that varies only in id, status, source and giver. It has no picture address, so
// a test that needs one sets url or previewURL itself.
WardrobeItem item(std::string id, std::string status, std::string source,
                  std::optional<std::string> from = std::nullopt) {
    return WardrobeItem{.media = MediaInfo{.id = std::move(id), .status = std::move(status)},
                        .emoji = "\U0001F339",
                        .name = "Rose",
                        .source = std::move(source),
                        .from = std::move(from)};
}

// Status is looked at before source: only the approved items can be worn, and the rejected gift
// says that it waits, not that it is from Grace. Removal goes by source here: the starter stays,
// gifts and own pictures can go even while they wait.
TEST(WardrobeRules, CellsSayWhoseTheyAreAndWhetherTheyWait) {
    struct Case {
        WardrobeItem item;
        std::string tooltip;
        bool wearable;
        bool removable;
    };
    const Case cases[] = {
        {item("s1", "approved", "starter"), "Everyone has this one", true, false},
        {item("g1", "approved", "gift", "Grace"), "From Grace", true, true},
        {item("o1", "approved", "own"), "Yours", true, true},
        {item("o2", "pending", "own"), "Waiting for an operator's approval before you can wear it", false,
         true},
        {item("o3", "rejected", "gift", "Grace"), "Waiting for an operator's approval before you can wear it",
         false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.item.media.id);
        EXPECT_EQ(WardrobeRules::tooltip(test.item), test.tooltip);
        EXPECT_EQ(WardrobeRules::wearable(test.item), test.wearable);
        EXPECT_EQ(WardrobeRules::removable(test.item), test.removable);
    }
    WardrobeItem unnamed = item("o4", "approved", "own");
    EXPECT_EQ(WardrobeRules::label(unnamed), "Rose");
    // A default-made name holds no words, so the label falls back to the emoji.
    unnamed.name = OutsideWords();
    EXPECT_EQ(WardrobeRules::label(unnamed), "\U0001F339");
    // No address at first, then the preview alone, then both: the full picture is preferred as
    // soon as there is one.
    EXPECT_EQ(WardrobeRules::pictureAddress(unnamed), std::nullopt);
    unnamed.media.previewURL = "https://x/preview.png";
    EXPECT_EQ(WardrobeRules::pictureAddress(unnamed), "https://x/preview.png");
    unnamed.media.url = "https://x/full.png";
    EXPECT_EQ(WardrobeRules::pictureAddress(unnamed), "https://x/full.png");
}

TEST(WardrobeRules, ACellPutsOnItsPictureOnlyWhenWearableAndThereIsRoom) {
    WardrobeItem rose = item("g1", "approved", "gift", "Grace");
    rose.media.url = "https://x/rose.png";
    rose.media.previewURL = "https://x/rose-small.png";
    // The prop takes the full picture's address although a preview is at hand, and the item's id
    // as its media.
    EXPECT_EQ(WardrobeRules::propFor(rose, {}),
              (Prop{.emoji = "\U0001F339", .x = 0, .y = 0, .media = "g1", .url = "https://x/rose.png"}));
    EXPECT_EQ(WardrobeRules::propFor(item("o2", "pending", "own"), {}), std::nullopt);
    // Three slots count as full even when they are default-made, the same limit that add keeps.
    EXPECT_EQ(WardrobeRules::propFor(rose, std::vector<PropSlot>(3)), std::nullopt);
}

// The name is the last part of the path without its last extension, cut to 24 characters.
// "party.hat.gif" loses only ".gif", and ".png" stays because nothing stands before its dot. The
// row of 25 hats comes back as 24, so characters are counted and not bytes, of which each hat
// takes four in UTF-8.
TEST(WardrobeRules, AnOwnPictureIsNamedAfterItsFileAndSavedWithAStandIn) {
    const std::pair<std::string, std::string> names[] = {
        {"/home/ada/Pictures/hat.png", "hat"},
        {"/home/ada/party.hat.gif", "party.hat"},
        {"/home/ada/.png", ".png"},
        {"noextension", "noextension"},
        {"/tmp/a-very-long-picture-name-indeed.png", "a-very-long-picture-name"},
        {"/tmp/"
         "\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9"
         "\U0001F3A9"
         "\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9"
         "\U0001F3A9"
         "\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9.png",
         "\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9"
         "\U0001F3A9"
         "\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9"
         "\U0001F3A9"
         "\U0001F3A9\U0001F3A9\U0001F3A9\U0001F3A9"},
    };
    for (const auto& [path, name] : names) {
        EXPECT_EQ(WardrobeRules::nameOfFile(path), name) << path;
    }
    EXPECT_EQ(WardrobeRules::savedEmoji(""), "\u2B50");
    EXPECT_EQ(WardrobeRules::savedEmoji("\U0001F3A9"), "\U0001F3A9");
    EXPECT_EQ(WardrobeRules::savedNote(MediaInfo{.status = "approved"}, "Hat"), std::nullopt);
    EXPECT_EQ(WardrobeRules::savedNote(MediaInfo{.status = "pending"}, "Hat")->sent(),
              "\u201CHat\u201D is waiting for an operator. You can wear it once it's approved.");
    // Hands over a function that builds the note around a given name, and the fixed words expected
    // before and after that name. The dereference inside relies on a pending picture having a
    // note.
    testing::expectWordsKept(
        [](const std::string& name) {
            return *WardrobeRules::savedNote(MediaInfo{.status = "pending"}, name);
        },
        {"\u201C", "\u201D is waiting for an operator. You can wear it once it's approved."});
}

} // namespace
} // namespace velmorin
