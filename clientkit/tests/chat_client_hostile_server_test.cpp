// The session against servers that misbehave: lines too long, failing right after each welcome, no
// welcome at all, lines that cannot be decoded, and requests that cannot be written (a burst of lines
// and a heartbeat behind it: chat_client_backlog_test.cpp). Real sockets; session time runs on manual timers.
#include "clientkit/logging/diagnostic_log.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/tests/diagnostic_log_text.hpp"
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/session_test_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/wire/line_codec.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace velmorin {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::LoopbackServer;
using testing::TestCertificates;

using testing::diagnosticLog;
using testing::logHas;

QByteArray tooLongLine() {
    return QByteArray(LineCodec::maxIncomingLineBytes + 1, 'x');
}

class HostileServerTest : public testing::SessionTest {
protected:
    std::unique_ptr<ChatClient> clientSteadyAfter(std::chrono::milliseconds steady) {
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.steadyConnection = steady;
        return std::make_unique<ChatClient>(std::move(environment));
    }

    // The server's answers to what a new sign-on asks (the statistics, the rooms) are read before a
    // test writes a line without its end: one written behind it would end that line, and a whole line
    // is no overflow however long (only the unfinished rest is bounded), just one that can't be decoded.
    static void settleAfterSignOn(ChatClient& client, LoopbackServer& server) {
        ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() >= 1; }));
        testing::settle(client, server);
    }

    // Ada signing on to a server that has taken the sign-on and answers nothing.
    std::unique_ptr<ChatClient> signingOnUnanswered(LoopbackServer& server) {
        server.addAccount("Ada", "lovelace");
        server.setStalled(true);
        auto client = makeClient();
        client->signOn(details(server));
        EXPECT_TRUE(eventually([&] { return server.receivedOf<client::SignOn>().size() == 1; }));
        return client;
    }
};

TEST_F(HostileServerTest, ALineTooLongClosesTheConnectionAndSaysSo) {
    {
        SCOPED_TRACE("while signing on");
        LoopbackServer server;
        auto client = signingOnUnanswered(server);
        server.sendRawToNewest(tooLongLine());
        ASSERT_TRUE(eventually([&] { return client->lastError().has_value(); }));
        EXPECT_EQ(client->lastError(), std::string(ChatClient::lineTooLongText));
        EXPECT_EQ(client->state(), ChatClient::State::signedOff);
        EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));
    }
    {
        SCOPED_TRACE("while signed on");
        LoopbackServer server;
        auto client = signedOnClient(server);
        settleAfterSignOn(*client, server);
        server.sendRawToNewest(tooLongLine());
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
        EXPECT_EQ(client->reconnectReason(), std::string(ChatClient::lineTooLongText));
        EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));

        // While it reconnects the member reads why; back on by itself, neither the banner nor the
        // error stays, and what the server sends now arrives.
        EXPECT_EQ(client->lastError(), std::string(ChatClient::lineTooLongText));
        timers.advance(1s);
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        EXPECT_FALSE(client->reconnectReason().has_value());
        EXPECT_FALSE(client->lastError().has_value());
        server.send("Ada", server::Im{.from = "Eve", .text = "after", .id = "m1", .fromNumber = 9});
        EXPECT_TRUE(eventually([&] { return client->conversations().conversations().contains("eve"); }));
    }
    {
        SCOPED_TRACE("ten megabytes in one line");
        LoopbackServer server;
        auto client = signedOnClient(server);
        settleAfterSignOn(*client, server);
        // The buffer never holds more than its limit and one read: the connection ends at the first
        // read past it, whatever follows.
        server.sendRawToNewest(QByteArray(10 << 20, 'x'));
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
        EXPECT_EQ(client->lastError(), std::string(ChatClient::lineTooLongText));
    }
    EXPECT_TRUE(logHas("the server sent a line longer than 262144 bytes; closing the connection"));
}

TEST_F(HostileServerTest, AServerFailingRightAfterEachWelcomeMeetsTheBackOff) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    auto client = clientSteadyAfter(5s);
    client->signOn(details(server));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));

    // Each failure right after a welcome waits twice as long as the one before (the random number
    // centres the spread), instead of starting over at one second.
    auto failAndReturn = [&](std::chrono::milliseconds expectedDelay) {
        const std::size_t signOns = server.receivedOf<client::SignOn>().size();
        settleAfterSignOn(*client, server);
        server.sendRawToNewest(tooLongLine());
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
        timers.advance(expectedDelay - 1ms);
        QTest::qWait(50);
        EXPECT_EQ(server.receivedOf<client::SignOn>().size(), signOns);
        timers.advance(1ms);
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    };
    failAndReturn(1s);
    failAndReturn(2s);
    failAndReturn(4s);
    EXPECT_EQ(client->reconnectAttempt(), 3);

    // A connection that stays up counts from the start again.
    timers.advance(4999ms);
    EXPECT_EQ(client->reconnectAttempt(), 3);
    timers.advance(1ms);
    EXPECT_EQ(client->reconnectAttempt(), 0);
    failAndReturn(1s);
}

TEST_F(HostileServerTest, NoWelcomeEndsTheSignOnAfterItsTimeOut) {
    LoopbackServer server;
    auto client = signingOnUnanswered(server);
    timers.advance(29'999ms);
    EXPECT_EQ(client->state(), ChatClient::State::connecting);
    timers.advance(1ms);
    EXPECT_EQ(client->state(), ChatClient::State::signedOff);
    EXPECT_EQ(client->lastError(), std::string(ChatClient::signOnTimedOutText));
    EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));
    EXPECT_TRUE(logHas("no welcome from the server in 30s; giving up on this connection"));

    // While reconnecting, an attempt without a welcome is one more failed attempt.
    server.setStalled(false);
    client->signOn(details(server));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    server.setStalled(true);
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    timers.advance(1s);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SignOn>().size() == 3; }));
    timers.advance(30s);
    EXPECT_EQ(client->reconnectAttempt(), 2);
    EXPECT_EQ(client->reconnectReason(), std::string(ChatClient::signOnTimedOutText));
    server.setStalled(false);
    timers.advance(2s);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_FALSE(client->reconnectReason().has_value());
}

TEST_F(HostileServerTest, ACertificateQuestionPausesTheSignOnTimeOut) {
    LoopbackServer server({.tls = TestCertificates::selfSigned()});
    server.addAccount("Ada", "lovelace");
    // Nothing polls what is playing (sessionEnvironment), so advancing the session's timers costs no
    // real time: the test server gives a handshake only a few real seconds.
    auto client = std::make_unique<ChatClient>(testing::sessionEnvironment(*defaults, timers));
    auto form = details(server);
    form.encrypted = true;
    client->signOn(form);
    ASSERT_TRUE(eventually([&] { return client->trustPrompt().has_value(); }));
    timers.advance(10min);
    EXPECT_EQ(client->state(), ChatClient::State::connecting);
    client->trustPrompt()->answer(true);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
}

TEST_F(HostileServerTest, AnUndecodableAnswerFailsItsRequestAndIsLoggedWithoutItsContent) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    server.setStalled(true);

    std::vector<std::string> answers;
    auto record = [&](const ServerMessage& reply) {
        const auto* error = std::get_if<server::Error>(&reply);
        answers.push_back(error != nullptr ? utf8Of(error->message)
                                           : std::string(ServerCases::nameOf(reply)));
        return Reply::taken;
    };
    client->request(client::Ping{}, record, ChatClient::nothingWaits());
    client->request(client::Ping{}, record, ChatClient::nothingWaits());
    std::optional<ServerMessage> asked;
    client->ask(client::Ping{}, [&](const std::optional<ServerMessage>& reply) { asked = reply; });
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Ping>().size() == 3; }));
    const auto& received = server.received();
    const int64_t first = *received[received.size() - 3].tag;
    const int64_t second = *received[received.size() - 2].tag;
    const int64_t third = *received.back().tag;

    server.sendRawToNewest(QByteArray::fromStdString(
        R"({"im":{"from":"Eve","text":"hunter2 is my password","at":"soon"},"re":)" + std::to_string(first) +
        "}\n" + R"({"frobnicate":{},"re":)" + std::to_string(second) + "}\n" + R"({"pong":[],"re":)" +
        std::to_string(third) + "}\n" + "{\"pong\":{},\"re\":" + std::to_string(second) + "}\n"));
    testing::settle(*client, server);

    const std::string unreadable(ChatClient::unreadableAnswerText);
    // The second request failed once; the later pong with its tag goes to the dispatcher.
    EXPECT_EQ(answers, (std::vector<std::string>{unreadable, unreadable}));
    ASSERT_TRUE(asked.has_value());
    ASSERT_TRUE(std::holds_alternative<server::Error>(*asked));
    EXPECT_EQ(std::get<server::Error>(*asked).message, unreadable);
    // The stand-in failures are the requests' alone: the IM was not applied, no error shown.
    EXPECT_FALSE(client->lastError().has_value());
    EXPECT_FALSE(client->conversations().conversations().contains("eve"));
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);

    const std::string log = diagnosticLog();
    EXPECT_NE(log.find("tag " + std::to_string(first) + "): im: a field of the wrong type"),
              std::string::npos);
    EXPECT_NE(log.find("tag " + std::to_string(second) + "): unknown message \"frobnicate\""),
              std::string::npos);
    EXPECT_NE(log.find("the answer to request " + std::to_string(third) + " (ping) couldn't be decoded"),
              std::string::npos);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
}

TEST_F(HostileServerTest, UnreadableLinesAreSkippedWithOneWordABurstAndTheLinesBehindThemArrive) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    testing::settle(*client, server);
    int told = 0;
    QObject::connect(client.get(), &ChatClient::lastErrorChanged,
                     [&] { told += client->lastError() ? 1 : 0; });
    auto imFrom = [](const std::string& name) {
        return LineCodec::encode(server::Im{.from = name, .text = "hi", .id = "m-" + name, .fromNumber = 9});
    };

    // A kind this client doesn't know is a newer server's: logged, not told.
    server.sendRawToNewest(QByteArray::fromStdString("{\"frobnicate\":{}}\n" + imFrom("Eve")));
    ASSERT_TRUE(eventually([&] { return client->conversations().conversations().contains("eve"); }));
    EXPECT_EQ(told, 0);

    // Lines that aren't JSON or whose message doesn't decode: each dropped, the member told once.
    server.sendRawToNewest(QByteArray::fromStdString(
        "{not json\n" + std::string(R"({"im":{"from":7,"text":"x"}})") + "\n" + "[1,2]\n" + imFrom("Grace")));
    ASSERT_TRUE(eventually([&] { return client->conversations().conversations().contains("grace"); }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(client->lastError(), std::string(ChatClient::skippedLineText));
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);

    // Closed by the member, the strip stays closed for the rest of the burst, and opens for the next.
    client->setLastError(std::nullopt);
    server.sendRawToNewest(QByteArray::fromStdString("{not json\n" + imFrom("Linus")));
    ASSERT_TRUE(eventually([&] { return client->conversations().conversations().contains("linus"); }));
    EXPECT_FALSE(client->lastError().has_value());
    // A minute on, in steps the heartbeat's answers keep up with.
    for (int step = 0; step < 6; ++step) {
        timers.advance(10s);
        testing::settle(*client, server);
    }
    server.sendRawToNewest(QByteArray::fromStdString("{not json\n" + imFrom("Hedy")));
    ASSERT_TRUE(eventually([&] { return client->conversations().conversations().contains("hedy"); }));
    EXPECT_EQ(told, 2);

    const std::string log = diagnosticLog();
    EXPECT_NE(log.find("): unknown message \"frobnicate\""), std::string::npos);
    EXPECT_NE(log.find("): not a JSON object"), std::string::npos);
    EXPECT_NE(log.find("): im: a field of the wrong type"), std::string::npos);
}

TEST_F(HostileServerTest, AnAnswerOfACaseTheRequestDoesNotExpectFailsItAndReachesTheDispatcher) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    server.setStalled(true);
    std::optional<std::string> warned;
    client->buddyList().warn("Grace", false, [&](const Sentence& result) { warned = result.text; });
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Warn>().size() == 1; }));

    const auto warn = std::find_if(server.received().begin(), server.received().end(), [](const auto& entry) {
        return std::holds_alternative<client::Warn>(entry.message);
    });
    server.send("Ada", server::Im{.from = "Eve", .text = "hello", .id = "m1", .fromNumber = 9}, warn->tag);
    testing::settle(*client, server);

    EXPECT_EQ(warned, std::string(ChatClient::unreadableAnswerText));
    // Applied as an untagged IM would be.
    EXPECT_TRUE(client->conversations().conversations().contains("eve"));
    EXPECT_TRUE(logHas("(warn) was answered with im, which it doesn't expect; the request failed"));
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
}

TEST_F(HostileServerTest, ARequestTheServerNeverAnswersFailsAfterAMinute) {
    // A first-version server: no heartbeat judges the silence, only the request's own time-out.
    LoopbackServer::Options options;
    options.protocolVersion = std::nullopt;
    LoopbackServer server(options);
    auto client = signedOnClient(server);
    server.setStalled(true);
    std::optional<Answer<BuddyList::SearchPage>> found;
    client->buddyList().searchMembers("grace", false, std::nullopt, [&](const auto& page) { found = page; });
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SearchMembers>().size() == 1; }));

    timers.advance(59s);
    QTest::qWait(20);
    EXPECT_FALSE(found.has_value());
    timers.advance(1s);
    ASSERT_TRUE(found.has_value());
    ASSERT_NE(refusalOf(*found), nullptr);
    // The session's own words, not a server's piece.
    EXPECT_EQ(*refusalOf(*found), Sentence::words(ChatClient::unansweredRequestText));
    EXPECT_TRUE(logHas("(searchMembers) had no answer in 60 s; the request failed"));

    // The connection itself was fine all along.
    server.setStalled(false);
    testing::settle(*client, server);
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
}

TEST_F(HostileServerTest, WaitingRequestsEndWhenTheConnectionDrops) {
    LoopbackServer::Options options;
    options.capabilities->push_back("locker");
    LoopbackServer server(options);
    auto client = signedOnClient(server);
    ASSERT_TRUE(locker->request);
    server.setStalled(true);

    bool lockerLost = false;
    locker->request(
        client::GetLocker{}, [](const ServerMessage&) { return Reply::taken; }, [&] { lockerLost = true; });
    std::optional<std::optional<std::string>> joined;
    client->rooms().join("The Lobby", [&](const testing::RefusalText& refusal) { joined = refusal; });
    ASSERT_TRUE(eventually([&] {
        return server.receivedOf<client::GetLocker>().size() == 1 &&
               server.receivedOf<client::Join>().size() == 1;
    }));
    server.dropConnections();

    ASSERT_TRUE(eventually([&] { return lockerLost && joined.has_value(); }));
    EXPECT_EQ(*joined, std::string(ChatClient::lostConnectionReason));
    client->signOff();
    EXPECT_FALSE(locker->request);
}

TEST_F(HostileServerTest, ARequestThatCannotBeWrittenFailsAtOnce) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    const std::string notUtf8 = "\xff\xfe room";

    std::optional<std::string> failed;
    bool lost = false;
    client->request(
        client::Join{.room = notUtf8},
        [&](const ServerMessage& reply) {
            failed = std::get_if<server::Error>(&reply) != nullptr
                         ? utf8Of(std::get<server::Error>(reply).message)
                         : "other";
            return Reply::taken;
        },
        [&] { lost = true; });
    std::optional<ServerMessage> asked;
    client->ask(client::Join{.room = notUtf8},
                [&](const std::optional<ServerMessage>& reply) { asked = reply; });
    // No timer advances and the server stays silent: the failures come by themselves.
    ASSERT_TRUE(eventually([&] { return failed.has_value() && asked.has_value(); }));
    EXPECT_EQ(failed, std::string(ChatClient::unwritableRequestText));
    ASSERT_TRUE(std::holds_alternative<server::Error>(*asked));
    EXPECT_EQ(std::get<server::Error>(*asked).message, ChatClient::unwritableRequestText);
    EXPECT_FALSE(lost);
    testing::settle(*client, server);
    EXPECT_TRUE(server.receivedOf<client::Join>().empty());
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
    EXPECT_TRUE(logHas("couldn't write join (text is not valid UTF-8); not sent"));
}

} // namespace
} // namespace velmorin
