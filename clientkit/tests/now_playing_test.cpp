/*
 * Drives NowPlaying with simulated players and applications, in-memory settings and a hand-moved
 * clock, so no real player, process or delay is involved. A test sends reports through the signals
 * the watcher listens to, reads current() straight away, and then moves the clock to see what
 * reached onChange. Music and games each count only while their switch is on, and a running game
 * comes before music. Changes reach onChange only after 1.5 quiet seconds, so current() can be
 * ahead of the last announcement. The last test checks the game rule by itself, without a watcher.
 */
#include "clientkit/nowplaying/now_playing.hpp"

#include <gtest/gtest.h>

#include <set>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

// The list of running applications and the set of ended ones are separate, so a test can end a
// game without sending the changed signal. The watcher owns this object; the fixture only keeps a
// pointer to it.
class FakeApps : public RunningApps {
public:
    std::vector<RunningApp> atStart;
    std::set<int64_t> terminated;
    std::vector<RunningApp> running() const override { return atStart; }
    bool isTerminated(const RunningApp& app) const override { return terminated.contains(app.pid); }
    std::optional<std::string> ownExecutable() const override { return "/opt/velmorin/velmorin"; }
};

// The result passes every check in isGame, so a test can spoil one field at a time. The pid keeps
// applications apart: game(10, "Chess") gets the id org.example.game10 and the program
// /usr/games/game10.
RunningApp game(int64_t pid, std::string name) {
    return RunningApp{.pid = pid,
                      .name = std::move(name),
                      .appId = "org.example.game" + std::to_string(pid),
                      .executable = "/usr/games/game" + std::to_string(pid),
                      .categories = {"Game", "PuzzleGame"},
                      .regular = true};
}

Activity music(std::string title, std::optional<std::string> artist, std::string source) {
    return Activity{
        .kind = "music", .title = std::move(title), .detail = std::move(artist), .source = std::move(source)};
}

Activity gameActivity(std::string title) {
    return Activity{.kind = "game", .title = std::move(title)};
}

// The capital in "Playing" matters, because a report whose state is "playing" does not count as a
// track.
PlayerReport playing(std::string title, std::optional<std::string> artist = std::nullopt) {
    return PlayerReport{.state = "Playing", .title = std::move(title), .artist = std::move(artist)};
}

class NowPlayingTest : public ::testing::Test {
protected:
    void SetUp() override { build({}); }

    // Starts over with a new watcher but keeps the settings and the clock, so switches set before
    // the call still hold. The old watcher goes first because it owns the old players and apps and
    // would otherwise overlap the new one on the same settings. The start list has to be filled
    // before the watcher is constructed, and both raw pointers are taken before ownership moves
    // away.
    void build(std::vector<RunningApp> atStart) {
        watcher.reset();
        auto playersOwned = std::make_unique<MusicPlayers>();
        auto appsOwned = std::make_unique<FakeApps>();
        players = playersOwned.get();
        apps = appsOwned.get();
        apps->atStart = std::move(atStart);
        watcher =
            std::make_unique<NowPlaying>(*defaults, std::move(playersOwned), std::move(appsOwned), timers);
        watcher->onChange = [this](const std::optional<Activity>& activity) {
            announced.push_back(activity);
        };
    }

    void hear(const char* player, const char* name, const PlayerReport& report) {
        emit players->heard(QString::fromLatin1(player), QString::fromLatin1(name), report);
    }
    void app(const RunningApp& app, bool quit) { emit apps->changed(app, quit); }

    // Settings and timers are declared ahead of the watcher that uses them. Members are destroyed
    // in reverse order, so both are still alive when the watcher goes.
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    // Borrowed from the watcher: these two pointers are valid only as long as the watcher from the
    // latest build call.
    MusicPlayers* players = nullptr;
    FakeApps* apps = nullptr;
    std::unique_ptr<NowPlaying> watcher;
    std::vector<std::optional<Activity>> announced;
};

TEST_F(NowPlayingTest, NothingIsSharedUntilASwitchIsOn) {
    hear("p1", "Player One", playing("Song"));
    app(game(10, "Chess"), false);
    EXPECT_EQ(watcher->current(), std::nullopt);
    // Ten seconds is far beyond the settling time, so silence here means there was nothing to
    // announce.
    timers.advance(10s);
    EXPECT_TRUE(announced.empty());

    // The song and the game were reported while both switches were off and are not sent again.
    // Their appearance now shows that reports are remembered even when they may not be shared.
    defaults->set(NowPlaying::Keys::music, true);
    EXPECT_EQ(watcher->current(), music("Song", std::nullopt, "Player One"));
    defaults->set(NowPlaying::Keys::games, true);
    EXPECT_EQ(watcher->current(), gameActivity("Chess"));
    // Turning a switch off drops what it allowed at once.
    defaults->set(NowPlaying::Keys::games, false);
    EXPECT_EQ(watcher->current(), music("Song", std::nullopt, "Player One"));
}

TEST_F(NowPlayingTest, ChangesSettleFor1Point5SecondsAndAnnounceTheLatestValue) {
    defaults->set(NowPlaying::Keys::music, true);
    hear("p1", "Player One", playing("First", "Band"));
    timers.advance(1000ms);
    hear("p1", "Player One", playing("Second", ""));
    // The second report at 1000 ms restarted the wait, which now ends at 2500 ms. The clock stands
    // at 2499 ms here, and the next millisecond brings a single announcement that holds only the
    // later song.
    timers.advance(1499ms);
    EXPECT_TRUE(announced.empty());
    timers.advance(1ms);
    ASSERT_EQ(announced.size(), 1U);
    EXPECT_EQ(announced[0], music("Second", std::nullopt, "Player One"));

    // Pausing clears the activity, and the absent value is announced too.
    hear("p1", "Player One", PlayerReport{.state = "Paused", .title = "Second"});
    EXPECT_EQ(watcher->current(), std::nullopt);
    // A change back to what was announced last is still announced.
    hear("p1", "Player One", playing("Second"));
    // The pause and the resume fall into one wait, so two changes add just one announcement.
    timers.advance(1500ms);
    ASSERT_EQ(announced.size(), 2U);
    EXPECT_EQ(announced[1], music("Second", std::nullopt, "Player One"));

    // A settings change that leaves the choice alone announces nothing.
    defaults->set("unrelated", true);
    timers.advance(5s);
    EXPECT_EQ(announced.size(), 2U);
}

TEST_F(NowPlayingTest, WhatCountsAsATrack) {
    defaults->set(NowPlaying::Keys::music, true);
    struct Case {
        const char* what;
        PlayerReport report;
        std::optional<Activity> current;
    };
    const Case cases[] = {
        {"playing with artist", playing("Song", "Band"), music("Song", "Band", "Player One")},
        {"state in another case", PlayerReport{.state = "playing", .title = "Song"}, std::nullopt},
        {"no state", PlayerReport{.title = "Song"}, std::nullopt},
        {"no title", PlayerReport{.state = "Playing", .artist = "Band"}, std::nullopt},
        {"empty title", playing(""), std::nullopt},
        {"empty artist", playing("Song", ""), music("Song", std::nullopt, "Player One")},
        {"stopped", PlayerReport{.state = "Stopped", .title = "Song"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A track that counts is played before each case. Without it, an expected empty result
        // would also pass if the report were ignored instead of clearing the activity.
        hear("p1", "Player One", playing("Before"));
        hear("p1", "Player One", c.report);
        EXPECT_EQ(watcher->current(), c.current) << c.what;
    }
}

TEST_F(NowPlayingTest, TheFirstPlayerHeardWinsAndTheOtherTakesOverWhenItStops) {
    defaults->set(NowPlaying::Keys::music, true);
    // This report has nothing to show, yet it gives p1 the first place. That is why p1 wins over
    // p2 as soon as it plays, although p2 was playing earlier.
    hear("p1", "Player One", PlayerReport{.state = "Paused"});
    hear("p2", "Player Two", playing("Two"));
    EXPECT_EQ(watcher->current(), music("Two", std::nullopt, "Player Two"));
    hear("p1", "Player One", playing("One"));
    EXPECT_EQ(watcher->current(), music("One", std::nullopt, "Player One"));
    // A player that leaves sends an empty report.
    hear("p1", "Player One", PlayerReport{});
    EXPECT_EQ(watcher->current(), music("Two", std::nullopt, "Player Two"));
}

TEST_F(NowPlayingTest, TheLatestRunningGameWinsOverMusic) {
    defaults->set(NowPlaying::Keys::music, true);
    defaults->set(NowPlaying::Keys::games, true);
    hear("p1", "Player One", playing("Song"));
    app(game(1, "Chess"), false);
    app(game(2, "Tetra"), false);
    EXPECT_EQ(watcher->current(), gameActivity("Tetra"));
    // Another application coming forward leaves the games alone.
    app(RunningApp{.pid = 3, .name = "Editor", .executable = "/usr/bin/editor", .regular = true}, false);
    EXPECT_EQ(watcher->current(), gameActivity("Tetra"));
    // Chess comes forward again and moves to the end.
    app(game(1, "Chess"), false);
    EXPECT_EQ(watcher->current(), gameActivity("Chess"));
    app(game(1, "Chess"), true);
    EXPECT_EQ(watcher->current(), gameActivity("Tetra"));
    // A game that ended without a report is skipped.
    apps->terminated.insert(2);
    defaults->set("poke", true);
    EXPECT_EQ(watcher->current(), music("Song", std::nullopt, "Player One"));
    // A nameless newest game hides older games but not music.
    app(game(4, "Go"), false);
    // The newest game is picked first and its name is looked at afterwards. Go has a name and
    // still runs, but game 5 is newer and has none, so the choice falls through to the music.
    auto nameless = game(5, "");
    nameless.name.reset();
    app(nameless, false);
    EXPECT_EQ(watcher->current(), music("Song", std::nullopt, "Player One"));
}

TEST_F(NowPlayingTest, GamesAlreadyRunningCountInTheirListedOrder) {
    defaults->set(NowPlaying::Keys::games, true);
    build({game(1, "Chess"), RunningApp{.pid = 2, .name = "Shell", .executable = "/bin/sh", .regular = true},
           game(3, "Tetra")});
    // Games found at construction do not show until something makes the watcher choose. After the
    // poke, the last listed game counts as the newest, so Tetra comes before Chess and the shell
    // is passed over.
    EXPECT_EQ(watcher->current(), std::nullopt);
    defaults->set("poke", true);
    EXPECT_EQ(watcher->current(), gameActivity("Tetra"));
    // Without a hook nothing is announced, but the value still changes.
    watcher->onChange = nullptr;
    app(game(3, "Tetra"), true);
    EXPECT_EQ(watcher->current(), gameActivity("Chess"));
    timers.advance(2s);
    EXPECT_TRUE(announced.empty());
}

TEST(NowPlayingGameRule, FirstDecidingCheckWins) {
    const std::optional<std::string> own = "/opt/velmorin/velmorin";
    const auto base = game(1, "Puzzle");
    // Copies the base game and changes only what the case names, so a wrong result points at one
    // check.
    auto with = [&](auto change) {
        auto app = base;
        change(app);
        return app;
    };
    struct Case {
        const char* what;
        RunningApp app;
        bool isGame;
    };
    // The cases also fix the order of the checks. A store library path outweighs a launcher name
    // and missing categories, but it does not help an application that is not regular. A category
    // counts as "Game" or with that ending, as in "ArcadeGame", while "Games" does not, and
    // "LAUNCHER" is matched in capitals too.
    const Case cases[] = {
        {"games category", base, true},
        {"games sub-category only", with([](RunningApp& a) {
             a.categories = {"Utility", "ArcadeGame"};
         }),
         true},
        {"no games category", with([](RunningApp& a) {
             a.categories = {"Utility", "Games"};
         }),
         false},
        {"not a regular application", with([](RunningApp& a) { a.regular = false; }), false},
        {"no program file", with([](RunningApp& a) { a.executable.reset(); }), false},
        {"this program", with([&](RunningApp& a) { a.executable = own; }), false},
        {"launcher in the name", with([](RunningApp& a) { a.name = "Game LAUNCHER"; }), false},
        {"a store", with([](RunningApp& a) { a.appId = "com.valvesoftware.Steam"; }), false},
        {"a store by program name", with([](RunningApp& a) { a.executable = "/usr/bin/lutris"; }), false},
        {"store library beats launcher name and category", with([](RunningApp& a) {
             a.executable = "/home/m/.local/share/Steam/steamapps/common/Quest/Launcher";
             a.name = "Quest Launcher";
             a.categories = {};
         }),
         true},
        {"store library but not regular", with([](RunningApp& a) {
             a.executable = "/home/m/steamapps/common/Quest/quest";
             a.regular = false;
         }),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NowPlaying::isGame(c.app, own), c.isGame) << c.what;
    }
}

} // namespace
} // namespace velmorin
