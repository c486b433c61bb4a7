// A conversation's requests against the loopback server: buzzing the other member, and the read marks
// with the unread count they give.
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

class ConversationRequestTest : public testing::RequestTest {
protected:
    ConversationRequestTest()
        : RequestTest(testing::LoopbackServer::Options::withCapabilities({"devices"})) {}

    const std::vector<ChatLine>& lines(const std::string& key) {
        return client->conversations().linesOf(key);
    }
};

TEST_F(ConversationRequestTest, BuzzShowsTheServersAnswer) {
    client->conversations().buzz("Bob");
    const auto [buzz, tag] = sent<client::Buzz>();
    EXPECT_EQ(buzz.to, "Bob");
    ASSERT_TRUE(tag);
    answer(server::Error{.message = "Bob cannot be buzzed yet."}, *tag);
    ASSERT_EQ(lines("bob").size(), 1U);
    EXPECT_EQ(lines("bob")[0].kind, ChatLine::Kind::system);
    EXPECT_EQ(lines("bob")[0].text, "Bob cannot be buzzed yet.");
    EXPECT_TRUE(transcripts->imLines.empty());
    EXPECT_TRUE(sounds->played.empty());

    client->conversations().buzz("Bob");
    answer(server::Ok{}, tagOf<client::Buzz>(2));
    ASSERT_EQ(lines("bob").size(), 2U);
    EXPECT_EQ(lines("bob")[1].kind, ChatLine::Kind::buzz);
    EXPECT_EQ(lines("bob")[1].from, "Ada");
    EXPECT_EQ(lines("bob")[1].text, "You buzzed Bob!");
    // The name is an outside piece of the line ("You buzzed " is 11 bytes), so a turned one can't turn the
    // words.
    EXPECT_EQ(lines("bob")[1].outside, (std::vector<TextSpan>{{.from = 11, .to = 14}}));
    EXPECT_EQ(transcripts->imLines, std::vector<std::string>{"Ada with Bob: You buzzed Bob!"});
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>{SoundEvent::buzz});
}

// Incoming IMs with server ids, so there is something to mark read.
class ReadMarkTest : public ConversationRequestTest {
protected:
    void receive(const std::string& id, int64_t at, const std::string& from = "Bob") {
        server.send(member, server::Im{.from = from, .text = "x", .id = id, .at = at});
        roundTrip();
    }
};

TEST_F(ReadMarkTest, UnreadCountsTheirMessagesSinceTheMarkUntilTheMembersOwn) {
    client->conversations().setLoadsRecentIMs(true);
    receive("a", 1000);
    receive("b", 2000);
    EXPECT_EQ(client->conversations().unreadCount("bob"), 2);
    client->conversations().markRead("bob");
    EXPECT_EQ(client->conversations().markedRead().valueOr("bob", -1), 2000);
    EXPECT_EQ(client->conversations().unreadCount("bob"), 0);
    receive("c", 3000);
    EXPECT_EQ(client->conversations().unreadCount("bob"), 1);
    // A note without a server id neither counts nor stops the walk; the member's own line ends it.
    client->conversations().buzz("Bob");
    answer(server::Error{.message = "Not now."}, tagOf<client::Buzz>());
    EXPECT_EQ(client->conversations().unreadCount("bob"), 1);
    client->sendIM("Bob", "reply", {});
    EXPECT_EQ(client->conversations().unreadCount("bob"), 0);
    EXPECT_EQ(client->conversations().unreadCount("nobody"), 0);
}

TEST_F(ReadMarkTest, MarksReachTheServerOnlyWhereAnotherDeviceOrKeptHistoryNeedsThem) {
    receive("a", 1500, "BOB");
    // One device and no kept history: nothing at all is recorded.
    client->conversations().markRead("bob");
    EXPECT_FALSE(client->conversations().markedRead().contains("bob"));
    EXPECT_EQ(count<client::MarkRead>(), 0U);

    server.send(member, server::Devices{.list = {Device{.id = "one"}, Device{.id = "two"}}});
    ASSERT_TRUE(testing::eventually([&] { return client->account().devices().size() == 2; }));
    client->conversations().markRead("bob");
    const auto [mark, tag] = sent<client::MarkRead>();
    EXPECT_FALSE(tag);
    // Not a buddy: named as the newest line from them writes it.
    EXPECT_EQ(mark.with, "BOB");
    EXPECT_EQ(mark.through, 1500);
    EXPECT_EQ(client->conversations().markedRead().valueOr("bob", -1), 1500);
    // Nothing newer: no second mark.
    client->conversations().markRead("bob");
    EXPECT_EQ(count<client::MarkRead>(), 1U);
}

} // namespace
} // namespace velmorin
