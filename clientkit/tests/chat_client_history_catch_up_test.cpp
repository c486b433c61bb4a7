// The IM-history catch-up against a server that pages without end or into a long talk: the catch-up
// stops after its most pages, and telling a repeat costs the same however long the conversation.
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/tests/diagnostic_log_text.hpp"
#include "clientkit/tests/session_test_fixture.hpp"

#include <QElapsedTimer>

#include <functional>

namespace velmorin {
namespace {

using testing::LoopbackServer;

class HistoryCatchUpTest : public testing::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        client = signedOnClient(server);
        bob = server.addAccount("Bob", "babbage").number;
        // Every page is scripted here; the server's own history answers stay out of the way.
        server.setStalled(true);
    }

    // An IM to Ada from Bob, or from the buddy with that name and number.
    HistoryIM fromBob(int64_t at, std::optional<std::pair<std::string, int64_t>> buddy = std::nullopt) {
        const std::string id = "h" + std::to_string(nextID++);
        return HistoryIM{.id = id,
                         .at = at,
                         .from = buddy ? buddy->first : "Bob",
                         .fromNumber = buddy ? buddy->second : bob,
                         .to = "Ada",
                         .toNumber = ada(),
                         .text = "IM " + id};
    }
    int64_t ada() const { return *client->account().state().accountNumber; }

    // Answers each history request the session sends with the next page `pageAt(index)` makes.
    void answerEachRequest(std::function<server::ImHistory(std::size_t index, int64_t since)> pageAt) {
        QObject::connect(&server, &LoopbackServer::messageReceived, &scripted,
                         [this, pageAt = std::move(pageAt)] {
                             const auto asks = server.receivedOf<client::GetIMHistory>();
                             while (answered < asks.size()) {
                                 const int64_t since = asks[answered].since.value_or(0);
                                 server.send("Ada", pageAt(answered++, since));
                             }
                         });
    }

    LoopbackServer server;
    std::unique_ptr<ChatClient> client;
    int64_t bob = 0;
    int nextID = 0;
    QObject scripted;
    std::size_t answered = 0;
};

// A server that always has "more" is followed for the catch-up's most pages, then left; what came
// stays, and the log says why the catch-up stopped.
TEST_F(HistoryCatchUpTest, AServerThatAlwaysHasMoreIsFollowedForTheMostPagesOnly) {
    answerEachRequest([this](std::size_t, int64_t since) {
        return server::ImHistory{.messages = {fromBob(since + 1000)}, .more = true};
    });
    deliver(server, *client, server::ImHistory{.messages = {fromBob(1000)}, .more = true});
    ASSERT_TRUE(testing::eventually([&] {
        return server.receivedOf<client::GetIMHistory>().size() >= std::size_t{IMRules::mostHistoryPages};
    }));
    // Every page asked for has been answered and read, and nothing more was asked.
    testing::settle(*client, server);
    testing::settle(*client, server);
    EXPECT_EQ(server.receivedOf<client::GetIMHistory>().size(), std::size_t{IMRules::mostHistoryPages});
    EXPECT_EQ(client->conversations().linesOf("bob").size(), std::size_t{IMRules::mostHistoryPages} + 1);
    EXPECT_EQ(client->conversations().state().historySince, std::nullopt);

    EXPECT_NE(testing::diagnosticLog().find("IM history still had more after 100 pages"), std::string::npos);
}

// Each IM of a catch-up is checked for a repeat of a line its conversation holds. What an IM of a page
// adds to the time must not grow with the length of the talk: checked against every line, an IM with a
// buddy whose talk is long costs fifty thousand comparisons. (A page also sorts and indexes the lines of
// each conversation it reaches once; the test compares what the IMs add beyond that.)
TEST_F(HistoryCatchUpTest, AnIMCostsNoMoreInALongTalkThanInANewOne) {
    constexpr int held = 50'000;
    constexpr int perPage = 1'200;
    std::vector<ChatLine> talk;
    talk.reserve(held);
    for (int i = 0; i < held; ++i) {
        talk.push_back(ChatLine::make({.from = "Bob",
                                       .text = "said before " + std::to_string(i),
                                       .kind = ChatLine::Kind::message,
                                       .time = ChatLine::date(500'000 + i),
                                       .serverID = "old" + std::to_string(i)}));
    }
    client->conversations().setConversations({{"bob", std::move(talk)}});

    const auto timePage = [&](std::optional<std::pair<std::string, int64_t>> buddy, int64_t start,
                              int count) {
        server::ImHistory page;
        for (int i = 0; i < count; ++i) {
            page.messages.push_back(fromBob(start + i * 10, buddy));
        }
        // Kept lines are bounded, so the page has come when its newest line is its conversation's last.
        const std::string key = buddy ? "cy" : "bob";
        const std::string newest = page.messages.back().id;
        QElapsedTimer timer;
        timer.start();
        server.send("Ada", page);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::vector<ChatLine>& lines = client->conversations().linesOf(key);
                return !lines.empty() && lines.back().serverID == newest;
            },
            120'000));
        return timer.elapsed();
    };
    const qint64 newTalk = timePage(std::pair<std::string, int64_t>{"Cy", 10'000}, 1'000'000, perPage);
    const qint64 fewInLongTalk = timePage(std::nullopt, 2'000'000, perPage / 10);
    const qint64 manyInLongTalk = timePage(std::nullopt, 3'000'000, perPage);
    EXPECT_LT(client->conversations().linesOf("bob").size(),
              Conversations::keptLines + Conversations::trimmedLines);
    EXPECT_LT(manyInLongTalk - fewInLongTalk, 2 * newTalk + 300)
        << perPage << " IMs: " << manyInLongTalk << " ms in a long talk (" << perPage / 10 << ": "
        << fewInLongTalk << " ms), " << newTalk << " ms in a new one";
}

} // namespace
} // namespace velmorin
