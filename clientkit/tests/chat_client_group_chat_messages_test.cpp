// Group chats as the server reports them, and the rules for group-chat lines underneath.
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/records/group_chat_lines.hpp"
#include "clientkit/tests/signed_on_session.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::eventually;
using testing::SignedOnSession;

// Members and the muted flag are left alone, so a test that needs them sets them on the result.
// Without a given unread count the field stays empty, which is not the same as zero.
GroupChat chat(std::string id, std::string name, std::optional<int64_t> unread = std::nullopt) {
    return GroupChat{.id = std::move(id), .name = std::move(name), .unread = unread};
}

// The time is derived from the number: record 3 is stamped 1'700'000'000'003. Checks on a chat's
// last time or on a line's time rely on this. The chat is "g1" throughout, so a record for another
// chat has to be changed afterwards.
GroupChatMessage record(std::string id, int64_t seq, std::string from = "Bob",
                        std::optional<int64_t> fromNumber = 2002, std::string kind = "message",
                        std::string text = "hi") {
    return GroupChatMessage{.id = std::move(id),
                            .seq = seq,
                            .chat = "g1",
                            .kind = std::move(kind),
                            .from = std::move(from),
                            .fromNumber = fromNumber,
                            .text = std::move(text),
                            .at = 1'700'000'000'000 + seq};
}

// Builds the member's own line as it stands before its number is known: it has an id but no seq. A
// record with the same id later gives the line its number, so the id passed here must match that
// record's.
ChatLine pending(std::string serverID, std::string text) {
    return ChatLine::make({.from = "Ada",
                           .text = std::move(text),
                           .time = ChatLine::date(std::nullopt),
                           .serverID = std::move(serverID)});
}

// Keeps an empty entry for each line without a number, so a comparison also checks where the
// unnumbered lines stand.
std::vector<std::optional<int64_t>> seqs(const std::vector<ChatLine>& lines) {
    std::vector<std::optional<int64_t>> found;
    for (const ChatLine& line : lines) {
        found.push_back(line.seq);
    }
    return found;
}

class GroupChatMessagesTest : public SignedOnSession {
protected:
    // Reads the optional without a check, so it may be called only while the session holds an
    // account number.
    int64_t ada() const { return *client->account().accountNumber(); }
};

TEST_F(GroupChatMessagesTest, LoadedLinesMergeOutOfOrderAndRepeatedRecordsOnce) {
    defaults->set("transcripts.groupChats", true);
    // The window showed the chat earlier, with the member's line still waiting for its number.
    client->groupChats().setGroupChatLines({{"g1", {pending("m9", "mine")}}, {"gone", {}}});
    // The list decides which chats remain: "gone" is not in it and loses its lines, while "g1"
    // stays and, having lines loaded, asks for its history again.
    deliver(server::GroupChats{.list = {chat("g1", "Friends")}});
    EXPECT_FALSE(client->groupChats().groupChatLines().contains("gone"));
    // The request crosses the loopback connection, so its arrival has to be waited for before it
    // can be read.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetGroupChatHistory>().size() == 1; }));
    EXPECT_EQ(server.receivedOf<client::GetGroupChatHistory>()[0].chat, "g1");

    // The page gives 1 and 3, its second m3 adding nothing. The live m2 then falls between them,
    // the live m1 is known by its id, and m1-again by its number. The waiting line m9 has no
    // number yet and stays behind them all.
    deliver(std::vector<ServerMessage>{
        server::GroupChatHistory{.chat = "g1",
                                 .messages = {record("m3", 3), record("m1", 1), record("m3", 3)}},
        server::GroupChatMessageMessage{.message = record("m2", 2)},
        server::GroupChatMessageMessage{.message = record("m1", 1)},
        // Another id under a number already shown is the same line again.
        server::GroupChatMessageMessage{.message = record("m1-again", 1)},
    });
    // This reference serves only the checks before the next delivery. After that the chat is
    // looked up afresh, since a delivery may change the stored lines.
    const auto& lines = client->groupChats().groupChatLines().at("g1");
    EXPECT_EQ(seqs(lines), (std::vector<std::optional<int64_t>>{1, 2, 3, std::nullopt}));
    EXPECT_EQ(lines.back().text, "mine");

    // The member's line comes back numbered and moves into place.
    deliver(server::GroupChatHistory{.chat = "g1", .messages = {record("m9", 4, "Ada", ada())}});
    // Record m9 has the id of the waiting line, so that line takes number 4 and no fifth line
    // appears.
    EXPECT_EQ(seqs(client->groupChats().groupChatLines().at("g1")),
              (std::vector<std::optional<int64_t>>{1, 2, 3, 4}));
    // The record's own text is "hi". Still reading "mine" shows that the existing line was
    // numbered, not exchanged for one built from the record.
    EXPECT_EQ(client->groupChats().groupChatLines().at("g1").back().text, "mine");
    // Each record went to the group-chat log once, under the chat's title.
    ASSERT_FALSE(logs->groupChats.empty());
    EXPECT_EQ(logs->groupChats[0].id, "g1");
    EXPECT_EQ(logs->groupChats[0].me, "Ada");
    EXPECT_EQ(logs->groupChats[0].title, "Friends");
    // The first entry is the history page alone, put in order and without its repeat: m3, m1, m3
    // becomes 1, 3. The live m2 came after it and so is not in this entry.
    EXPECT_EQ(seqs(logs->groupChats[0].lines), (std::vector<std::optional<int64_t>>{1, 3}));
}

TEST_F(GroupChatMessagesTest, NewsSoundsCountsAndOpensUnlessSeenOrMuted) {
    defaults->set("transcripts.groupChats", true);
    std::vector<std::string> opened;
    client->setOpenGroupChatWindow([&](const std::string& id, WindowOpening opening) {
        EXPECT_EQ(opening, WindowOpening::bySession) << "a line the member did not ask for";
        opened.push_back(id);
    });
    GroupChat quiet = chat("g2", "Quiet");
    quiet.muted = true;
    // Bob is listed under 2002, the number record() gives by default, so his lines agree with the
    // member list and bring no warning about another account.
    GroupChat friends = chat("g1", "Friends");
    friends.members = {{.name = "Bob", .number = 2002}};
    deliver(server::GroupChats{.list = {friends, quiet}});

    GroupChatMessage muted = record("q1", 1);
    muted.chat = "g2";
    deliver(std::vector<ServerMessage>{
        server::GroupChatTyping{.chat = "g1", .from = "Bob", .isTyping = true},
        server::GroupChatMessageMessage{.message = record("m1", 1)},
        server::GroupChatMessageMessage{.message = record("m2", 2, "Ada", ada())},
        server::GroupChatMessageMessage{.message = record("m3", 3, "Carol", 3003, "joined")},
        server::GroupChatMessageMessage{.message = muted},
    });
    // Of the three lines in g1 only m1 counts as unread: m2 is the member's own and m3 tells of
    // someone joining. The count starts from an empty field and becomes 1.
    EXPECT_EQ(client->groupChats().groupChats().at("g1").unread, 1);
    // The last time follows m3, the newest line, even though it did not count as unread.
    EXPECT_EQ(client->groupChats().groupChats().at("g1").lastAt, 1'700'000'000'003);
    // Muting does not stop the count, though it keeps the window from opening, as the list of
    // opened chats shows.
    EXPECT_EQ(client->groupChats().groupChats().at("g2").unread, 1);
    // Bob's message ended his typing. The chat's entry remains with nobody in it; at() would throw
    // if the entry itself had been removed.
    EXPECT_TRUE(client->groupChats().groupChatTypers().at("g1").empty());
    EXPECT_EQ(opened, std::vector<std::string>{"g1"});
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>(2, SoundEvent::groupMessage));
    // Not loaded: nothing kept, but logged.
    EXPECT_FALSE(client->groupChats().groupChatLines().contains("g1"));
    // One entry for each of the four lines, the member's own and the muted chat's among them. The
    // typing notice is no line and adds none.
    EXPECT_EQ(logs->groupChats.size(), 4U);

    // While the window shows the chat, news is marked read up to the newest number, once for a burst.
    client->groupChats().windowShown("g1", true);
    // An entry with an empty list means the chat is loaded. Without the entry, arriving lines are
    // not kept, as the check above shows.
    client->groupChats().setGroupChatLines({{"g1", {}}});
    // In one write, so that they come in one read.
    std::string burst;
    for (int64_t seq = 4; seq <= 6; ++seq) {
        burst += LineCodec::encode(
            server::GroupChatMessageMessage{.message = record("m" + std::to_string(seq), seq)});
    }
    server.sendRawToNewest(QByteArray::fromStdString(burst));
    // Waits for the first mark, then settles, so that a second one from a split burst is counted
    // too and back() is really the last.
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::MarkGroupChatRead>().empty(); }));
    settle();
    // A loaded machine may take the burst in two turns, never one mark per line.
    const std::vector<client::MarkGroupChatRead> marks = server.receivedOf<client::MarkGroupChatRead>();
    ASSERT_LT(marks.size(), 3U);
    // The last mark names the highest number of the burst, which covers the lines before it.
    EXPECT_EQ(marks.back().through, 6);
    // The 1 left from before the window was shown is cleared as well, not only the burst.
    EXPECT_EQ(client->groupChats().groupChats().at("g1").unread, 0);
    EXPECT_EQ(opened.size(), 1U);
}

TEST_F(GroupChatMessagesTest, InvitationsRenamesAndLeaving) {
    defaults->set("transcripts.groupChats", true);
    // Counts g3 as loaded although it has no lines yet, which sets it apart from g1 in the
    // requests below.
    client->groupChats().setGroupChatLines({{"g3", {}}});
    // Three cases at once: g1 has 2 unread and nothing loaded, g2 has 0 unread, and g3 is loaded.
    // Requests go out for g1 and g3 but not for g2.
    deliver(server::GroupChats{.list = {chat("g1", "Friends", 2), chat("g2", "", 0), chat("g3", "Open", 5)},
                               .invitations = {chat("g4", "Party")}});
    // Only a chat with unread lines and none loaded is fetched for the log; the loaded one reloads.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetGroupChatHistory>().size() == 2; }));
    const auto asked = server.receivedOf<client::GetGroupChatHistory>();
    // The order matters here: the loaded chat's reload is asked for before the fetch that serves
    // only the log.
    EXPECT_EQ(asked[0].chat, "g3");
    EXPECT_EQ(asked[1].chat, "g1");
    ASSERT_EQ(client->groupChats().groupChatInvites().size(), 1U);
    EXPECT_EQ(client->groupChats().groupChatInvites()[0].from, std::nullopt);

    // An invitation is found again by its chat's id. Bob's fills in the inviter for the waiting
    // g4, Carol's then replaces both inviter and name, and g5 is new, so two are left waiting in
    // their first order.
    deliver(std::vector<ServerMessage>{server::GroupChatInvite{.chat = chat("g4", "Party"), .from = "Bob"},
                                       server::GroupChatInvite{.chat = chat("g4", "Party!"), .from = "Carol"},
                                       server::GroupChatInvite{.chat = chat("g5", "Later"), .from = "Dan"}});
    ASSERT_EQ(client->groupChats().groupChatInvites().size(), 2U);
    EXPECT_EQ(client->groupChats().groupChatInvites()[0].from, "Carol");
    EXPECT_EQ(client->groupChats().groupChatInvites()[0].chat.name, "Party!");
    // One sound for each of the three invitations delivered live, the repeated one for g4
    // included. The one that came with the list made none.
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>(3, SoundEvent::imReceived));

    // A state with the same name and other members must not be logged as a rename. Only the next
    // one, from "Friends" to "Best friends", is.
    GroupChat moreMembers = chat("g1", "Friends");
    moreMembers.members = {{.name = "Bob", .number = 2002}};
    deliver(std::vector<ServerMessage>{server::GroupChatState{.chat = moreMembers},
                                       server::GroupChatState{.chat = chat("g1", "Best friends")},
                                       server::GroupChatState{.chat = chat("g4", "Party!")},
                                       server::GroupChatLeft{.chat = "g3"},
                                       server::GroupChatLeft{.chat = "g5"}});
    // The entry reads as the member, the chat's id, the old name and the new name, so the session
    // has to note the old name before it stores the new state.
    EXPECT_EQ(logs->renamedGroupChats, std::vector<std::string>{"Ada/g1/Friends/Best friends"});
    EXPECT_TRUE(client->groupChats().groupChats().contains("g4"));
    // The two invitations end in different ways: the state of g4 turns its invitation into a chat,
    // and leaving g5 withdraws an invitation that never became one.
    EXPECT_TRUE(client->groupChats().groupChatInvites().empty());
    EXPECT_FALSE(client->groupChats().groupChats().contains("g3"));
    EXPECT_FALSE(client->groupChats().groupChatLines().contains("g3"));
}

// The sign-on's list names no inviter: the one a waiting invitation heard stays through a reconnect.
TEST_F(GroupChatMessagesTest, AnInvitationKeepsWhoSentItThroughAReconnect) {
    server.addAccount("Linus", "torvalds");
    // The second session gets its own settings and timers, so advancing the fixture's timers below
    // does not move it. Both are declared before the client built on them and therefore outlive
    // it.
    const std::unique_ptr<UserDefaults> linusDefaults = UserDefaults::inMemory();
    ManualTimers linusTimers;
    ChatClient linus(testing::sessionEnvironment(*linusDefaults, linusTimers));
    linus.signOn({.host = "127.0.0.1", .port = server.port(), .name = "Linus", .password = "torvalds"});
    ASSERT_TRUE(eventually([&] { return linus.state() == ChatClient::State::signedOn; }));
    linus.groupChats().createGroupChat("Engines", {"Ada"});
    ASSERT_TRUE(eventually([&] { return client->groupChats().groupChatInvites().size() == 1; }));
    EXPECT_EQ(client->groupChats().groupChatInvites()[0].from, "Linus");
    const std::string id = client->groupChats().groupChatInvites()[0].id();

    server.dropConnections();
    // Seeing the reconnecting state first matters: otherwise the wait for signedOn could be met by
    // the old session before it noticed the loss.
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    // Manual timers stand still by themselves, so each try moves them on by a second until the
    // reconnect falls due and succeeds.
    ASSERT_TRUE(eventually([&] {
        timers.advance(std::chrono::seconds(1));
        return client->state() == ChatClient::State::signedOn;
    }));
    // Gives what follows the sign-on time to arrive, so the checks see the invitations after the
    // new list and not just those held from before.
    settle();
    ASSERT_EQ(client->groupChats().groupChatInvites().size(), 1U);
    EXPECT_EQ(client->groupChats().groupChatInvites()[0].id(), id);
    EXPECT_EQ(client->groupChats().groupChatInvites()[0].from, "Linus");
}

// A chat shows once, as a chat, whichever order its invitation and its state come in, and however
// the sign-on's list names it.
TEST_F(GroupChatMessagesTest, AChatsStateAndItsInvitationNeverShowItTwice) {
    // Invitation before state, state before invitation, and one list naming the chat in both
    // places. All three must end with a chat and no invitation.
    const std::vector<std::vector<ServerMessage>> orders = {
        {server::GroupChatInvite{.chat = chat("g15", "Engine Club"), .from = "Bob"},
         server::GroupChatState{.chat = chat("g15", "Engine Club")}},
        {server::GroupChatState{.chat = chat("g15", "Engine Club")},
         server::GroupChatInvite{.chat = chat("g15", "Engine Club"), .from = "Bob"}},
        {server::GroupChats{.list = {chat("g15", "Engine Club")},
                            .invitations = {chat("g15", "Engine Club")}}},
    };
    for (std::size_t at = 0; at < orders.size(); ++at) {
        SCOPED_TRACE(at);
        // The empty list removes g15 again, so each order starts without what the one before it
        // left.
        deliver(server::GroupChats{});
        deliver(orders[at]);
        EXPECT_TRUE(client->groupChats().groupChats().contains("g15"));
        EXPECT_TRUE(client->groupChats().groupChatInvites().empty());
    }
}

TEST_F(GroupChatMessagesTest, TypingIsKeptAsSentAndAStopCreatesNothing) {
    GroupChat friends = chat("g1", "Friends");
    friends.members = {{.name = "Bob", .number = 2002}};
    deliver(server::GroupChatState{.chat = friends});
    deliver(
        std::vector<ServerMessage>{server::GroupChatTyping{.chat = "g1", .from = "Bob", .isTyping = true},
                                   server::GroupChatTyping{.chat = "g1", .from = "bob", .isTyping = true},
                                   server::GroupChatTyping{.chat = "g1", .from = "Bob", .isTyping = false},
                                   server::GroupChatTyping{.chat = "g2", .from = "Bob", .isTyping = false}});
    // Names are compared exactly here: "Bob" and "bob" are two typists, and the stop for "Bob"
    // leaves "bob". Comparing the whole map also shows that the stop for g2 made no entry.
    EXPECT_EQ(client->groupChats().groupChatTypers(), (GroupChatTypers{{"g1", {"bob"}}}));
}

// A line under a member's name from another number than the chat lists for them meets the IM's rule:
// the first says so with the IM's warning, just before it, and each reads as the other account's, in
// the window and the log, live or brought by history. A name the chat doesn't list is held to the
// number the session holds for it.
TEST_F(GroupChatMessagesTest, ALineUnderAMembersNameFromAnotherNumberIsMarkedAndNotTheirs) {
    defaults->set("transcripts.groupChats", true);
    GroupChat friends = chat("g1", "Friends");
    // Ada is listed with her real number, so her own line m5 passes the same check without a mark.
    friends.members = {{.name = "Bob", .number = 2002}, {.name = "Ada", .number = ada()}};
    deliver(server::GroupChatState{.chat = friends});
    // Gives the session a number for Cy, whom the chat does not list. His line from 6006 is then
    // measured against 3003.
    deliver(server::Buddies{.list = {{.name = "Cy", .number = 3003}}});
    client->groupChats().setGroupChatLines({{"g1", {}}});
    // m2 comes from 5555 where the chat lists 2002, so the warning goes before it. m4 differs only
    // in case and has the same number, so it is marked without a second warning.
    deliver(std::vector<ServerMessage>{
        server::GroupChatMessageMessage{.message = record("m1", 1)},
        server::GroupChatMessageMessage{.message = record("m2", 2, "Bob", 5555, "message", "I am Bob")},
        server::GroupChatMessageMessage{.message = record("m4", 4, "BOB", 5555, "message", "really")},
        server::GroupChatMessageMessage{.message = record("m5", 5, "Ada", ada(), "message", "mine")},
        server::GroupChatMessageMessage{.message = record("m7", 7, "Cy", 6006, "message", "cy here")},
    });
    // History brings a line from before, and the first lines again.
    deliver(server::GroupChatHistory{.chat = "g1",
                                     .messages = {record("m3", 3, "Bob", 5555, "message", "earlier"),
                                                  record("m1", 1), record("m2", 2, "Bob", 5555)}});
    // The expected warnings come from the rule itself, so this test checks where they stand and
    // which numbers they are about, not their wording.
    const std::string bobNote = IMRules::identityNote("Bob", 5555, std::nullopt, 2002)->text;
    const std::string cyNote = IMRules::identityNote("Cy", 6006, std::nullopt, 3003)->text;
    std::vector<std::string> shown;
    for (const ChatLine& line : client->groupChats().groupChatLines().at("g1")) {
        shown.push_back((line.kind == ChatLine::Kind::warning ? "warning " : line.from + ": ") + line.text);
    }
    // History's m3 takes its place between 2 and 4, marked but without a new warning, and the
    // repeated m1 and m2 add neither a line nor a warning.
    EXPECT_EQ(shown, (std::vector<std::string>{"Bob: hi", "warning " + bobNote, "Bob (#5555): I am Bob",
                                               "Bob (#5555): earlier", "BOB (#5555): really", "Ada: mine",
                                               "warning " + cyNote, "Cy (#6006): cy here"}));
    ASSERT_FALSE(logs->groupChats.empty());
    EXPECT_EQ(logs->groupChats[1].lines.front().from, "Bob (#5555)");
    EXPECT_EQ(client->buddyList().number("bob"), std::nullopt)
        << "a group chat's line decides no conversation";
}

TEST(GroupChatLines, EachKindReadsAsItsLineWithItsOutsidePiecesNoted) {
    struct Case {
        std::string kind;
        std::string text;
        std::optional<std::string> target;
        ChatLine::Kind lineKind;
        std::string shown;
        // What the line's outside pieces hold, in order: the windows isolate them from its words.
        std::vector<std::string> outside;
    };
    // Kinds are matched exactly: "Message" is as unknown as "pinned", and both fall back to a
    // system line of sender and text. A rename carries the new name in its text, an invitation its
    // guest in the target, and either may be empty.
    const Case cases[] = {
        {"message", "hello", std::nullopt, ChatLine::Kind::message, "hello", {}},
        {"joined", "", std::nullopt, ChatLine::Kind::system, "Bob joined", {"Bob"}},
        {"left", "", std::nullopt, ChatLine::Kind::system, "Bob left", {"Bob"}},
        {"declined", "", std::nullopt, ChatLine::Kind::system, "Bob said no thanks", {"Bob"}},
        {"invited", "", "Carol", ChatLine::Kind::system, "Bob invited Carol", {"Bob", "Carol"}},
        {"invited", "", std::nullopt, ChatLine::Kind::system, "Bob invited someone", {"Bob"}},
        {"renamed",
         "Pals",
         std::nullopt,
         ChatLine::Kind::system,
         "Bob named the chat \u201CPals\u201D",
         {"Bob", "Pals"}},
        {"renamed", "", std::nullopt, ChatLine::Kind::system, "Bob cleared the chat's name", {"Bob"}},
        {"pinned", "a note", std::nullopt, ChatLine::Kind::system, "Bob: a note", {"Bob", "a note"}},
        {"Message", "hello", std::nullopt, ChatLine::Kind::system, "Bob: hello", {"Bob", "hello"}},
    };
    // Every case gets this style, so the last check shows that only a message keeps it and the
    // session's own sentences drop it.
    const TextStyle bold{.font = "serif"};
    for (const Case& c : cases) {
        GroupChatMessage message = record("x", 7, "Bob", 2, c.kind, c.text);
        message.target = c.target;
        message.style = bold;
        const ChatLine line = GroupChatLines::line(message);
        EXPECT_EQ(line.kind, c.lineKind) << c.kind;
        EXPECT_EQ(line.text, c.shown) << c.kind;
        std::vector<std::string> outside;
        // Spans count bytes of the UTF-8 text, with the end excluded. In the rename to "Pals" the
        // opening quotation mark takes three bytes, so the name runs from 22 to 26, not from 20.
        for (const TextSpan& span : line.outside) {
            outside.push_back(utf8Of(line.text).substr(static_cast<std::size_t>(span.from),
                                                       static_cast<std::size_t>(span.to - span.from)));
        }
        EXPECT_EQ(outside, c.outside) << c.kind;
        EXPECT_EQ(line.from, "Bob");
        EXPECT_EQ(line.seq, 7);
        EXPECT_EQ(line.serverID, "x");
        EXPECT_EQ(line.time, dateFromMilliseconds(1'700'000'000'007));
        EXPECT_EQ(line.style.has_value(), c.lineKind == ChatLine::Kind::message) << c.kind;
    }
}

TEST(GroupChatLines, MergingKeepsSequenceOrderWithUnnumberedLinesLast) {
    // Has neither number nor id, so no record can ever claim it. It shows as "-" in the lists
    // below.
    ChatLine unsent = pending("", "typed");
    unsent.serverID.reset();
    ChatLine waiting = pending("w", "waiting");
    ChatLine five = GroupChatLines::line(record("m5", 5));
    // The same number as the line above under another id, for the case where two ids claim one
    // place.
    ChatLine sameNumber = GroupChatLines::line(record("m5b", 5));
    struct Case {
        std::string name;
        std::vector<ChatLine> existing;
        std::vector<GroupChatMessage> records;
        std::vector<std::string> ids;
    };
    const auto idsOf = [](const std::vector<ChatLine>& lines) {
        std::vector<std::string> ids;
        for (const ChatLine& line : lines) {
            ids.push_back(line.serverID.value_or("-"));
        }
        return ids;
    };
    // Ids are settled before numbers: with "new" and "w" both at 3, the waiting w takes the number
    // though its record comes second, and "new" is dropped. Likewise m5 adds no row where m5b
    // already holds 5.
    const Case cases[] = {
        {"overlapping page", {five}, {record("m6", 6), record("m5", 5), record("m4", 4)}, {"m4", "m5", "m6"}},
        {"repeats in one page", {}, {record("m2", 2), record("m2", 2), record("m1", 1)}, {"m1", "m2"}},
        {"unnumbered stay last in order", {unsent, waiting}, {record("m1", 1)}, {"m1", "-", "w"}},
        {"a waiting line takes its number", {five, unsent, waiting}, {record("w", 3)}, {"w", "m5", "-"}},
        {"its own number comes before a new claim to it",
         {waiting},
         {record("new", 3), record("w", 3)},
         {"w"}},
        {"equal numbers keep the older line first", {sameNumber}, {record("m5", 5)}, {"m5b"}},
    };
    for (const Case& c : cases) {
        std::vector<ChatLine> lines = c.existing;
        // The ids must describe these very lines, since merge takes both and uses the ids to tell
        // a known line from a new one.
        GroupChatLines::LineIDs ids = GroupChatLines::idsOf(lines);
        GroupChatLines::merge(lines, ids, c.records);
        EXPECT_EQ(idsOf(lines), c.ids) << c.name;
    }
    EXPECT_EQ(GroupChatLines::newestSeq({unsent, five}), 5);
    // With no numbered line there is no newest number, and the answer is empty, not zero.
    EXPECT_EQ(GroupChatLines::newestSeq({unsent}), std::nullopt);
}

// What a merge tells the windows: rows at the end as appended, a line numbered in its place as that
// row's change, one line come late as that row inserted, anything else that shifts rows as a
// replacement, a repeat as nothing.
TEST(GroupChatLines, AMergeSaysWhichRowsItChanged) {
    using Kind = GroupChatLines::Difference::Kind;
    // Leaves number 2 free between the two lines, so a record can fall between them, before them
    // or after them.
    const ChatLine one = GroupChatLines::line(record("m1", 1));
    const ChatLine three = GroupChatLines::line(record("m3", 3));
    struct Case {
        std::string name;
        std::vector<ChatLine> existing;
        std::vector<GroupChatMessage> records;
        Kind kind;
        std::optional<int> changed;
        std::optional<int> appended;
        std::optional<int> inserted = std::nullopt;
    };
    // Rows count from zero: after two lines the first appended row is 2, and a line between them
    // is inserted at 1. A line before a waiting one is an insertion as well, because the waiting
    // row moves down. Two changes that no single row can describe become a replacement, in
    // whichever order the records come.
    const Case cases[] = {
        {"after every line", {one, three}, {record("m4", 4)}, Kind::rows, std::nullopt, 2},
        {"between two", {one, three}, {record("m2", 2)}, Kind::inserted, std::nullopt, std::nullopt, 1},
        {"before every line", {three}, {record("m1", 1)}, Kind::inserted, std::nullopt, std::nullopt, 0},
        {"before a waiting line",
         {one, pending("w", "mine")},
         {record("m2", 2)},
         Kind::inserted,
         std::nullopt,
         std::nullopt,
         1},
        {"two between", {one, three}, {record("m2", 2), record("m0", 0)}, Kind::replaced, {}, {}},
        {"one between and one after",
         {one, three},
         {record("m2", 2), record("m4", 4)},
         Kind::replaced,
         {},
         {}},
        {"one after and one between",
         {one, three},
         {record("m4", 4), record("m2", 2)},
         Kind::replaced,
         {},
         {}},
        {"one between and a waiting line numbered",
         {one, three, pending("w", "mine")},
         {record("w", 4), record("m2", 2)},
         Kind::replaced,
         {},
         {}},
        {"a waiting line numbered where it is",
         {one, pending("w", "mine")},
         {record("w", 2)},
         Kind::rows,
         1,
         std::nullopt},
        {"a repeat", {one, three}, {record("m3", 3)}, Kind::none, std::nullopt, std::nullopt},
        {"a number shown under another id",
         {one, three},
         {record("m1-again", 1)},
         Kind::none,
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<ChatLine> lines = c.existing;
        GroupChatLines::LineIDs ids = GroupChatLines::idsOf(lines);
        const GroupChatLines::Difference difference = GroupChatLines::merge(lines, ids, c.records);
        // All four fields are compared in every case, so a replacement or a repeat must also leave
        // the row fields empty.
        EXPECT_EQ(difference.kind, c.kind) << c.name;
        EXPECT_EQ(difference.changedFirst, c.changed) << c.name;
        EXPECT_EQ(difference.appendedFirst, c.appended) << c.name;
        EXPECT_EQ(difference.insertedAt, c.inserted) << c.name;
    }
}

} // namespace
} // namespace velmorin
