// The room windows' rules as tables: the room window's state, title, text-only setting, new doors and
// prop offers; the directory's order and words; the people column's order and menus; the toolbar.
#include "app/rooms/directory_rules.hpp"
#include "app/rooms/people_column_rules.hpp"
#include "app/rooms/room_toolbar_rules.hpp"
#include "app/rooms/room_window_rules.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/text/std_text.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

RoomInfo room(std::string name, std::string category = "Chat") {
    return RoomInfo{.name = std::move(name), .category = std::move(category), .scene = "lobby"};
}

TEST(RoomWindowRules, StateTitleAndBanner) {
    JoinedRooms rooms;
    rooms.emplace("den", JoinedRoom(room("Den", "Games"), {}));
    ClosedRooms closed;
    closed.put("attic", "You were removed.");
    EXPECT_EQ(RoomWindowRules::shown(rooms, closed, "den"), RoomWindowRules::Shown::room);
    EXPECT_EQ(RoomWindowRules::shown(rooms, closed, "attic"), RoomWindowRules::Shown::closed);
    EXPECT_EQ(RoomWindowRules::shown(rooms, closed, "cellar"), RoomWindowRules::Shown::entering);
    EXPECT_EQ(RoomWindowRules::title(room("Den", "Games")).sent(), "Den \u2014 Games");
    EXPECT_EQ(RoomWindowRules::reconnectingText(room("Den")).sent(),
              "Reconnecting\u2026 you'll be back in Den automatically.");
    testing::expectWordsKept([](const std::string& name) { return RoomWindowRules::title(room(name, name)); },
                             {" \u2014 "});
    testing::expectWordsKept(
        [](const std::string& name) { return RoomWindowRules::reconnectingText(room(name)); },
        {"Reconnecting\u2026 you'll be back in ", " automatically."});
}

TEST(RoomWindowRules, TextOnlyKeepsSortedKeysOfRoomsAndTheRoomsTheyOverflow) {
    EXPECT_EQ(RoomWindowRules::withTextOnly("den\nlobby", room("Attic"), true), "attic\nden\nlobby");
    EXPECT_EQ(RoomWindowRules::withTextOnly("attic\nden\nlobby", room("Den"), false), "attic\nlobby");
    EXPECT_EQ(RoomWindowRules::withTextOnly("den", room("Den"), false), "");
    EXPECT_EQ(RoomWindowRules::withTextOnly("\n\nden\n", room("Den"), true), "den");
    RoomInfo overflow = room("Lobby 2");
    overflow.overflowOf = "Lobby";
    EXPECT_TRUE(RoomWindowRules::isTextOnly("lobby", overflow));
    EXPECT_FALSE(RoomWindowRules::isTextOnly("lobby 2", overflow));
    EXPECT_FALSE(RoomWindowRules::isTextOnly("", room("Den")));
}

TEST(RoomWindowRules, NewDoorsTakeTheNextFreeNumber) {
    const auto door = [](std::string id) { return Door{.id = std::move(id)}; };
    struct Case {
        int64_t seconds;
        std::vector<Door> doors;
        std::string id;
    };
    const std::vector<Case> cases{
        {1'700'000'123, {}, "door123"},
        {1'700'000'000, {}, "door0"},
        {1'700'099'999, {}, "door99999"},
        // Drawn in the same second, or 100,000 seconds apart: the next number is taken.
        {1'700'000'123, {door("door123")}, "door124"},
        {1'700'100'123, {door("door123"), door("door124")}, "door125"},
        {1'700'099'999, {door("door99999")}, "door0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        EXPECT_EQ(RoomWindowRules::newDoorID(test.seconds, test.doors), test.id);
    }
    // Drawn from lower right to upper left.
    const Door drawn = RoomWindowRules::newDoor("door1", 0.5, 0.6, -0.2, -0.3);
    EXPECT_DOUBLE_EQ(drawn.x, 0.3);
    EXPECT_DOUBLE_EQ(drawn.y, 0.3);
    EXPECT_DOUBLE_EQ(drawn.width, 0.2);
    EXPECT_DOUBLE_EQ(drawn.height, 0.3);
    EXPECT_TRUE(drawn.target.empty());
    EXPECT_FALSE(drawn.label);
}

TEST(RoomWindowRules, OffersAreAskedInTheirRoomsWindowInQueueOrder) {
    const PropOffer hat{.id = QUuid::createUuid(), .room = "Den", .from = "Sam", .emoji = "\U0001F3A9"};
    WardrobeItem picture{
        .media = MediaInfo{.id = "m1", .status = "approved"}, .emoji = "\U0001F3A9", .name = "Hat"};
    const PropOffer named{
        .id = QUuid::createUuid(), .room = "Attic", .from = "Sam", .emoji = "x", .media = picture};
    picture.name = OutsideWords();
    const PropOffer unnamed{
        .id = QUuid::createUuid(), .room = "Attic", .from = "Sam", .emoji = "x", .media = picture};

    EXPECT_EQ(RoomWindowRules::offerTitle(hat).sent(), "Sam offered you \U0001F3A9");
    EXPECT_EQ(RoomWindowRules::acceptLabel(hat), "Wear It");
    EXPECT_EQ(RoomWindowRules::offerTitle(named).sent(), "Sam offered you \u201CHat\u201D \U0001F3A9");
    EXPECT_EQ(RoomWindowRules::acceptLabel(named), "Keep and Wear It");
    EXPECT_EQ(RoomWindowRules::offerTitle(unnamed).sent(), "Sam offered you a picture prop \U0001F3A9");

    // Whatever the sender's and the prop's names, the app's words read whole and in order between them.
    const std::pair<std::optional<WardrobeItem>, std::vector<std::string>> shapes[] = {
        {std::nullopt, {" offered you "}},
        {named.media, {" offered you \u201C", "\u201D "}},
        {picture, {" offered you a picture prop "}},
    };
    for (const auto& [media, words] : shapes) {
        testing::expectWordsKept(
            [&media](const std::string& text) {
                PropOffer hostile{.from = text, .emoji = text, .media = media};
                if (hostile.media) {
                    hostile.media->emoji = text;
                    hostile.media->name = hostile.media->name.empty() ? "" : text;
                }
                return RoomWindowRules::offerTitle(hostile);
            },
            words);
    }

    const std::vector<PropOffer> queue{hat, named};
    EXPECT_EQ(RoomWindowRules::offerFor(queue, "den"), hat);
    // The attic's offer waits until the den's is answered.
    EXPECT_FALSE(RoomWindowRules::offerFor(queue, "attic"));
    EXPECT_EQ(RoomWindowRules::offerFor({named}, "attic"), named);
    EXPECT_FALSE(RoomWindowRules::offerFor({}, "den"));
}

TEST(RoomWindowRules, ABlockedMembersLinesAreLeftOut) {
    const std::vector<ChatLine> log{ChatLine::system("Mallory has joined the room"),
                                    ChatLine::make({.from = "Mallory", .text = "spam"}),
                                    ChatLine::make({.from = "Bob", .text = "hi"})};
    const auto shown =
        RoomWindowRules::shownLines(log, [](const std::string& name) { return name == "Mallory"; });
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].text, "Mallory has joined the room");
    EXPECT_EQ(shown[1].text, "hi");
}

TEST(DirectoryRules, CategoriesByTopicThenMemberRoomsThenName) {
    RoomInfo pinned = room("attic", "Games");
    pinned.pinned = true;
    const std::vector<RoomInfo> directory{room("Blues", "Music"),
                                          room("Z1", "Zeta"),
                                          room("Mine", "Member Rooms"),
                                          room("a1", "alpha"),
                                          room("Den", "Games"),
                                          room("Cellar", "Games"),
                                          pinned,
                                          room("Lower", "music")};
    const auto grouped = DirectoryRules::categories(directory, {"Games", "Music"});
    std::vector<std::string> names;
    for (const auto& category : grouped) {
        names.push_back(category.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Games", "Music", "Member Rooms", "Zeta", "alpha", "music"}));
    std::vector<std::string> games;
    for (const RoomInfo& info : grouped[0].rooms) {
        games.push_back(OutsideText::bytes(info.name));
    }
    EXPECT_EQ(games, (std::vector<std::string>{"attic", "Cellar", "Den"}));
    // No topic categories: "Member Rooms" first, then by name.
    const auto untopical = DirectoryRules::categories({room("a", "Chat"), room("b", "Member Rooms")}, {});
    EXPECT_EQ(untopical[0].name, "Member Rooms");
    EXPECT_TRUE(DirectoryRules::categories({}, {"Games"}).empty());
}

TEST(DirectoryRules, WordsOfTheDirectory) {
    EXPECT_EQ(DirectoryRules::subtitle(std::nullopt), "Pick a room. Any room.");
    EXPECT_EQ(DirectoryRules::subtitle(PublicStats{.rooms = 1, .chatting = 1}),
              "1 person chatting in 1 room");
    EXPECT_EQ(DirectoryRules::subtitle(PublicStats{}), "0 people chatting in 0 rooms");
    EXPECT_EQ(DirectoryRules::subtitle(PublicStats{.rooms = 3, .chatting = 12}),
              "12 people chatting in 3 rooms");

    const auto detail = [](const RoomInfo& info) {
        return OutsideText::shownSentenceUtf8(DirectoryRules::detail(info));
    };
    RoomInfo chess = room("Chess");
    EXPECT_EQ(detail(chess), "");
    chess.topic = "Chess";
    chess.owner = "Sam";
    EXPECT_EQ(detail(chess), "Chess \u00B7 Sam's room");
    EXPECT_EQ(DirectoryRules::detail(chess).sent(), "Chess \u00B7 Sam's room");
    chess.topic = OutsideWords();
    EXPECT_EQ(detail(chess), "Sam's room");
    // An override in the topic or a right-to-left owner can't turn the app's words between them.
    chess.topic = "Chess\u202E";
    chess.owner = "\u05D3\u05D5";
    EXPECT_EQ(detail(chess), "Chess\u21C4 \u00B7 \u2068\u05D3\u05D5\u2069's room");

    EXPECT_EQ(DirectoryRules::enteredName(" Den "), "Den");
    EXPECT_EQ(DirectoryRules::enteredName("\tDen\t"), "Den");
    EXPECT_FALSE(DirectoryRules::enteredName("  "));
    // Line breaks are not blanks here.
    EXPECT_EQ(DirectoryRules::enteredName("Den\n"), "Den\n");
}

TEST(PeopleColumnRules, HeaderAndMenus) {
    EXPECT_EQ(PeopleColumnRules::header(3), "In room (3)");

    using Item = PeopleColumnRules::Item;
    RoomInfo topic = room("Den");
    topic.canEdit = true;
    RoomInfo member = topic;
    member.ownerNumber = 7;
    RoomInfo notMine = member;
    notMine.canEdit = false;
    struct Case {
        std::string what;
        RoomInfo info;
        PeopleColumnRules::MenuFacts facts;
        std::vector<Item> items;
    };
    const std::vector<Case> cases{
        {"my own row", member, {.isMe = true, .canOffer = true}, {Item::getInfo, Item::addBuddy}},
        {"a topic room",
         topic,
         {},
         {Item::getInfo, Item::addBuddy, Item::divider, Item::block, Item::report}},
        {"a member room I manage",
         member,
         {.canOffer = true},
         {Item::getInfo, Item::addBuddy, Item::offerProp, Item::removeFromRoom, Item::divider, Item::block,
          Item::report}},
        {"a member room I may not edit",
         notMine,
         {.blocked = true},
         {Item::getInfo, Item::addBuddy, Item::divider, Item::unblock, Item::report}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(PeopleColumnRules::menu(test.info, test.facts), test.items);
    }
}

TEST(PeopleColumnRules, OfferAPropListsEmojiThenApprovedPictures) {
    using Offer = PeopleColumnRules::Offer;
    const std::vector<Prop> worn{
        {.emoji = "\U0001F3A9"}, {.emoji = "P", .media = "m0"}, {.emoji = "\U0001F576"}};
    const std::vector<WardrobeItem> wardrobe{
        {.media = MediaInfo{.id = "m1", .status = "approved"}, .emoji = "\U0001F438"},
        {.media = MediaInfo{.id = "m2", .status = "pending"}, .emoji = "x", .name = "Waiting"},
        {.media = MediaInfo{.id = "m3", .status = "approved"}, .emoji = "\U0001F451", .name = "Crown"},
    };
    EXPECT_EQ(PeopleColumnRules::offers(worn, wardrobe),
              (std::vector<Offer>{{Sentence::outside("\U0001F3A9"), "\U0001F3A9", std::nullopt},
                                  {Sentence::outside("\U0001F576"), "\U0001F576", std::nullopt},
                                  {},
                                  {Sentence::outside("\U0001F438") + " Picture", "\U0001F438", "m1"},
                                  {Sentence::of("%1 %2", {"\U0001F451", "Crown"}), "\U0001F451", "m3"}}));
    EXPECT_TRUE(PeopleColumnRules::offers({{.emoji = "P", .media = "m0"}}, {wardrobe[1]}).empty());
    EXPECT_EQ(PeopleColumnRules::offers({}, {wardrobe[0]}).size(), 1U);
}

TEST(RoomToolbarRules, WhichControlsShow) {
    using Controls = RoomToolbarRules::Controls;
    RoomInfo topic = room("Lobby");
    topic.canEdit = true;
    RoomInfo ownerless = topic;
    ownerless.owner = "Sam";
    RoomInfo locked = ownerless;
    locked.ownerNumber = 4;
    locked.locked = true;
    RoomInfo theirs = room("Den");
    theirs.owner = "Sam";
    theirs.overflowOf = "Den";
    const Sentence samsRoom = Sentence::outside("Sam") + "'s room";
    const Sentence overflowOfDen = "Overflow room: " + Sentence::outside("Den") + " was full";
    struct Case {
        std::string what;
        RoomInfo info;
        bool textOnly;
        Controls controls;
    };
    const std::vector<Case> cases{
        {"a topic room I may edit", topic, false, {.props = true, .editDoors = true}},
        {"owner without a number",
         ownerless,
         false,
         {.ownerLabel = samsRoom, .ownerSymbol = "house", .props = true, .editDoors = true}},
        {"a locked room I manage",
         locked,
         false,
         {.ownerLabel = samsRoom,
          .ownerSymbol = "lock.fill",
          .props = true,
          .editDoors = true,
          .settings = true}},
        {"text only hides the editing", locked, true, {.ownerLabel = samsRoom, .ownerSymbol = "lock.fill"}},
        {"someone else's room",
         theirs,
         true,
         {.ownerLabel = samsRoom, .ownerSymbol = "house", .overflowLabel = overflowOfDen, .report = true}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(RoomToolbarRules::controls(test.info, test.textOnly), test.controls);
    }
    RoomInfo den = room("Den");
    den.owner = "Sam";
    EXPECT_EQ(RoomToolbarRules::reportEvidence(den).text, "The room \"Den\"");
    EXPECT_EQ(RoomToolbarRules::reportEvidence(den).from, "Sam");
    den.backdrop = "b7";
    EXPECT_EQ(RoomToolbarRules::reportEvidence(den).text, "The room \"Den\" (its backdrop picture is b7)");
}

// A report opened in a room follows the room: one about the room reports it as it is now; one about
// someone in it keeps its person and lines and names the room by its new name.
TEST(RoomWindowRules, AReportInARoomFollowsTheRoomAsItIsNow) {
    RoomInfo den = room("Den");
    den.owner = "Sam";
    const ReportTarget aboutTheRoom = RoomToolbarRules::reportTarget(den);
    EXPECT_EQ(aboutTheRoom,
              (ReportTarget{.name = "Sam",
                            .evidence = {ReportedLine{.from = "Sam", .text = "The room \"Den\""}},
                            .source = "Den",
                            .room = "Den"}));
    RoomInfo now = den;
    now.name = "Lair";
    now.backdrop = "b7";
    now.owner = "Samuel";
    EXPECT_EQ(RoomWindowRules::followedReport(aboutTheRoom, now),
              (ReportTarget{.name = "Samuel",
                            .evidence = {ReportedLine{
                                .from = "Samuel", .text = "The room \"Lair\" (its backdrop picture is b7)"}},
                            .source = "Lair",
                            .room = "Lair"}));
    const ReportTarget aboutSomeone{
        .name = "Kim", .evidence = {ReportedLine{.from = "Kim", .text = "rude"}}, .source = "Den"};
    ReportTarget followed = aboutSomeone;
    followed.source = "Lair";
    EXPECT_EQ(RoomWindowRules::followedReport(aboutSomeone, now), followed);
}

} // namespace
} // namespace velmorin
