// Room requests: what goes out, the refusals their callers hear, walking through doors and leaving.
#include "clientkit/session/connection_status.hpp"
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;
using Refusals = std::vector<std::optional<std::string>>;

// A room with a name and nobody in it, which is enough where only keys, lines and walks matter.
JoinedRoom room(const std::string& name) {
    return JoinedRoom(RoomInfo{.name = name}, {});
}

class RoomRequestTest : public RequestTest {
protected:
    // The callback adds its outcome to `refusals`: a text for a refusal, an empty optional when
    // there was none. It holds a pointer to the fixture, so it must not be called after the test
    // has ended.
    ChatClient::RefusalDone collect() {
        return [this](const std::optional<std::string>& error) { refusals.push_back(error); };
    }
    // Filled in the order in which the answers arrive, so the tests can compare the whole history
    // at once.
    Refusals refusals;
};

// The blanks include the no-break space and the wide ideographic space as well as tabs. A line
// break inside the name is left alone.
TEST_F(RoomRequestTest, NamesTheMemberTypesLoseOnlyTheBlanksAroundThem) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    // A name of nothing but blanks still goes out, as an empty string; the client does not hold
    // the request back.
    const Case cases[] = {
        {" \tStudy Hall\t ", "Study Hall"},
        {"\u3000Hall\u00A0", "Hall"},
        {"   ", ""},
        {"Two\nLines ", "Two\nLines"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].typed);
        client->rooms().createRoom(cases[i].typed, "", "lobby", std::nullopt, collect());
        client->rooms().renameRoom(" Old ", cases[i].typed, collect());
        // Both requests are sent once per round, so round i is answered for by message i + 1 of
        // its type.
        EXPECT_EQ(sent<client::CreateRoom>(i + 1).first.name, cases[i].sent);
        EXPECT_EQ(sent<client::RenameRoom>(i + 1).first.to, cases[i].sent);
        // The room being renamed is named as it is.
        EXPECT_EQ(sent<client::RenameRoom>(i + 1).first.room, " Old ");
    }
    // Topic and scene always go out, even empty; an absent category stays out.
    const auto created = sent<client::CreateRoom>().first;
    EXPECT_EQ(created.topic, std::optional<std::string>(""));
    EXPECT_EQ(created.scene, std::optional<std::string>("lobby"));
    EXPECT_FALSE(created.category);
}

// Sends five different requests first and answers them afterwards by tag, so that each outcome has
// to find its own callback.
TEST_F(RoomRequestTest, EveryRoomChangeReportsARefusalOrItsAbsence) {
    client->rooms().updateRoom("Den", "Cards", std::nullopt, true, std::nullopt, collect());
    client->rooms().setDoors({}, "Den", collect());
    client->rooms().setBackdrop(std::nullopt, "Den", collect());
    client->rooms().roomAccess("Den", "Moss", "allow", collect());
    client->rooms().deleteRoom("Den", collect());

    const auto update = sent<client::UpdateRoom>().first;
    EXPECT_EQ(update.topic, "Cards");
    // What the caller left out stays absent in the message and is not sent as an empty value.
    EXPECT_FALSE(update.scene);
    EXPECT_EQ(update.locked, true);
    EXPECT_TRUE(sent<client::SetDoors>().first.doors.empty());
    EXPECT_FALSE(sent<client::SetBackdrop>().first.media);
    EXPECT_EQ(sent<client::RoomAccess>().first.change, "allow");

    answer(server::Ok{}, tagOf<client::UpdateRoom>());
    answer(server::Error{.message = "Only the owner can change the doors.", .code = ErrorCode::notRoomOwner},
           tagOf<client::SetDoors>());
    // `Ok` is not the only success: a `RoomPeopleMessage` also counts as no refusal for this
    // request.
    answer(server::RoomPeopleMessage{.room = "Den"}, tagOf<client::SetBackdrop>());
    answer(server::Error{.message = "No such member."}, tagOf<client::RoomAccess>());
    answer(server::Ok{}, tagOf<client::DeleteRoom>());
    EXPECT_EQ(refusals, (Refusals{std::nullopt, "Only the owner can change the doors.", std::nullopt,
                                  "No such member.", std::nullopt}));
    // The refusals were the callers' to show, not the session's.
    EXPECT_FALSE(client->lastError());

    // Loading the people swallows a refusal.
    client->rooms().loadRoomPeople("Den");
    EXPECT_EQ(sent<client::GetRoomPeople>().first.room, "Den");
    answer(server::Error{.message = "Not yours."}, tagOf<client::GetRoomPeople>());
    EXPECT_FALSE(client->lastError());
}

// Arriving drops the room walked out of and records where it led, so that a window still holding
// the key "lobby" can be taken to "roof".
TEST_F(RoomRequestTest, WalkingThroughADoorFollowsTheMemberIntoTheDestination) {
    client->rooms().setRooms({{"lobby", room("Lobby")}, {"roof", room("Roof")}});
    // An old walk out of the destination. It must go on arrival, since the member now stands in
    // the roof and is no longer somewhere beyond it.
    client->rooms().setWalkedTo({{"roof", "somewhere"}});
    client->rooms().walk("Lobby", Door{.id = "d1", .target = "Roof"});
    const auto [walk, tag] = sent<client::Walk>();
    EXPECT_EQ(walk.room, "Lobby");
    EXPECT_EQ(walk.door, "d1");
    answer(server::RoomState{.room = RoomInfo{.name = "Roof"}}, *tag);
    EXPECT_FALSE(client->rooms().rooms().contains("lobby"));
    EXPECT_EQ(KeyedText(client->rooms().walkedTo().begin(), client->rooms().walkedTo().end()),
              (KeyedText{{"lobby", "roof"}}));
    EXPECT_EQ(client->rooms().currentRoomKey("lobby"), "roof");

    // A walk that ends where it began, letter case aside, records nothing.
    client->rooms().walk("Roof", Door{.id = "d2"});
    answer(server::RoomState{.room = RoomInfo{.name = "ROOF"}}, tagOf<client::Walk>(2));
    EXPECT_TRUE(client->rooms().rooms().contains("roof"));
    EXPECT_EQ(KeyedText(client->rooms().walkedTo().begin(), client->rooms().walkedTo().end()),
              (KeyedText{{"lobby", "roof"}}));
}

// The old walk is forgotten when the request is made, not when it is answered. Only the entry that
// starts at the room asked for goes; the attic still leads to the lobby.
TEST_F(RoomRequestTest, AJoinForgetsTheOldWalkFromItsKeyAndFailsOnAnAnswerOfAnotherCase) {
    // Walked from the den to the lobby: asking for the den again ends that walk, so a window opened
    // for the den waits for the den.
    client->rooms().setWalkedTo({{"den", "lobby"}, {"attic", "lobby"}});
    client->rooms().join("Den", collect());
    // With no walk recorded for it, a key stands for itself.
    EXPECT_EQ(client->rooms().currentRoomKey("den"), "den");
    EXPECT_EQ(KeyedText(client->rooms().walkedTo().begin(), client->rooms().walkedTo().end()),
              (KeyedText{{"attic", "lobby"}}));
    EXPECT_EQ(sent<client::Join>().first.room, "Den");

    // An answer that is neither a room state nor an error gives the caller the session's own
    // sentence and adds no room.
    answer(server::Pong{}, tagOf<client::Join>());
    EXPECT_EQ(refusals, (Refusals{std::string(ChatClient::unreadableAnswerText)}));
    EXPECT_FALSE(client->rooms().rooms().contains("den"));

    // The room's own state answers it.
    client->rooms().join("Den", collect());
    answer(server::RoomState{.room = RoomInfo{.name = "Den"}}, tagOf<client::Join>(2));
    EXPECT_EQ(refusals, (Refusals{std::string(ChatClient::unreadableAnswerText), std::nullopt}));
    EXPECT_TRUE(client->rooms().rooms().contains("den"));
}

// The member has not left, so the server's reason belongs in the room she is still in. The request
// says "LOBBY" and must find the room under its lowercased key.
TEST_F(RoomRequestTest, ARefusedWalkIsALineInTheRoomTheMemberStaysIn) {
    client->rooms().setRooms({{"lobby", room("Lobby")}});
    client->rooms().walk("LOBBY", Door{.id = "d1"});
    answer(server::Error{.message = "That room is full.", .code = ErrorCode::roomFull},
           tagOf<client::Walk>());
    const JoinedRoom& lobby = client->rooms().rooms().at("lobby");
    ASSERT_EQ(lobby.log.size(), 1U);
    EXPECT_EQ(lobby.log[0].text, "That room is full.");
    EXPECT_EQ(lobby.log[0].kind, ChatLine::Kind::system);
    EXPECT_EQ(lobby.log[0].from, "");
    // This line is also written to the chat log, under the room's own spelling and not the one
    // used in the request.
    EXPECT_EQ(transcripts->roomLines, std::vector<std::string>{"Lobby: That room is full."});
    // A refused walk leads nowhere, so no later lookup of the lobby may be sent elsewhere.
    EXPECT_TRUE(client->rooms().walkedTo().empty());
    EXPECT_FALSE(client->lastError());
}

// Covers both ways a request can fail on a lost connection: the answer never comes, or the request
// is made while the client is reconnecting. The two have different texts.
TEST_F(RoomRequestTest, AMoveOrAWalkWhileTheConnectionIsDownIsALineInTheRoomAndSendsNothing) {
    client->rooms().setRooms({{"lobby", room("Lobby")}});
    // A walk whose answer the dropped connection took with it.
    client->rooms().walk("Lobby", Door{.id = "d1"});
    // Makes sure the walk has reached the server before the connection is cut; it is the single
    // walk counted at the end.
    sent<client::Walk>();
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    // Reads the log afresh on each call, so it can be used for waiting, and checks on the way that
    // the lines come from the system.
    const auto lines = [&] {
        std::vector<std::string> texts;
        for (const ChatLine& line : client->rooms().rooms().at("lobby").log) {
            EXPECT_EQ(line.kind, ChatLine::Kind::system);
            texts.push_back(utf8Of(line.text));
        }
        return texts;
    };
    // The pending walk fails some time after the drop, so its line has to be waited for. The next
    // two lines are there as soon as the calls return.
    ASSERT_TRUE(testing::eventually([&] { return lines().size() == 1; }));
    EXPECT_EQ(lines().back(), ChatClient::lostConnectionReason);

    client->rooms().move("LOBBY", 0.5, 0.5);
    client->rooms().walk("Lobby", Door{.id = "d2"});
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(ChatClient::lostConnectionReason),
                                                 std::string(ConnectionStatus::reconnectingSendText),
                                                 std::string(ConnectionStatus::reconnectingSendText)}));
    EXPECT_EQ(server.receivedOf<client::Move>().size(), 0U);
    // Only the walk from before the drop. The second was neither sent nor kept for later.
    EXPECT_EQ(server.receivedOf<client::Walk>().size(), 1U);
    EXPECT_TRUE(transcripts->roomLines.empty()) << "the connection's state is no line of the room's log";
}

// The room goes at once and no answer is awaited, hence no tag. The message keeps the caller's
// spelling, although the room was found by its lowercased key.
TEST_F(RoomRequestTest, LeavingForgetsTheRoomBeforeTheServerAnswers) {
    client->rooms().setRooms({{"lobby", room("Lobby")}, {"den", room("Den")}});
    client->rooms().leave("LOBBY");
    EXPECT_FALSE(client->rooms().rooms().contains("lobby"));
    EXPECT_TRUE(client->rooms().rooms().contains("den"));
    const auto [message, tag] = sent<client::Leave>();
    EXPECT_EQ(message.room, "LOBBY");
    EXPECT_FALSE(tag);
}

} // namespace
} // namespace velmorin
