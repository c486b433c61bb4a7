// A burst of the server's lines that arrives in one read is handled a slice a turn of the event loop:
// in order, with the answers among them, the connection's end kept behind them, a heartbeat verdict
// waiting for the lines read but not handled yet, and a sign-off dropping the rest. Real sockets to a
// server the test writes to; turns are counted, not timed; session time runs on manual timers.
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/received_backlog.hpp"
#include "clientkit/tests/event_loop_turns.hpp"
#include "clientkit/tests/raw_server.hpp"
#include "clientkit/tests/session_test_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <algorithm>
#include <map>

namespace velmorin {
namespace {

using namespace std::chrono_literals;
using testing::EventLoopTurns;
using testing::eventually;
using testing::RawServer;
using testing::turnUntil;

// Long enough that a burst of a few thousand passes the mark where reading stops.
std::string lineText(int n) {
    return "line-" + std::to_string(n) + " with words enough to make a room line of size";
}

std::string said(int n) {
    return LineCodec::encode(
        server::Said{.room = "Den", .from = "Grace", .text = lineText(n), .id = "s-" + std::to_string(n)});
}

// Chat logs that hold too much of what the session fed them until they are told they caught up.
struct BehindLogs final : Transcripts {
    bool behind = false;
    std::vector<std::function<void()>> waiting;

    bool holdsTooMuch() const override { return behind; }
    void whenCaughtUp(std::function<void()> then) override { waiting.push_back(std::move(then)); }
    void catchUp() {
        behind = false;
        for (auto& then : std::exchange(waiting, {})) {
            then();
        }
    }
};

class BacklogTest : public testing::SessionTest {
protected:
    // Ada signed on to the raw server and in the room Den; every line the room shows from here on is
    // noted in `shown`, with the turn it came in once `turns` counts.
    void SetUp() override {
        SessionTest::SetUp();
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.transcripts = logs;
        client = std::make_unique<ChatClient>(std::move(environment));
        signOn();
        // A line past the room's bound replaces the log rather than adding to it; either way it is the
        // newest.
        QObject::connect(&client->rooms(), &Rooms::linesAppended,
                         [this](const std::string& key) { noteNewest(key); });
        QObject::connect(&client->rooms(), &Rooms::linesReplaced,
                         [this](const std::string& key) { noteNewest(key); });
    }

    void noteNewest(const std::string& key) {
        shown.push_back(utf8Of(client->rooms().rooms().at(key).log.back().text));
        turnOfLine.push_back(turns ? turns->count() : 0);
    }

    // Signs on afresh (signing off first when on).
    void signOn() {
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(server.waitFor<client::SignOn>());
        server.write(server::Welcome{.name = "Ada", .number = 1001, .server = "raw", .protocolVersion = 2});
        server.write(server::RoomState{.room = RoomInfo{.name = "Den", .category = "Chat", .scene = "cafe"},
                                       .occupants = {Occupant{.name = "Ada"}}});
        ASSERT_TRUE(eventually([&] { return client->rooms().rooms().contains("den"); }));
        shown.clear();
        turnOfLine.clear();
    }

    // Counts turns until the room has shown `count` lines.
    void countTurnsUntilShown(std::size_t count) {
        turns = std::make_unique<EventLoopTurns>([this, count] { return shown.size() < count; });
    }

    RawServer server;
    std::shared_ptr<BehindLogs> logs = std::make_shared<BehindLogs>();
    std::unique_ptr<ChatClient> client;
    std::vector<std::string> shown;
    std::vector<int64_t> turnOfLine;
    std::unique_ptr<EventLoopTurns> turns;
};

TEST_F(BacklogTest, ABurstInOneWriteIsHandledASliceATurnInOrderWithItsAnswers) {
    constexpr int lineCount = 10'000;
    constexpr int answerEvery = 250;
    // Requests whose answers come amid the burst: each is answered after the lines before it.
    std::vector<std::string> answered;
    for (int n = 0; n < lineCount / answerEvery; ++n) {
        client->request(
            client::Ping{},
            [&answered, this, n](const ServerMessage&) {
                answered.push_back("answer-" + std::to_string(n) + " after " + std::to_string(shown.size()));
                return Reply::taken;
            },
            ChatClient::nothingWaits());
    }
    const std::vector<int64_t> tags = server.tagsOf<client::Ping>(lineCount / answerEvery);
    ASSERT_EQ(tags.size(), static_cast<std::size_t>(lineCount / answerEvery));

    std::string burst;
    std::vector<std::string> expectedAnswers;
    for (int n = 0; n < lineCount; ++n) {
        burst += said(n);
        if ((n + 1) % answerEvery == 0) {
            const int answer = n / answerEvery;
            burst += LineCodec::encode(ServerMessage{server::Pong{}}, tags[static_cast<std::size_t>(answer)]);
            expectedAnswers.push_back("answer-" + std::to_string(answer) + " after " + std::to_string(n + 1));
        }
    }
    countTurnsUntilShown(lineCount);
    server.write(burst);
    ASSERT_TRUE(turnUntil([&] {
        return shown.size() == static_cast<std::size_t>(lineCount) && answered.size() == tags.size();
    }));

    for (int n = 0; n < lineCount; ++n) {
        ASSERT_EQ(shown[static_cast<std::size_t>(n)], lineText(n));
    }
    EXPECT_EQ(answered, expectedAnswers);
    // Each turn handled a bounded slice, so the window painted and took input between them.
    std::map<int64_t, int> linesInTurn;
    for (const int64_t turn : turnOfLine) {
        ++linesInTurn[turn];
    }
    const auto busiest = std::max_element(linesInTurn.begin(), linesInTurn.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(busiest->second, ReceivedBacklog::linesPerSlice);
    EXPECT_GT(linesInTurn.size(), 1U);
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
}

// While the chat logs hold too much of what the session fed them, reading stops: the rest of a flood
// waits with the server, whose socket the network no longer takes from; once the logs have caught up,
// every line comes, in order.
TEST_F(BacklogTest, ReadingWaitsWhileTheChatLogsHoldTooMuchAndGoesOnOnceTheyCatchUp) {
    logs->behind = true;
    // Far more than the client's socket and the system's buffers hold.
    constexpr int lineCount = 8'000;
    const std::string words(2'000, 'w');
    std::string burst;
    for (int n = 0; n < lineCount; ++n) {
        burst += LineCodec::encode(server::Said{.room = "Den",
                                                .from = "Grace",
                                                .text = std::to_string(n) + words,
                                                .id = "s-" + std::to_string(n)});
    }
    server.write(burst);
    // Until the server can hand no more to the network.
    qint64 unsent = server.unsent();
    ASSERT_TRUE(eventually([&] {
        QTest::qWait(50);
        return std::exchange(unsent, server.unsent()) == unsent;
    }));
    EXPECT_GT(unsent, 0);
    EXPECT_LT(shown.size(), static_cast<std::size_t>(lineCount));
    ASSERT_FALSE(logs->waiting.empty()) << "the session waits to hear that the logs caught up";

    logs->catchUp();
    ASSERT_TRUE(turnUntil([&] { return shown.size() == static_cast<std::size_t>(lineCount); }));
    for (int n = 0; n < lineCount; ++n) {
        ASSERT_EQ(shown[static_cast<std::size_t>(n)], std::to_string(n) + words);
    }
}

TEST_F(BacklogTest, TheConnectionsEndWaitsBehindTheLinesBeforeIt) {
    constexpr int lineCount = 6'000;
    struct Ending {
        const char* what;
        std::function<void(RawServer&)> end;
        std::string_view reason;
    };
    std::optional<ChatClient::State> stateAtLastLine;
    const auto noteState = [&] {
        if (shown.size() == static_cast<std::size_t>(lineCount)) {
            stateAtLastLine = client->state();
        }
    };
    QObject::connect(&client->rooms(), &Rooms::linesAppended, noteState);
    QObject::connect(&client->rooms(), &Rooms::linesReplaced, noteState);
    const Ending endings[] = {
        {"closed by the server", [](RawServer& raw) { raw.close(); }, ChatClient::lostConnectionReason},
        {"a line too long",
         [](RawServer& raw) { raw.write(std::string(LineCodec::maxIncomingLineBytes + 1, 'x')); },
         ChatClient::lineTooLongText},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        if (client->state() != ChatClient::State::signedOn) {
            signOn();
        }
        stateAtLastLine.reset();
        std::string burst;
        for (int n = 0; n < lineCount; ++n) {
            burst += said(n);
        }
        server.write(burst);
        ending.end(server);
        ASSERT_TRUE(turnUntil([&] { return client->state() == ChatClient::State::reconnecting; }));
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(lineCount));
        EXPECT_EQ(shown.back(), lineText(lineCount - 1));
        EXPECT_EQ(stateAtLastLine, ChatClient::State::signedOn);
        EXPECT_EQ(client->reconnectReason(), std::string(ending.reason));
    }
}

TEST_F(BacklogTest, AHeartbeatVerdictWaitsForTheLinesReadButNotHandled) {
    constexpr int lineCount = 3'000;
    for (const bool midBacklog : {false, true}) {
        for (const bool answered : {true, false}) {
            SCOPED_TRACE(std::string(answered ? "answered behind the lines" : "only the lines") +
                         (midBacklog ? ", the answer window ending between slices" : ", before any is read"));
            // Each case on a connection of its own.
            signOn();
            timers.advance(30s);
            std::optional<int64_t> ping;
            ASSERT_TRUE(server.waitFor<client::Ping>(&ping));
            ASSERT_TRUE(ping.has_value());
            std::string burst;
            for (int n = 0; n < lineCount; ++n) {
                burst += said(n);
            }
            if (answered) {
                burst += LineCodec::encode(ServerMessage{server::Pong{}}, *ping);
            }
            std::optional<ChatClient::State> afterTheWindow;
            auto endTheWindow = [&] {
                timers.advance(10s);
                afterTheWindow = client->state();
            };
            EventLoopTurns watch([&] {
                if (midBacklog && !afterTheWindow && !shown.empty()) {
                    EXPECT_LT(shown.size(), static_cast<std::size_t>(lineCount));
                    endTheWindow();
                }
                return shown.size() < static_cast<std::size_t>(lineCount);
            });
            server.write(burst);
            if (!midBacklog) {
                endTheWindow();
            }
            ASSERT_TRUE(turnUntil([&] { return shown.size() == static_cast<std::size_t>(lineCount); }));
            EXPECT_EQ(afterTheWindow, ChatClient::State::signedOn);
            if (answered) {
                QTest::qWait(50);
                EXPECT_EQ(client->state(), ChatClient::State::signedOn);
            } else {
                // Once everything that arrived is handled and no answer was among it, the connection is dead.
                EXPECT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
            }
        }
    }
}

TEST_F(BacklogTest, ASignOffMidBacklogDropsTheRestAndTheNextSignOnReadsAfresh) {
    constexpr int lineCount = 10'000;
    std::string burst;
    for (int n = 0; n < lineCount; ++n) {
        burst += said(n);
    }
    std::optional<std::size_t> shownAtSignOff;
    EventLoopTurns watch([&] {
        if (shown.empty()) {
            return true;
        }
        shownAtSignOff = shown.size();
        client->signOff();
        return false;
    });
    server.write(burst);
    ASSERT_TRUE(eventually([&] { return shownAtSignOff.has_value(); }));
    EXPECT_LT(*shownAtSignOff, static_cast<std::size_t>(lineCount));
    // Turns enough for several slices go by with nothing more shown.
    int quietTurns = 0;
    EventLoopTurns quiet([&] { return ++quietTurns < 20; });
    ASSERT_TRUE(eventually([&] { return quietTurns == 20; }));
    EXPECT_EQ(shown.size(), *shownAtSignOff);
    EXPECT_EQ(client->state(), ChatClient::State::signedOff);

    signOn();
    server.write(said(0));
    ASSERT_TRUE(turnUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown, std::vector<std::string>{lineText(0)});
}

} // namespace
} // namespace velmorin
