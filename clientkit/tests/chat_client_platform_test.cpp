// The session following the computer: waking from sleep, the network path coming back and what is
// playing, each from an injected watcher; and the push token handed over and withdrawn against the loopback
// server.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/nowplaying/now_playing.hpp"
#include "clientkit/platform/network_path.hpp"
#include "clientkit/platform/sleep_wake.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "testing/server/loopback_server.hpp"

#include <QDBusConnection>
#include <QTest>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::LoopbackServer;
using Reachability = NetworkPath::Reachability;

using testing::eventually;

// Time and the computer's events are under the test's control: timers move only when advanced, and
// the watchers speak only when told to. The server is real and local, so its side is awaited with
// eventually.
class ChatClientPlatformTest : public ::testing::Test {
protected:
    // The backend is shared by the whole process, so a fresh in-memory one before each test keeps
    // stored passwords from carrying over and leaves the user's keychain alone.
    void SetUp() override { Keychain::setBackend(makeMemoryKeychain()); }

    // The watchers are read from the fixture when this is called, so a test that replaces one must
    // do so first.
    std::unique_ptr<ChatClient> signedOnClient(LoopbackServer& server) {
        server.addAccount("Ada", "lovelace");
        auto client = std::make_unique<ChatClient>(ChatClient::Environment{.defaults = defaults.get(),
                                                                           .timers = &timers,
                                                                           .random = [] { return 0.5; },
                                                                           .sleepWake = sleepWake,
                                                                           .networkPath = path,
                                                                           .nowPlaying = nowPlaying});
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        // ASSERT works only in functions returning void, so a failed sign-on is recorded here and
        // the client is returned all the same.
        EXPECT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        return client;
    }

    // Signed on, then the server goes away: the client waits for a reconnect that the manual
    // timers never bring by themselves.
    std::unique_ptr<ChatClient> waitingClient(LoopbackServer& server) {
        // The server is restarted only after the client has noticed the loss. From then on a
        // reconnect would succeed, and only the wait holds it back.
        auto client = signedOnClient(server);
        server.stop();
        EXPECT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
        EXPECT_TRUE(server.restart());
        return client;
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<SleepWake> sleepWake = SleepWake::manual();
    std::shared_ptr<NetworkPath> path = NetworkPath::manual(Reachability::online);
    std::unique_ptr<MusicPlayers> playersOwned = std::make_unique<MusicPlayers>();
    // Taken before the next member moves the owner away. The object itself stays put, so this
    // pointer remains valid as long as nowPlaying keeps the players. Members are initialized in
    // declaration order, so defaults, timers and these two must stay above nowPlaying.
    MusicPlayers* players = playersOwned.get();
    std::shared_ptr<NowPlaying> nowPlaying = std::make_shared<NowPlaying>(
        *defaults, std::move(playersOwned), std::make_unique<RunningApps>(), timers);
};

// Reporting true means the computer is about to sleep, false that it has woken. Awake with a
// connection, the client pings; awake without one, it signs on again.
TEST_F(ChatClientPlatformTest, WakingChecksTheConnectionAtOnceOrReconnectsAtOnce) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    sleepWake->reportPrepareForSleep(true);
    // Running the event loop for a moment gives a wrongly sent ping time to arrive, so the empty
    // result means something.
    QTest::qWait(50);
    EXPECT_TRUE(server.receivedOf<client::Ping>().empty());
    sleepWake->reportPrepareForSleep(false);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Ping>().size() == 1; }));

    server.stop();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    ASSERT_TRUE(server.restart());
    sleepWake->reportPrepareForSleep(true);
    sleepWake->reportPrepareForSleep(false);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    // One sign-on from the start and one from waking. The manual timers were never advanced, so
    // the second cannot come from the ordinary reconnect wait.
    EXPECT_EQ(server.receivedOf<client::SignOn>().size(), 2U);
}

TEST_F(ChatClientPlatformTest, OnlyAPathThatCanReachAServerCutsTheReconnectWaitShort) {
    LoopbackServer server;
    auto client = waitingClient(server);
    for (Reachability unusable : {Reachability::disconnected, Reachability::unknown}) {
        path->report(unusable);
        QTest::qWait(50);
        EXPECT_EQ(client->state(), ChatClient::State::reconnecting) << NetworkPath::word(unusable);
    }
    // A path that is merely local is enough, since a server may be on the same network, as the
    // loopback one is.
    path->report(Reachability::local);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_EQ(server.receivedOf<client::SignOn>().size(), 2U);
}

TEST_F(ChatClientPlatformTest, WatchersThatAreNotAvailableLeaveTheSessionAsItIs) {
    // A bus that was never connected: the login manager cannot be reached.
    sleepWake = SleepWake::overBus(QDBusConnection(QStringLiteral("velmorin-no-such-bus")));
    path = NetworkPath::unavailable();
    ASSERT_FALSE(sleepWake->available());
    LoopbackServer server;
    auto client = signedOnClient(server);
    client->signOff();
    EXPECT_TRUE(eventually([&] { return server.receivedOf<client::SignOff>().size() == 1; }));
    // The system's own watchers, whatever this machine offers, serve a session made without any.
    ChatClient plain(ChatClient::Environment{.defaults = defaults.get(), .timers = &timers});
    EXPECT_EQ(plain.state(), ChatClient::State::signedOff);
}

// Three calls give two messages, because repeating the same token and sandbox flag sends nothing.
TEST_F(ChatClientPlatformTest, APushTokenIsHandedOverOnceAndWithdrawnBeforeTheGoodbye) {
    LoopbackServer server(LoopbackServer::Options::withCapabilities({"apns"}));
    auto client = signedOnClient(server);

    client->setApnsToken(APNsToken{.token = "0a0b", .sandbox = true});
    client->setApnsToken(APNsToken{.token = "0a0b", .sandbox = true});
    client->setApnsToken(APNsToken{.token = "ff00", .sandbox = false});
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::AddAPNsToken>().size() == 2; }));
    const auto added = server.receivedOf<client::AddAPNsToken>();
    EXPECT_EQ(added[0].token, "0a0b");
    EXPECT_EQ(added[0].sandbox, std::optional(true));
    EXPECT_EQ(added[1].token, "ff00");
    // A false sandbox flag is left out of the message, while a true one is sent as true.
    EXPECT_FALSE(added[1].sandbox.has_value());

    client->signOff();
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SignOff>().size() == 1; }));
    const auto& received = server.received();
    // The sizes are unsigned, so without this guard size() - 2 would wrap round on a shorter list.
    ASSERT_GE(received.size(), 2U);
    // Reading the last message but one pins the order: the withdrawal comes directly before the
    // sign-off, while the connection can still carry it.
    const auto* withdrawn = std::get_if<client::RemoveAPNsToken>(&received[received.size() - 2].message);
    ASSERT_NE(withdrawn, nullptr);
    EXPECT_EQ(withdrawn->token, "ff00");

    // A token held before the welcome goes out with it; clearing it sends nothing.
    client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
    // The token was not set again, so the third message shows that signing off withdraws it from
    // the server but the client keeps it.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::AddAPNsToken>().size() == 3; }));
    client->setApnsToken(std::nullopt);
    client->signOff();
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SignOff>().size() == 2; }));
    // Still the one from the first sign-off: with the token cleared, the second had nothing to
    // withdraw.
    EXPECT_EQ(server.receivedOf<client::RemoveAPNsToken>().size(), 1U);
}

TEST_F(ChatClientPlatformTest, AServerWithoutPushGetsNoToken) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    client->setApnsToken(APNsToken{.token = "0a0b"});
    client->signOff();
    // The sign-off is sent last, so once it has arrived any token message sent before it would
    // have arrived too, and the empty lists below are conclusive.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SignOff>().size() == 1; }));
    EXPECT_TRUE(server.receivedOf<client::AddAPNsToken>().empty());
    EXPECT_TRUE(server.receivedOf<client::RemoveAPNsToken>().empty());
}

TEST_F(ChatClientPlatformTest, WhatIsPlayingHereIsTheActivityAtSignOnAndAfterEachChange) {
    using namespace std::chrono_literals;
    defaults->set(NowPlaying::Keys::music, true);
    // Emits the players' signal by hand, as though a player with the id "p1" had reported itself.
    const auto hear = [&](const char* title, const char* state) {
        emit players->heard("p1", "Player One", PlayerReport{.state = state, .title = title});
    };
    // Heard before the client exists, so this song goes out at sign-on without any advance of the
    // timers.
    hear("Song One", "Playing");
    LoopbackServer server;
    auto client = signedOnClient(server);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SetActivity>().size() == 1; }));
    EXPECT_EQ(server.receivedOf<client::SetActivity>()[0].activity->title, "Song One");
    EXPECT_EQ(client->account().myActivity()->title, "Song One");

    hear("Song Two", "Playing");
    // A change is sent only after it has settled, and the manual clock has to be moved by that
    // time for it to happen. The stop further down waits in the same way.
    timers.advance(NowPlaying::settleTime);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SetActivity>().size() == 2; }));
    EXPECT_EQ(server.receivedOf<client::SetActivity>()[1].activity->title, "Song Two");

    // A stopped player ends the activity buddies see.
    hear("Song Two", "Stopped");
    timers.advance(NowPlaying::settleTime);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SetActivity>().size() == 3; }));
    // The end is told by a SetActivity that carries no activity, so it counts as a third message.
    EXPECT_FALSE(server.receivedOf<client::SetActivity>()[2].activity.has_value());
    EXPECT_FALSE(client->account().myActivity().has_value());
}

} // namespace
} // namespace velmorin
