// Runs inside a private session bus (see clientkit/CMakeLists.txt), never against the member's own.
#include "clientkit/nowplaying/mpris_players.hpp"
#include "clientkit/platform/sleep_wake.hpp"
#include "clientkit/tests/desktop/fake_bus_services.hpp"
#include "clientkit/tests/qt_application.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Holds its own copies of one signal's arguments, so a test can look at them after the signal
// handler has returned.
struct Heard {
    QString player;
    QString name;
    PlayerReport report;
};

class MprisPlayersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()); }

    // Each test picks the moment to call this: after a player exists to cover finding it at the
    // start, or before one to cover its arrival.
    void watch() {
        players = std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
        QObject::connect(players.get(), &MusicPlayers::heard,
                         [this](const QString& player, const QString& name, const PlayerReport& report) {
                             heard.push_back({player, name, report});
                         });
    }

    // Waits for the next report.
    const Heard& next() {
        // Reports are handed out one by one in arrival order: with `seen` at 0 this waits until
        // `heard` holds one entry and returns heard[0]. A report that came earlier is returned
        // without waiting. The reference points into a vector that may move its elements as it
        // grows, so read it before the event loop runs again.
        const std::size_t wanted = seen + 1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() >= wanted; }, 5000));
        // On a timeout with nothing heard, min(1, 0) leaves `seen` at 0, so a later call waits for
        // the same report instead of skipping it.
        seen = std::min(wanted, heard.size());
        // Static because the function returns a reference, which has to outlive the call even when
        // no report came.
        static const Heard none;
        return heard.size() >= wanted ? heard[wanted - 1] : none;
    }

    std::unique_ptr<MprisPlayers> players;
    std::vector<Heard> heard;
    std::size_t seen = 0;
};

TEST_F(MprisPlayersTest, HearsAPlayerThatWasAlreadyPlaying) {
    testing::FakeMediaPlayer player(QStringLiteral("tunes"), QStringLiteral("Tunes"));
    ASSERT_TRUE(player.registered());
    // The change is announced before anyone is watching, so the watcher can learn the song only by
    // asking the player for its properties.
    player.play(QStringLiteral("Song"), QStringList{QStringLiteral("A"), QStringLiteral("B")});
    watch();
    const Heard& first = next();
    EXPECT_EQ(first.player, QStringLiteral("org.mpris.MediaPlayer2.tunes"));
    EXPECT_EQ(first.name, QStringLiteral("Tunes"));
    EXPECT_EQ(first.report.state, "Playing");
    EXPECT_EQ(first.report.title, "Song");
    EXPECT_EQ(first.report.artist, "A, B");
}

TEST_F(MprisPlayersTest, FollowsChangesAndDepartures) {
    watch();
    testing::FakeMediaPlayer player(QStringLiteral("radio.instance7"), QString());
    ASSERT_TRUE(player.registered());
    // Without an Identity of its own the player goes by its bus name.
    const Heard& appeared = next();
    EXPECT_EQ(appeared.name, QStringLiteral("radio.instance7"));
    // Nothing has been played yet, so this is the status the fake starts with.
    EXPECT_EQ(appeared.report.state, "Stopped");

    // An invalid QVariant makes the fake leave the artist out of its metadata, which has to arrive
    // as no artist, not as an empty one.
    player.play(QStringLiteral("News"), QVariant());
    const Heard& playing = next();
    EXPECT_EQ(playing.report.state, "Playing");
    EXPECT_EQ(playing.report.title, "News");
    EXPECT_EQ(playing.report.artist, std::nullopt);

    player.setStatus(QStringLiteral("Paused"));
    EXPECT_EQ(next().report.state, "Paused");

    player.leave();
    const Heard& left = next();
    EXPECT_EQ(left.player, QStringLiteral("org.mpris.MediaPlayer2.radio.instance7"));
    EXPECT_EQ(left.report.state, std::nullopt);
    EXPECT_EQ(left.report.title, std::nullopt);
}

TEST(SleepWakeOverBus, HearsTheLoginManager) {
    testing::FakeLoginManager manager;
    ASSERT_TRUE(manager.registered());
    auto watcher = SleepWake::overBus(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher->available());
    // A spy counts only from its construction, so both have to exist before the first signal is
    // sent.
    QSignalSpy sleeps(watcher.get(), &SleepWake::willSleep);
    QSignalSpy wakes(watcher.get(), &SleepWake::didWake);
    manager.prepareForSleep(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sleeps.count() == 1; }, 5000));
    manager.prepareForSleep(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return wakes.count() == 1; }, 5000));
}

TEST(SleepWakeOverBus, IgnoresTheSameSignalFromAnyoneElse) {
    testing::FakeLoginManager manager;
    auto watcher = SleepWake::overBus(QDBusConnection::sessionBus());
    QSignalSpy sleeps(watcher.get(), &SleepWake::willSleep);
    // A second connection has its own unique bus name. Path, interface, member and argument all
    // match the real signal, so the sender is the only thing left to tell them apart.
    auto impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << true;
    impostor.send(signal);
    // An absence can't be waited for by condition. This runs the event loop for a fixed 300 ms, so
    // that a wrongly accepted signal has time to be counted.
    QTest::qWait(300);
    EXPECT_EQ(sleeps.count(), 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

} // namespace
} // namespace velmorin
