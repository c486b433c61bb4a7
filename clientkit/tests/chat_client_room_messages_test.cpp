// Rooms as the server reports them: entering, talk with balloons and sounds, people coming, going and
// moving, renames and closures, the directory, props and offers; and the balloon rules underneath.
#include "clientkit/tests/signed_on_session.hpp"
#include "clientkit/text/balloon.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::eventually;
using testing::SignedOnSession;

// The category and scene are fixed, so a test that expects other values must get them from a
// message that sets them itself.
RoomInfo lobby(std::string name = "The Lobby", std::string topic = "Say hi") {
    return RoomInfo{.name = std::move(name), .category = "Chat", .topic = std::move(topic), .scene = "cafe"};
}

// Props and icon stay unset, which lets a test tell a state that says nothing about props from one
// that empties them.
Occupant occupant(std::string name, double x = 0.5) {
    return Occupant{.name = std::move(name), .avatar = "\U0001F642", .x = x};
}

// Converts the lines to UTF-8 so that whole logs can be compared with plain string literals, order
// included.
std::vector<std::string> texts(const std::vector<ChatLine>& lines) {
    std::vector<std::string> found;
    for (const ChatLine& line : lines) {
        found.push_back(utf8Of(line.text));
    }
    return found;
}

// A style with a single red span. The end is exclusive: 0 to 5 covers "hello" and not the space
// after it.
TextStyle spanned(int64_t from, int64_t to) {
    return TextStyle{.spans = std::vector<TextStyle::Span>{{.from = from, .to = to, .color = "#ff0000"}}};
}

class RoomMessagesTest : public SignedOnSession {
protected:
    // The key is the lowercased room name, such as "the lobby", not the spelling shown to people.
    const JoinedRoom& room(const std::string& key) { return client->rooms().rooms().at(key); }
};

// Follows one room from entry to departures. The spellings of rooms and people vary on purpose,
// since lookups must ignore letter case.
TEST_F(RoomMessagesTest, EnteringTalkingAndLeavingFollowTheRoom) {
    // The server spells the member "ada" here while the session knows her as "Ada". Her props must
    // still be recognised as the member's own, and the chat log must use the session's spelling.
    Occupant me = occupant("ada");
    me.props = std::vector<Prop>{{.emoji = "\U0001F3A9"}};
    // The closure comes first so that entering has an old reason to clear. With the two messages
    // swapped the room would end up closed.
    deliver(
        std::vector<ServerMessage>{server::RoomClosed{.room = "the lobby", .reason = "You were removed."},
                                   server::RoomState{.room = lobby(), .occupants = {me, occupant("Bob")}}});
    ASSERT_TRUE(client->rooms().rooms().contains("the lobby"));
    EXPECT_FALSE(client->rooms().roomClosed().contains("the lobby"));
    // The entry line is put together from the room's name and its topic.
    EXPECT_EQ(texts(room("the lobby").log), std::vector<std::string>{"You are in The Lobby. Say hi"});
    EXPECT_EQ(room("the lobby").log[0].kind, ChatLine::Kind::system);
    EXPECT_EQ(client->rooms().myProps(), *me.props);
    // The entry line also goes to the chat log, filed under the member and the room as shown.
    ASSERT_EQ(logs->recorded.size(), 1U);
    const auto* where = std::get_if<Transcripts::Room>(&logs->recorded[0].second);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->me, "Ada");
    EXPECT_EQ(where->room, "The Lobby");

    // The full state again: new info and people, no new line; Ada without props keeps hers.
    deliver(server::RoomState{.room = lobby("The Lobby", "Quiet now"),
                              .occupants = {occupant("Ada"), occupant("Carol")}});
    EXPECT_EQ(room("the lobby").log.size(), 1U);
    EXPECT_EQ(room("the lobby").info.topic, "Quiet now");
    // The people are replaced, not merged: Bob is missing from the second state, so he is gone.
    EXPECT_FALSE(room("the lobby").occupants.contains("bob"));
    EXPECT_EQ(client->rooms().myProps(), *me.props);

    // "Bob" and "bob" share one key, so the second entry replaces the first occupant, although
    // both entries get a line. Carol's "^" makes a sticky note; her move and her leaving then both
    // come before the checks.
    deliver(std::vector<ServerMessage>{
        server::Entered{.room = "THE LOBBY", .occupant = occupant("Bob", 0.1)},
        server::Entered{.room = "the lobby", .occupant = occupant("bob", 0.9)},
        server::Said{.room = "the lobby",
                     .from = "Bob",
                     .text = "! hello there",
                     .id = "s1",
                     .at = 1'700'000'000'000,
                     .style = spanned(2, 7)},
        server::Said{.room = "the lobby", .from = "Carol", .text = "^ back soon "},
        server::Said{.room = "the lobby", .from = "ADA", .text = ":-) hi"},
        server::Said{.room = "the lobby", .from = "Bob", .text = "second"},
        server::Moved{.room = "the lobby", .name = "Carol", .x = 0.2, .y = 0.3},
        server::Moved{.room = "the lobby", .name = "Bob", .x = 0.4, .y = 0.6},
        server::Left{.room = "the lobby", .name = "Carol"},
    });
    const JoinedRoom& joined = room("the lobby");
    // Moves leave no line. The "!" and "^" markers are cut from the text, but ":-) hi" stays whole
    // because its colon begins an emoticon.
    EXPECT_EQ(texts(joined.log),
              (std::vector<std::string>{"You are in The Lobby. Say hi", "Bob has joined the room",
                                        "bob has joined the room", "hello there", "back soon", ":-) hi",
                                        "second", "Carol has left the room"}));
    // The shout marker and its space are gone, and the colour still covers "hello".
    const ChatLine& shout = joined.log[3];
    EXPECT_EQ(shout.from, "Bob");
    EXPECT_EQ(shout.serverID, "s1");
    EXPECT_EQ(shout.time, dateFromMilliseconds(1'700'000'000'000));
    EXPECT_EQ(shout.style, spanned(0, 5));
    // One balloon per speaker, the latest; a move keeps a spoken balloon.
    ASSERT_TRUE(joined.balloons.contains("bob"));
    EXPECT_EQ(joined.balloons.at("bob").text, "second");
    // Bob's later plain line replaced his shout, so the balloon's kind changed along with its
    // text.
    EXPECT_EQ(joined.balloons.at("bob").kind, Balloon::Kind::say);
    EXPECT_EQ(joined.balloons.at("ada").kind, Balloon::Kind::say);
    EXPECT_FALSE(joined.balloons.contains("carol"));
    EXPECT_FALSE(joined.occupants.contains("carol"));
    // The spelling comes from the second entry, and the position from the move, which replaced the
    // 0.9 he entered with.
    EXPECT_EQ(joined.occupants.at("bob").name, "bob");
    EXPECT_DOUBLE_EQ(joined.occupants.at("bob").x, 0.4);
    EXPECT_DOUBLE_EQ(joined.occupants.at("bob").y, 0.6);
    // Only the others' lines sound, the member's own in any letter case stays quiet.
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>(3, SoundEvent::roomMessage));
}

// A sticky note belongs to the place where it was put up, so moving ends it. Zed talks and moves
// without being among the occupants.
TEST_F(RoomMessagesTest, MovingTakesDownOnlyAStickyNote) {
    deliver(std::vector<ServerMessage>{
        server::RoomState{.room = lobby(), .occupants = {occupant("Ada"), occupant("Bob")}},
        server::Said{.room = "The Lobby", .from = "Bob", .text = "^ gone fishing"},
        server::Said{.room = "The Lobby", .from = "Zed", .text = "^ not standing here"},
    });
    // Checked before the moves are delivered; without this the empty balloons below would prove
    // nothing.
    ASSERT_EQ(room("the lobby").balloons.at("bob").kind, Balloon::Kind::sticky);
    deliver(
        std::vector<ServerMessage>{server::Moved{.room = "The Lobby", .name = "Bob", .x = 0.7, .y = 0.1},
                                   server::Moved{.room = "The Lobby", .name = "Zed", .x = 0.7, .y = 0.1}});
    EXPECT_TRUE(room("the lobby").balloons.empty());
    // A move for someone who is not in the room must not create an occupant.
    EXPECT_FALSE(room("the lobby").occupants.contains("zed"));
}

// Talk, entries and departures for a room that was not joined must not create it or reach the chat
// log. A closing reason is kept all the same, under the lowercased name.
TEST_F(RoomMessagesTest, EventsOfRoomsTheMemberIsNotInChangeNothingButStillSound) {
    deliver(std::vector<ServerMessage>{
        server::Said{.room = "Elsewhere", .from = "Bob", .text = "hi"},
        server::Entered{.room = "Elsewhere", .occupant = occupant("Bob")},
        server::Left{.room = "Elsewhere", .name = "Bob"},
        server::RoomClosed{.room = "Elsewhere", .reason = "This room was closed."},
    });
    EXPECT_TRUE(client->rooms().rooms().empty());
    EXPECT_TRUE(logs->recorded.empty());
    // Four messages but one sound: the spoken line is the only one that makes itself heard.
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>{SoundEvent::roomMessage});
    EXPECT_EQ(client->rooms().roomClosed().valueOr("elsewhere", {}), Sentence::said("This room was closed."));
}

// The closure spells the room differently from the entry and must still find it. The late line
// must not bring the room back.
TEST_F(RoomMessagesTest, ClosingARoomForgetsItAndKeepsTheReason) {
    deliver(
        std::vector<ServerMessage>{server::RoomState{.room = lobby(), .occupants = {occupant("Ada")}},
                                   server::RoomClosed{.room = "THE LOBBY", .reason = "The owner closed it."},
                                   server::Said{.room = "The Lobby", .from = "Bob", .text = "anyone?"}});
    EXPECT_TRUE(client->rooms().rooms().empty());
    EXPECT_EQ(client->rooms().roomClosed().valueOr("the lobby", {}), Sentence::said("The owner closed it."));
    // Only the entry line reached the chat log; the line after closing was dropped.
    EXPECT_EQ(logs->recorded.size(), 1U);
}

// Two renames in a row carry "the lobby" over to "main hall", with its log and people lists. Only
// a change of key leaves a walk entry behind.
TEST_F(RoomMessagesTest, RenamesMoveTheRoomItsPeopleAndItsDirectoryEntry) {
    deliver(std::vector<ServerMessage>{
        server::Rooms{.list = {lobby(), lobby("Garden", "Green")},
                      .categories = std::vector<std::string>{"Chat"}},
        server::RoomState{.room = lobby(), .occupants = {occupant("Ada")}},
        server::RoomPeopleMessage{.room = "The Lobby", .people = {.coOwners = {"Bob"}}},
        server::RoomPeopleMessage{.room = "Garden", .people = {.allowed = {"Carol"}}},
        // Only the letter case changes: same key, new spelling, still announced.
        server::RoomRenamed{.from = "The Lobby", .to = "the LOBBY"},
        server::RoomRenamed{.from = "the LOBBY", .to = "Main Hall"},
        // Not joined: only the directory and the people lists follow.
        server::RoomRenamed{.from = "garden", .to = "Back Garden"},
        server::Rooms{.list = {lobby("Main Hall"), lobby("Back Garden")}},
    });
    // The old key has to be gone, not just joined by a new one.
    ASSERT_FALSE(client->rooms().rooms().contains("the lobby"));
    const JoinedRoom& hall = room("main hall");
    EXPECT_EQ(hall.info.name, "Main Hall");
    // Earlier lines keep the name the room had then; each rename adds a line with the new
    // spelling.
    EXPECT_EQ(texts(hall.log),
              (std::vector<std::string>{"You are in The Lobby. Say hi", "This room is now called the LOBBY.",
                                        "This room is now called Main Hall."}));
    // One entry only. The change of letter case kept the key, and the garden was never joined, so
    // neither of those is recorded.
    EXPECT_EQ(KeyedText(client->rooms().walkedTo().begin(), client->rooms().walkedTo().end()),
              (KeyedText{{"the lobby", "main hall"}}));
    // The people lists were stored before the renames, so finding Bob here shows that they moved
    // along twice.
    EXPECT_EQ(client->rooms().roomPeople().valueOr("main hall", {}).coOwners,
              std::vector<std::string>{"Bob"});
    EXPECT_EQ(client->rooms().roomPeople().valueOr("back garden", {}).allowed,
              std::vector<std::string>{"Carol"});
    // The entry was moved, not copied, so nothing is left under the old key.
    EXPECT_FALSE(client->rooms().roomPeople().contains("garden"));
    // A list without categories keeps the known ones.
    EXPECT_EQ(client->rooms().topicCategories(), std::vector<std::string>{"Chat"});
    // The renamed room's log lines went to the log under its new name.
    const auto* where = std::get_if<Transcripts::Room>(&logs->recorded.back().second);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->room, "Main Hall");
}

// "GARDEN" matches both entries when letter case is ignored, and only the first in list order is
// renamed. The change that follows then finds that entry under its new name.
TEST_F(RoomMessagesTest, RenamingBeforeTheDirectoryRenamesTheFirstMatchingEntry) {
    deliver(std::vector<ServerMessage>{
        server::Rooms{.list = {lobby("Garden", "Green"), lobby("garden", "Twin")}},
        server::RoomRenamed{.from = "GARDEN", .to = "Orchard"},
        server::RoomChanged{.room = RoomInfo{.name = "ORCHARD",
                                             .category = "Other",
                                             .topic = "Apples",
                                             .scene = "orchard",
                                             .locked = true}},
    });
    ASSERT_EQ(client->rooms().directory().size(), 2U);
    const RoomInfo& first = client->rooms().directory()[0];
    // The change was addressed to "ORCHARD", but the spelling from the rename stays.
    EXPECT_EQ(first.name, "Orchard");
    EXPECT_EQ(first.topic, "Apples");
    EXPECT_EQ(first.scene, "orchard");
    EXPECT_EQ(first.locked, true);
    EXPECT_EQ(first.category, "Chat"); // not taken from the change
    // The twin keeps its name, although it matched the rename too.
    EXPECT_EQ(client->rooms().directory()[1].name, "garden");
}

// One batch touches the member, another occupant, the offers and the wardrobe. The spellings "ADA"
// and "bob" must reach the people entered as "Ada" and "Bob".
TEST_F(RoomMessagesTest, PropsAvatarsOffersAndTheWardrobe) {
    Occupant bob = occupant("Bob");
    // Bob gets an icon only so that its disappearance can be seen below.
    bob.icon = "https://example.test/bob.png";
    deliver(std::vector<ServerMessage>{
        server::RoomState{.room = lobby(), .occupants = {occupant("Ada"), bob}},
        server::RoomChanged{.room = lobby("the lobby", "New topic")},
        server::PropsChanged{.room = "The Lobby", .name = "ADA", .props = {{.emoji = "\U0001F451"}}},
        server::PropsChanged{.room = "The Lobby", .name = "Bob", .props = {{.emoji = "\U0001F3A9"}}},
        server::AvatarChanged{.room = "The Lobby", .name = "bob", .avatar = "\U0001F916"},
        server::PropOffered{.room = "The Lobby", .from = "Bob", .emoji = "\U0001F339"},
        server::Wardrobe{.items = {WardrobeItem{.emoji = "\U0001F339", .name = "Rose", .source = "gift"}}},
    });
    const JoinedRoom& joined = room("the lobby");
    EXPECT_EQ(joined.info.topic, "New topic");
    // Props changed for the member's own name also become the props she wears; Bob's stay with
    // Bob.
    EXPECT_EQ(client->rooms().myProps(), (std::vector<Prop>{{.emoji = "\U0001F451"}}));
    EXPECT_EQ(joined.occupants.at("bob").props, (std::vector<Prop>{{.emoji = "\U0001F3A9"}}));
    EXPECT_EQ(joined.occupants.at("bob").avatar, "\U0001F916");
    // The avatar change came without an icon, and the old one must not survive beside the new
    // avatar.
    EXPECT_EQ(joined.occupants.at("bob").icon, std::nullopt);
    ASSERT_EQ(client->rooms().propOffers().size(), 1U);
    EXPECT_EQ(client->rooms().propOffers()[0].from, "Bob");
    // The message carries no id, so the client gives the offer one. Accepting and declining find
    // offers by it.
    EXPECT_FALSE(client->rooms().propOffers()[0].id.isNull());
    EXPECT_EQ(client->rooms().wardrobe().size(), 1U);
    // Of the seven messages delivered, only one makes a sound.
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>{SoundEvent::imReceived});
}

// Asks by name whether a case is handled, without delivering it. The list is kept by hand, so a
// new case is covered only once its name is added here.
TEST(RoomAndGroupChatDispatch, EveryCaseIsApplied) {
    for (const std::string_view name :
         {"rooms",           "roomState",        "entered",         "left",          "said",
          "moved",           "roomChanged",      "roomPeople",      "roomRenamed",   "roomClosed",
          "propsChanged",    "avatarChanged",    "propOffered",     "wardrobe",      "groupChats",
          "groupChat",       "groupChatMessage", "groupChatInvite", "groupChatLeft", "groupChatHistory",
          "groupChatTyping", "challenged",       "challengeUpdate", "buddyLive"}) {
        EXPECT_TRUE(ChatClient::applies(name)) << name;
    }
}

// A leading "!", "^" or ":" picks the kind of balloon, unless it begins an emoticon or nothing but
// blanks follows it. In those cases the text stays exactly as typed.
TEST(BalloonParse, MarkersEmoticonsAndWhatIsLeft) {
    using Balloon::Kind;
    struct Case {
        std::string text;
        Kind kind;
        std::string shown;
    };
    // Only one marker is cut, so "!!" shouts "!". Spaces and tabs around the rest go, but line
    // breaks stay, as the trailing one after "break" shows. ":p." is still an emoticon with a full
    // stop behind it, while ":hmm" is a thought. A marker at the end, as in "hello !", means
    // nothing.
    const Case cases[] = {
        {"! watch out ", Kind::shout, "watch out"},
        {"^  gone fishing ", Kind::sticky, "gone fishing"},
        {":hmm", Kind::think, "hmm"},
        {"!!", Kind::shout, "!"},
        {"!\tline\nbreak\n", Kind::shout, "line\nbreak\n"},
        {":) hello", Kind::say, ":) hello"},
        {":-D!! yes", Kind::say, ":-D!! yes"},
        {"^_^", Kind::say, "^_^"},
        {":P", Kind::say, ":P"},
        {":p.", Kind::say, ":p."},
        {"!", Kind::say, "!"},
        {"^   ", Kind::say, "^   "},
        {"", Kind::say, ""},
        {"hello !", Kind::say, "hello !"},
        {":\u00E9t\u00E9", Kind::think, "\u00E9t\u00E9"},
    };
    for (const Case& c : cases) {
        const Balloon::Parsed parsed = Balloon::parse(c.text);
        EXPECT_EQ(parsed.kind, c.kind) << c.text;
        EXPECT_EQ(parsed.text, c.shown) << c.text;
    }
}

// Spans are given in positions of the typed text and have to move left by whatever was cut off its
// front.
TEST(BalloonShownStyle, SpansFollowTheCharactersTheyCovered) {
    struct Case {
        std::string text;
        std::string shown;
        std::optional<TextStyle> style;
        std::optional<TextStyle> expected;
    };
    // Positions count UTF-16 units, so the emoji takes two. In the second case the marker and
    // three blanks are cut, four units in all, and "hi" moves from 7-9 to 3-5. A message without a
    // style must stay without one.
    const Case cases[] = {
        {"! hi", "hi", spanned(2, 4), spanned(0, 2)},
        {"^ \t \U0001F600 hi", "\U0001F600 hi", spanned(7, 9), spanned(3, 5)},
        {"plain", "plain", spanned(0, 5), spanned(0, 5)},
        {"! hi", "hi", std::nullopt, std::nullopt},
        // Nothing cut off the front: kept as it came.
        {"hi ", "hi", spanned(0, 2), spanned(0, 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Balloon::shownStyle(c.text, c.shown, c.style), c.expected) << c.text;
    }
}

} // namespace
} // namespace velmorin
