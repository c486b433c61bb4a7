// The rules of the room editing sheets as tables: the category picker's items, who runs a room and
// what a save sends, the people lists, the door sheet's destinations and door lists, and the New
// Room sheet's words.
#include "app/rooms/category_picker_rules.hpp"
#include "app/rooms/door_sheet_rules.hpp"
#include "app/rooms/new_room_rules.hpp"
#include "app/rooms/room_settings_rules.hpp"
#include "app/tests/sentence_words.hpp"

#include <QString>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using Item = CategoryPickerRules::Item;

// The list starts with two fixed rows, the members' rooms and a divider, and the topics follow in
// the order given. The current category gets a row of its own at the end only when no row's value
// equals it exactly. With the topics Games and Music, "Music" adds nothing, while "games" becomes
// a fifth row.
TEST(CategoryPickerRules, MemberRoomsDividerTopicsAndAnUnknownCategory) {
    const Item member{.shown = "Member Rooms (not in a topic)", .value = "Member Rooms"};
    const Item divider{.divider = true};
    const std::vector<std::string> topics{"Games", "Music"};
    const struct {
        const char* name;
        std::vector<std::string> topics;
        std::string category;
        std::vector<Item> expected;
    } cases[] = {
        {"no topics known", {}, "Member Rooms", {member, divider}},
        {"no topics, other category", {}, "Games", {member, divider, {.shown = "Games", .value = "Games"}}},
        {"known category",
         topics,
         "Music",
         {member, divider, {.shown = "Games", .value = "Games"}, {.shown = "Music", .value = "Music"}}},
        {"case differs",
         topics,
         "games",
         {member,
          divider,
          {.shown = "Games", .value = "Games"},
          {.shown = "Music", .value = "Music"},
          {.shown = "games", .value = "games"}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(CategoryPickerRules::items(test.topics, test.category), test.expected);
    }
    // Only an empty topic list is a reason to ask the server, so a session that already knows
    // categories costs no request.
    EXPECT_TRUE(CategoryPickerRules::asksForCategories({}));
    EXPECT_FALSE(CategoryPickerRules::asksForCategories(topics));
}

// Powers come from two equal account numbers or from the operator flag. Two missing numbers would
// compare equal as plain optionals, so the fourth case pins that absence never counts as a match.
TEST(RoomSettingsRules, OwnerPowersComeFromTheOwnersNumberOrBeingAnOperator) {
    using RoomSettingsRules::hasOwnerPowers;
    EXPECT_TRUE(hasOwnerPowers(1001, 1001, false));
    EXPECT_FALSE(hasOwnerPowers(1001, 1002, false));
    EXPECT_TRUE(hasOwnerPowers(1001, 1002, true));
    EXPECT_FALSE(hasOwnerPowers(std::nullopt, std::nullopt, false));
    EXPECT_FALSE(hasOwnerPowers(1001, std::nullopt, false));
}

// The typed name is trimmed before it is compared with the room's. Blank or equal means no rename,
// but the comparison respects letter case, so "DEN" does rename "Den". The room member already
// carries the new name, because the update goes out after the rename. The category needs both a
// change and a server with topic rooms.
TEST(RoomSettingsRules, ASaveRenamesOnlyForANewNameAndSendsTheCategoryOnlyWhenItChanged) {
    using RoomSettingsRules::Rename;
    using RoomSettingsRules::Save;
    const RoomInfo den{.name = "Den", .category = "Games", .topic = "Board games", .scene = "lobby"};
    // Only the name and the category vary between cases. The blanks around the topic are there to
    // show that, unlike the name, it is sent exactly as typed.
    const auto fields = [](std::string name, std::string category) {
        return RoomSettingsRules::Fields{.name = std::move(name),
                                         .topic = " chess ",
                                         .scene = "arcade",
                                         .locked = false,
                                         .category = std::move(category)};
    };
    const struct {
        const char* name;
        RoomSettingsRules::Fields fields;
        bool topicRooms;
        Save expected;
    } cases[] = {
        {"same name with blanks",
         fields("\u3000 Den\t", "Games"),
         true,
         {.room = "Den", .topic = " chess ", .scene = "arcade"}},
        {"cleared name", fields("  ", "Games"), true, {.room = "Den", .topic = " chess ", .scene = "arcade"}},
        {"letter case only",
         fields("DEN", "Games"),
         true,
         {.rename = Rename{"Den", "DEN"}, .room = "DEN", .topic = " chess ", .scene = "arcade"}},
        {"new name, category changed",
         fields(" Lair ", "Music"),
         true,
         {.rename = Rename{"Den", "Lair"},
          .room = "Lair",
          .topic = " chess ",
          .scene = "arcade",
          .category = "Music"}},
        {"category changed without topic rooms",
         fields("Den", "Music"),
         false,
         {.room = "Den", .topic = " chess ", .scene = "arcade"}},
        {"back to the members' rooms",
         fields("Den", "Member Rooms"),
         true,
         {.room = "Den", .topic = " chess ", .scene = "arcade", .category = "Member Rooms"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Members that an expected Save leaves out hold their defaults, so a rename or category
        // that shouldn't be sent fails the comparison.
        EXPECT_EQ(RoomSettingsRules::save(den, test.fields, test.topicRooms), test.expected);
    }
}

// While the sheet is open the server changes the room: what the member left as the room had it
// follows, what they changed stays, field by field, so Save sends back nothing they didn't change.
TEST(RoomSettingsRules, FieldsTheMemberLeftFollowTheRoomAndTheirChangesStay) {
    using RoomSettingsRules::Fields;
    const RoomInfo opened{.name = "Den", .category = "Games", .topic = "Board games", .scene = "lobby"};
    const Fields was = RoomSettingsRules::fieldsOf(opened);
    EXPECT_EQ(
        was,
        (Fields{
            .name = "Den", .topic = "Board games", .scene = "lobby", .locked = false, .category = "Games"}));
    // Each field differs from its counterpart in the opened room, so a field that wrongly stays
    // behind shows up in the first case.
    const Fields now{
        .name = "Lair", .topic = "Chess only", .scene = "arcade", .locked = true, .category = "Music"};
    // Each row is a three-way merge: a typed field equal to the old room's takes the new room's
    // value, and any other typed value is kept. In the last row the topic is still "Board games"
    // and becomes "Chess only", while the scene "rooftop" differs from "lobby" and stays.
    const struct {
        const char* name;
        Fields typed;
        Fields shown;
    } cases[] = {
        {"nothing typed: everything follows", was, now},
        {"a typed name and topic stay",
         Fields{.name = "Snug", .topic = "Mine", .scene = "lobby", .category = "Games"},
         Fields{.name = "Snug", .topic = "Mine", .scene = "arcade", .locked = true, .category = "Music"}},
        {"a cleared topic is a change too",
         Fields{.name = "Den", .topic = "", .scene = "lobby", .category = "Games"},
         Fields{.name = "Lair", .topic = "", .scene = "arcade", .locked = true, .category = "Music"}},
        {"only the case of the name changed is a change",
         Fields{.name = "DEN",
                .topic = "Board games",
                .scene = "rooftop",
                .locked = true,
                .category = "Member Rooms"},
         Fields{.name = "DEN",
                .topic = "Chess only",
                .scene = "rooftop",
                .locked = true,
                .category = "Member Rooms"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(RoomSettingsRules::followed(test.typed, was, now), test.shown);
    }
    // Renamed away and back: the name the sheet shows is the room's again, and Save renames nothing.
    const Fields back = RoomSettingsRules::followed(RoomSettingsRules::followed(was, was, now), now, was);
    // The inner call gives the new room's fields. The outer call then takes those as the old
    // state, finds nothing typed, and returns the first fields again.
    EXPECT_EQ(back, was);
    EXPECT_EQ(RoomSettingsRules::save(opened, back, true).rename, std::nullopt);
}

// Empty lists are left out, and the rest come in a fixed order. Co-owners and allowed people keep
// the order they were given in, while removed people are sorted by name with capitals first:
// "Zoe", "al", "bob". The numbers stored beside them, 5, 9 and 1, play no part in that order.
TEST(RoomSettingsRules, ListsWithNamesOnlyAndTheirChangeWords) {
    const RoomPeople people{
        .coOwners = {"zed", "Amy"}, .allowed = {}, .removed = {{"bob", 5}, {"Zoe", 9}, {"al", 1}}};
    using List = RoomSettingsRules::PeopleList;
    const List coOwners{.title = "Co-owners (can change the room, and let people in or out)",
                        .names = {"zed", "Amy"}};
    const List removed{.title = "Removed for now", .names = {"Zoe", "al", "bob"}, .change = "unremove"};
    // The two expected co-owner lists differ only in the change word. Without owner powers it is
    // empty, which leaves the list to be read but not changed; the removed list can be changed
    // either way.
    List owned = coOwners;
    owned.change = "notCoOwner";
    EXPECT_EQ(RoomSettingsRules::peopleLists(people, true), (std::vector<List>{owned, removed}));
    EXPECT_EQ(RoomSettingsRules::peopleLists(people, false), (std::vector<List>{coOwners, removed}));
    EXPECT_TRUE(RoomSettingsRules::peopleLists(RoomPeople{}, true).empty());
    const RoomPeople allowed{.allowed = {"b", "a"}};
    EXPECT_EQ(
        RoomSettingsRules::peopleLists(allowed, false),
        (std::vector<List>{{.title = "Allowed in while locked", .names = {"b", "a"}, .change = "disallow"}}));
    EXPECT_EQ(RoomSettingsRules::title(RoomInfo{.name = "Den"}).sent(), "Den Settings");
    // The function builds the title from whatever name it is handed, and the list holds the fixed
    // words that must survive around that name.
    testing::expectWordsKept(
        [](const std::string& name) { return RoomSettingsRules::title(RoomInfo{.name = name}); },
        {" Settings"});
    EXPECT_EQ(RoomSettingsRules::deleteTitle(RoomInfo{.name = "Den"}).sent(), "Delete Den?");
    testing::expectWordsKept(
        [](const std::string& name) { return RoomSettingsRules::deleteTitle(RoomInfo{.name = name}); },
        {"Delete ", "?"});
}

// The room itself is recognised whatever its letter case, so "DEN" goes when the room is "Den".
// The category is matched exactly: "User Rooms" hides Scratch, but "user rooms" leaves Zoo in.
// Capitals sort before small letters, and repeated names such as Attic, or the two spellings of
// Café, each keep their own entry.
TEST(DoorSheetRules, DestinationsLeaveOutUserRoomsAndTheRoomItselfInCanonicalOrder) {
    const std::vector<RoomInfo> directory{
        {.name = "lounge", .category = "Chat"},        {.name = "DEN", .category = "Games"},
        {.name = "Attic", .category = "Member Rooms"}, {.name = "Scratch", .category = "User Rooms"},
        {.name = "Zoo", .category = "user rooms"},     {.name = "Cafe\u0301", .category = "Chat"},
        {.name = "Caf\u00E9", .category = "Chat"},     {.name = "Attic", .category = "Chat"},
    };
    EXPECT_EQ(DoorSheetRules::destinations(directory, "Den"),
              (std::vector<std::string>{"Attic", "Attic", "Cafe\u0301", "Caf\u00E9", "Zoo", "lounge"}));
    EXPECT_TRUE(DoorSheetRules::destinations({}, "Den").empty());
}

TEST(DoorSheetRules, TargetsTitlesAndLabels) {
    const Door existing{.id = "door7", .target = "Garden", .label = "out"};
    const Door drawn{.id = "door8"};
    const std::vector<std::string> listed{"Attic", "Den"};
    // A new door starts at the first listed room, or at an empty target when there is none. An
    // existing door keeps its target even if the list lacks it, as with Garden here.
    EXPECT_EQ(DoorSheetRules::startingTarget(drawn, true, listed), "Attic");
    EXPECT_EQ(DoorSheetRules::startingTarget(drawn, true, {}), "");
    EXPECT_EQ(DoorSheetRules::startingTarget(existing, false, listed), "Garden");
    // This is the rule for a directory that arrives later: only an empty target is filled from the
    // list, so a choice already made isn't overwritten.
    EXPECT_EQ(DoorSheetRules::targetAfter("", listed), "Attic");
    EXPECT_EQ(DoorSheetRules::targetAfter("Garden", listed), "Garden");
    EXPECT_EQ(DoorSheetRules::targetAfter("", {}), "");
    EXPECT_EQ(DoorSheetRules::title(drawn, true).sent(), "New Door");
    EXPECT_EQ(DoorSheetRules::title(existing, false).sent(), "Door to Garden");
    testing::expectWordsKept(
        [&](const std::string& target) {
            // The door is copied so that each name tried starts from the same existing door.
            Door far = existing;
            far.target = target;
            return DoorSheetRules::title(far, false);
        },
        {"Door to "});
    EXPECT_EQ(DoorSheetRules::confirmLabel(true), "Add Door");
    EXPECT_EQ(DoorSheetRules::confirmLabel(false), "Save");
    EXPECT_EQ(DoorSheetRules::labelPlaceholder("Attic"), "to Attic");
    // Characters that could upset the line are swapped for visible ones: the right-to-left
    // override U+202E becomes U+21C4 and the control character U+009C becomes U+FFFD.
    EXPECT_EQ(DoorSheetRules::labelPlaceholder("Work\u202Eshop\u009Cx"), "to Work\u21C4shop\uFFFDx");
    // A right-to-left name is wrapped in the isolates U+2068 and U+2069, so its direction doesn't
    // reorder the words around it.
    EXPECT_EQ(DoorSheetRules::labelPlaceholder("\u05D0\u05D1"), "to \u2068\u05D0\u05D1\u2069");
    // With no target there is no placeholder at all, rather than a dangling "to ".
    EXPECT_EQ(DoorSheetRules::labelPlaceholder(""), "");
    // A label of nothing but blanks, the wide space U+2003 included, clears the old label "out".
    // Any other label is kept untrimmed, line break and all.
    EXPECT_EQ(DoorSheetRules::edited(existing, "Attic", " \u2003 ").label, std::nullopt);
    EXPECT_EQ(DoorSheetRules::edited(existing, "Attic", "  up \n").label,
              std::optional<std::string>("  up \n"));
    EXPECT_EQ(DoorSheetRules::edited(existing, "Attic", "x").target, "Attic");
}

// Doors are matched by id. Saving takes the old entry out and appends the changed one, so a, b, c
// with b saved gives "acb". A room without a door list counts as one with no doors: saving gives
// just the new door, and removing gives an empty list.
TEST(DoorSheetRules, ASavedDoorMovesToTheEndAndARemovalKeepsTheOrder) {
    const std::vector<Door> doors{{.id = "a"}, {.id = "b", .target = "Old"}, {.id = "c"}};
    const Door changed{.id = "b", .target = "New"};
    // Joins the one-letter ids so that a list's order can be compared as one short string.
    const auto ids = [](const std::vector<Door>& list) {
        std::string joined;
        for (const Door& door : list) {
            joined += door.id;
        }
        return joined;
    };
    EXPECT_EQ(ids(DoorSheetRules::saved(doors, changed)), "acb");
    EXPECT_EQ(DoorSheetRules::saved(doors, changed).back().target, "New");
    EXPECT_EQ(ids(DoorSheetRules::saved(std::nullopt, changed)), "b");
    EXPECT_EQ(ids(DoorSheetRules::removed(doors, "b")), "ac");
    EXPECT_EQ(ids(DoorSheetRules::removed(std::nullopt, "b")), "");
}

TEST(NewRoomRules, IntroductionNoteCategoryAndKey) {
    EXPECT_EQ(NewRoomRules::introduction(), "A room of your own: it stays when everyone leaves, and you "
                                            "decide its look, its doors, and who comes in. "
                                            "You can have up to 3.");
    // A room outside the topics has no note, and below it sends no category either; the absent
    // value stands for the default in both.
    EXPECT_EQ(NewRoomRules::categoryNote("Member Rooms"), std::nullopt);
    EXPECT_EQ(NewRoomRules::categoryNote("Games"), "Listed in the Chat Rooms directory under Games, for "
                                                   "everyone to find. Your account needs to be 7 days old.");
    // The category is treated like a door's target: U+202E is replaced and the right-to-left text
    // isolated before it goes into the sentence.
    EXPECT_TRUE(NewRoomRules::categoryNote("\u05D0\u202E")
                    ->starts_with("Listed in the Chat Rooms directory under \u2068\u05D0\u21C4\u2069, for"));
    EXPECT_EQ(NewRoomRules::categorySent("Member Rooms"), std::nullopt);
    // Only the exact spelling "Member Rooms" stands for no category. Another letter case is sent
    // on as it is.
    EXPECT_EQ(NewRoomRules::categorySent("member rooms"), std::optional<std::string>("member rooms"));
    // The no-break space counts as blank too, so a name that looks empty can't be used.
    EXPECT_FALSE(NewRoomRules::canCreate(" \t\u00A0"));
    EXPECT_TRUE(NewRoomRules::canCreate(" x "));
    // The key is the name trimmed and in small letters, the form in which the session's joined
    // rooms are looked up.
    EXPECT_EQ(NewRoomRules::roomKey("  Jazz Cellar\t"), "jazz cellar");
}

} // namespace
} // namespace velmorin
