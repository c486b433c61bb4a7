// What the rooms announce (a room's lines by rows, its people, its description, a room come or
// gone), the member's sends that windows make through the model, and which prop offers are kept.
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/tests/signed_on_session.hpp"
#include "protocol/records/text_limits.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::SignedOnSession;

RoomInfo named(std::string name) {
    return RoomInfo{.name = std::move(name), .category = "Chat", .scene = "lobby"};
}

Occupant standing(std::string name) {
    return Occupant{.name = std::move(name), .avatar = "\U0001F642", .x = 0.5, .y = 0.5};
}

// Each spy's arguments, as texts, so that a table compares them at once.
struct Announcements {
    explicit Announcements(Rooms& rooms)
        : whole(&rooms, &Rooms::roomsChanged), lines(&rooms, &Rooms::linesAppended),
          people(&rooms, &Rooms::occupantsChanged), person(&rooms, &Rooms::occupantChanged),
          info(&rooms, &Rooms::roomInfoChanged), added(&rooms, &Rooms::roomAdded),
          removed(&rooms, &Rooms::roomRemoved) {}

    static std::vector<std::string> of(QSignalSpy& spy) {
        std::vector<std::string> found;
        for (const QList<QVariant>& call : spy) {
            std::string text;
            for (const QVariant& argument : call) {
                text += (text.empty() ? "" : " ") + (argument.metaType() == QMetaType::fromType<std::string>()
                                                         ? argument.value<std::string>()
                                                         : argument.toString().toStdString());
            }
            found.push_back(text);
        }
        spy.clear();
        return found;
    }

    QSignalSpy whole, lines, people, person, info, added, removed;
};

class RoomChangesTest : public SignedOnSession {};

TEST_F(RoomChangesTest, EachChangeNamesTheRoomAndWhatItTouched) {
    Announcements heard(client->rooms());
    using Texts = std::vector<std::string>;

    deliver(server::RoomState{.room = named("Den"), .occupants = {standing("Ada"), standing("Bob")}});
    EXPECT_EQ(Announcements::of(heard.added), Texts{"den"});
    // The arrival line is the log's first row.
    EXPECT_EQ(Announcements::of(heard.lines), Texts{"den 0 0"});
    EXPECT_TRUE(Announcements::of(heard.people).empty());

    deliver(std::vector<ServerMessage>{
        server::Said{.room = "Den", .from = "Bob", .text = "hi", .id = "s1", .at = 1},
        server::Moved{.room = "den", .name = "Bob", .x = 0.2, .y = 0.3},
        server::Said{.room = "Elsewhere", .from = "Bob", .text = "not here", .id = "s2", .at = 2},
    });
    EXPECT_EQ(Announcements::of(heard.lines), Texts{"den 1 1"});
    // The balloon, then the step: each Bob's alone, never the whole room's.
    EXPECT_EQ(Announcements::of(heard.person), (Texts{"den bob", "den bob"}));
    EXPECT_TRUE(Announcements::of(heard.people).empty());
    EXPECT_EQ(client->rooms().rooms().at("den").occupants.at("bob").x, 0.2);

    // Who arrives, who leaves, whose avatar and props change: that person alone. Someone the room
    // doesn't hold, or a room Ada isn't in, announces nobody.
    deliver(std::vector<ServerMessage>{
        server::Entered{.room = "Den", .occupant = standing("Cy")},
        server::AvatarChanged{.room = "Den", .name = "CY", .avatar = "\U0001F98A"},
        server::PropsChanged{.room = "Den", .name = "Bob", .props = {Prop{.emoji = "\U0001F3A9"}}},
        server::Moved{.room = "Den", .name = "Nobody", .x = 0.1, .y = 0.1},
        server::PropsChanged{.room = "Den", .name = "Nobody", .props = {}},
        server::Entered{.room = "Elsewhere", .occupant = standing("Dee")},
        server::Left{.room = "Den", .name = "Cy"},
        server::Left{.room = "Den", .name = "Cy"},
    });
    EXPECT_EQ(Announcements::of(heard.person), (Texts{"den cy", "den cy", "den bob", "den cy"}));
    EXPECT_TRUE(Announcements::of(heard.people).empty());
    EXPECT_FALSE(client->rooms().rooms().at("den").occupants.contains("cy"));
    Announcements::of(heard.lines);

    RoomInfo changed = named("Den");
    changed.topic = "Board games";
    deliver(server::RoomChanged{.room = changed});
    EXPECT_EQ(Announcements::of(heard.info), Texts{"den"});

    // The whole state again with the same description touches only the people.
    deliver(server::RoomState{.room = changed, .occupants = {standing("Ada")}});
    EXPECT_TRUE(Announcements::of(heard.info).empty());
    EXPECT_EQ(Announcements::of(heard.people), Texts{"den"});
    EXPECT_TRUE(Announcements::of(heard.added).empty());

    client->rooms().setProps({Prop{.emoji = "\U0001F3A9"}});
    EXPECT_EQ(Announcements::of(heard.person), Texts{"den ada"});

    deliver(server::RoomClosed{.room = "Den", .reason = "Closed for the night."});
    EXPECT_EQ(Announcements::of(heard.removed), Texts{"den"});
    EXPECT_TRUE(Announcements::of(heard.lines).empty());

    // Only the description reaches the whole list's readers; lines and people never do.
    EXPECT_EQ(heard.whole.count(), 1);
}

// A rename in a room the member is in changes its people and writes its line as the log's next row,
// at once, so that an open window shows it with the people.
TEST_F(RoomChangesTest, ARenameInARoomIsItsNextRow) {
    deliver(server::RoomState{.room = named("Den"), .occupants = {standing("Ada"), standing("Bob")}});
    Announcements heard(client->rooms());
    deliver(server::Renamed{.number = 5555, .from = "Bob", .to = "Robert"});
    EXPECT_EQ(Announcements::of(heard.lines), std::vector<std::string>{"den 1 1"});
    EXPECT_EQ(client->rooms().rooms().at("den").log.back().text, "Bob is now known as Robert");
    EXPECT_TRUE(client->rooms().rooms().at("den").occupants.contains("robert"));
}

TEST_F(RoomChangesTest, TheMembersSendsGoThroughTheModel) {
    const TextStyle bold{.spans = std::vector<TextStyle::Span>{{.from = 0, .to = 2, .color = "#ff0000"}}};
    const std::size_t listsBefore = server.receivedOf<client::ListRooms>().size();
    const std::size_t statsBefore = server.receivedOf<client::GetStats>().size();
    client->rooms().move("Den", 0.25, 0.75);
    client->rooms().say("Den", " ", std::nullopt);
    client->rooms().say("Den", "hi", bold);
    client->rooms().listRooms();
    client->rooms().getStats();
    settle();

    const auto moves = server.receivedOf<client::Move>();
    ASSERT_EQ(moves.size(), 1U);
    EXPECT_EQ(moves[0].room, "Den");
    EXPECT_EQ(moves[0].x, 0.25);
    EXPECT_EQ(moves[0].y, 0.75);
    const auto says = server.receivedOf<client::Say>();
    ASSERT_EQ(says.size(), 2U);
    EXPECT_EQ(says[0].text, " ");
    EXPECT_FALSE(says[0].style);
    EXPECT_EQ(says[1].style, bold);
    EXPECT_EQ(server.receivedOf<client::ListRooms>().size(), listsBefore + 1);
    EXPECT_EQ(server.receivedOf<client::GetStats>().size(), statsBefore + 1);
}

TEST_F(RoomChangesTest, OffersFromTheBlockedOrForRoomsLeftAreLetGo) {
    deliver(std::vector<ServerMessage>{
        server::RoomState{.room = named("Den"), .occupants = {standing("Ada")}},
        server::RoomState{.room = named("Attic"), .occupants = {standing("Ada")}},
        server::RoomState{.room = named("Cellar"), .occupants = {standing("Ada")}},
        server::RoomState{.room = named("Roof"), .occupants = {standing("Ada")}},
    });
    client->buddyList().setBlocked({BlockedMember{.name = "Mallory", .number = 9}});
    sounds->played.clear();

    deliver(server::PropOffered{.room = "Den", .from = "mallory", .emoji = "\U0001F4A3"});
    EXPECT_TRUE(client->rooms().propOffers().empty());
    EXPECT_TRUE(sounds->played.empty());

    deliver(std::vector<ServerMessage>{
        server::PropOffered{.room = "Den", .from = "Sam", .emoji = "a"},
        server::PropOffered{.room = "ATTIC", .from = "Sam", .emoji = "b"},
        server::PropOffered{.room = "Cellar", .from = "Sam", .emoji = "c"},
        server::PropOffered{.room = "Roof", .from = "Sam", .emoji = "d"},
    });
    ASSERT_EQ(client->rooms().propOffers().size(), 4U);

    client->rooms().leave("Den");
    deliver(server::RoomClosed{.room = "attic", .reason = "Closed."});
    // A walk through a door leaves the room walked from.
    client->rooms().noteWalk("cellar", "garden");
    ASSERT_EQ(client->rooms().propOffers().size(), 1U);
    EXPECT_EQ(client->rooms().propOffers()[0].emoji, "d");

    // An offer goes with its room's new name, and so with the room when it ends under it.
    deliver(server::RoomRenamed{.from = "Roof", .to = "Terrace"});
    ASSERT_EQ(client->rooms().propOffers().size(), 1U);
    EXPECT_EQ(client->rooms().propOffers()[0].room, "Terrace");
    deliver(server::RoomClosed{.room = "terrace", .reason = "Closed."});
    EXPECT_TRUE(client->rooms().propOffers().empty());
}

TEST_F(RoomChangesTest, AFullRoomLetsNoOneMoreIn) {
    std::vector<Occupant> full{standing("Ada")};
    for (int number = 1; number < TextLimits::roomCapacity; ++number) {
        full.push_back(standing("Guest" + std::to_string(number)));
    }
    deliver(server::RoomState{.room = named("Den"), .occupants = full});
    Announcements heard(client->rooms());
    using Texts = std::vector<std::string>;
    const auto lines = [&] { return client->rooms().rooms().at("den").log.size(); };
    const std::size_t before = lines();

    // Someone new is left out, and someone the room never held leaves without a word; someone in it
    // may still change.
    Occupant moved = standing("Guest1");
    moved.x = 0.9;
    deliver(std::vector<ServerMessage>{server::Entered{.room = "Den", .occupant = standing("Crasher")},
                                       server::Left{.room = "Den", .name = "Crasher"},
                                       server::Entered{.room = "Den", .occupant = moved}});
    EXPECT_EQ(Announcements::of(heard.person), Texts{"den guest1"});
    EXPECT_FALSE(client->rooms().rooms().at("den").occupants.contains("crasher"));
    EXPECT_EQ(client->rooms().rooms().at("den").occupants.at("guest1").x, 0.9);
    EXPECT_EQ(lines(), before + 1);

    // What someone left out says is logged, but stands over no one.
    deliver(server::Said{.room = "Den", .from = "Crasher", .text = "let me in", .id = "s1", .at = 1});
    EXPECT_EQ(lines(), before + 2);
    EXPECT_FALSE(client->rooms().rooms().at("den").balloons.contains("crasher"));
    EXPECT_EQ(Announcements::of(heard.person), Texts{});

    // A place freed is taken.
    deliver(std::vector<ServerMessage>{server::Left{.room = "Den", .name = "guest2"},
                                       server::Entered{.room = "Den", .occupant = standing("Crasher")}});
    EXPECT_EQ(Announcements::of(heard.person), (Texts{"den guest2", "den crasher"}));
    EXPECT_TRUE(Announcements::of(heard.people).empty());
    EXPECT_TRUE(client->rooms().rooms().at("den").occupants.contains("crasher"));
    EXPECT_EQ(client->rooms().rooms().at("den").occupants.size(),
              static_cast<std::size_t>(TextLimits::roomCapacity));
    EXPECT_EQ(lines(), before + 4);
}

} // namespace
} // namespace velmorin
