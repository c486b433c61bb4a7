// A challenge answered in its sheet, on a member signed on to a loopback server that runs challenges
// and keeps the member's records; the menu that sends one; and their pictures.
#include "app/people/challenge_menu.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/wire/capability.hpp"

#include <QLabel>
#include <QPushButton>

namespace velmorin {
namespace {

// Tests a challenge from a single member's end, with the loopback server playing everybody else.
// Incoming challenges are pushed with server.send, and what the client sends is read back from the
// server's log through last(). The sheet test replaces the clock with a variable, so its countdown
// moves only when the test says so. Sending and answering are asynchronous, so a message is waited
// for before its fields are read.
class ChallengeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "lovelace");
        // The games come with the welcome; the records from the server's own answer.
        server.apps().apps = std::vector<AppInfo>{AppInfo{
            .id = "chess",
            .name = "Chess Club",
            .games =
                std::vector<AppGame>{{.id = "blitz", .name = "Blitz", .emoji = "\u265F\uFE0F", .rated = true},
                                     {.id = "slow", .name = "Slow"}}}};
        // The numbers are Ada's own view of her games against the challenger. Losses are left out
        // and show as 0 in the sheet.
        server.apps().setRecords(
            "Ada", "Bartholomew_Featherstonehaugh_the_Unbroken",
            {{.app = "chess", .games = {{.game = "blitz", .name = "Blitz", .wins = 3, .draws = 1}}}});
        ada->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(testing::eventually([&] { return ada->state() == ChatClient::State::signedOn; }));
    }

    // Walks the whole log and overwrites the result at each match, so the newest message of type T
    // remains, paired with its tag. The result is a copy, or empty when no such message has come
    // yet; callers wait for a value before they dereference it.
    template <class T> std::optional<std::pair<T, std::optional<int64_t>>> last() {
        std::optional<std::pair<T, std::optional<int64_t>>> found;
        for (const auto& entry : server.received()) {
            if (const T* message = std::get_if<T>(&entry.message)) {
                found.emplace(*message, entry.tag);
            }
        }
        return found;
    }

    // Comes before the member so that it outlives her session when the fixture is taken down.
    testing::LoopbackServer server{
        testing::LoopbackServerOptions::withCapabilities({"challenges", "groupChats"})};
    testing::Member ada;
};

TEST_F(ChallengeTest, TheSheetCountsDownShowsTheRecordAndOnlyAnAnswerClosesIt) {
    const Date start = dateFromMilliseconds(1'700'000'000'000);
    Date now = start;
    // The challenge runs out 2,500 ms after start, a half second off a whole number so that the
    // rounding shows.
    server.send("Ada", server::Challenged{.id = "c1",
                                          .from = "Bartholomew_Featherstonehaugh_the_Unbroken",
                                          .fromNumber = 7,
                                          .app = "chess",
                                          .game = "blitz",
                                          .gameName = "Blitz",
                                          .expiresAt = 1'700'000'002'500});
    ASSERT_TRUE(testing::eventually([&] { return ada->apps().challengeInvites().size() == 1; }));
    // The clock lambda holds now by reference, so assigning to now changes the time the sheet
    // sees. The variable must therefore outlive the sheet's use of it.
    auto* sheet =
        new ChallengeSheet(ada->apps(), ada->apps().challengeInvites().front(), [&now] { return now; });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet may delete itself once answered. A QPointer turns null when that happens, so the
    // last check can ask about the sheet without touching freed memory.
    const QPointer<ChallengeSheet> held(sheet);
    sheet->open();
    // Whole seconds are rounded down: 2,500 ms left reads as 2.
    EXPECT_EQ(sheet->countdownLine().text(), QStringLiteral("2 seconds to answer"));

    ASSERT_TRUE(testing::eventually([&] { return last<client::GetAppRecords>().has_value(); }));
    EXPECT_EQ(last<client::GetAppRecords>()->first.name, "Bartholomew_Featherstonehaugh_the_Unbroken");
    ASSERT_TRUE(testing::eventually([&] { return sheet->record().has_value(); }));
    EXPECT_EQ(sheet->recordLine().text(),
              QStringLiteral(
                  "You're 3\u20131\u20130 against Bartholomew_Featherstonehaugh_the_Unbroken at Blitz."));
    EXPECT_EQ(
        sheet->recordLine().toolTip(),
        QStringLiteral("Blitz against Bartholomew_Featherstonehaugh_the_Unbroken: 3 wins, 1 draw, 0 losses"));
    testing::saveScreenshots(*sheet, QStringLiteral("challenge-sheet"));

    // 2,500 - 1,200 leaves 1,300 ms, shown as 1. The text follows the clock only at a tick, so
    // tick() is called by hand after each change.
    now = start + std::chrono::milliseconds(1'200);
    sheet->tick();
    EXPECT_EQ(sheet->countdownLine().text(), QStringLiteral("1 seconds to answer"));
    // 2,500 - 1,600 leaves 900 ms, which rounds down to 0, so the line already says "Time's up" a
    // little before the challenge ends.
    now = start + std::chrono::milliseconds(1'600);
    sheet->tick();
    EXPECT_EQ(sheet->countdownLine().text(), QStringLiteral("Time's up"));
    // Past "Time's up" both answers still go to the server, which knows whether it is over.
    auto* accept = sheet->findChild<QPushButton*>(QStringLiteral("acceptButton"));
    ASSERT_NE(accept, nullptr);
    EXPECT_TRUE(accept->isEnabled());

    // Closing it any other way does nothing.
    sheet->close();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(ada->apps().challengeInvites().size(), 1U);

    // Unlike close(), Escape is an answer: it sends a refusal, drops the invitation and lets the
    // sheet go.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(testing::eventually([&] { return last<client::AnswerChallenge>().has_value(); }));
    EXPECT_EQ(last<client::AnswerChallenge>()->first.id, "c1");
    EXPECT_FALSE(last<client::AnswerChallenge>()->first.accept);
    EXPECT_TRUE(ada->apps().challengeInvites().empty());
    EXPECT_TRUE(testing::eventually([&] { return held.isNull() || !held->isVisible(); }));
}

// Only the messages Ada sends are checked, so it doesn't matter that Bob has no account on this
// server.
TEST_F(ChallengeTest, TheMenuChallengesWithTheRatedFlagOnlyWhenRated) {
    std::optional<MenuItem> menu =
        ChallengeMenu::submenu(ChallengeRules::menu(ada->apps().challengeGamesOffered(),
                                                    ada->serverSupports(Capability::challenges)),
                               [&](const AppInfo& app, const AppGame& game, bool rated) {
                                   ada->apps().challenge("Bob", app, game, rated);
                               });
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title, "Challenge to");
    // One app with two games gives three entries: the app's name as a disabled heading, then
    // Blitz, then Slow.
    ASSERT_EQ(menu->items.size(), 3U);
    EXPECT_EQ(menu->items[0].title, Sentence::outside("Chess Club"));
    EXPECT_FALSE(menu->items[0].enabled);
    EXPECT_EQ(menu->items[1].title.sent(), "\u265F\uFE0F Blitz");
    // A rated game opens a further choice between a social and a rated challenge.
    ASSERT_EQ(menu->items[1].items.size(), 2U);
    EXPECT_EQ(menu->items[1].items[0].title, "Social");
    menu->items[1].items[0].run(false);
    ASSERT_TRUE(testing::eventually([&] { return last<client::Challenge>().has_value(); }));
    // A social challenge leaves the field out altogether; it doesn't send false.
    EXPECT_EQ(last<client::Challenge>()->first.rated, std::nullopt);
    menu->items[1].items[1].run(false);
    // The social challenge is already in the log, so waiting for just any Challenge would succeed
    // too early. The wait is for the newest one to be rated.
    ASSERT_TRUE(testing::eventually([&] { return last<client::Challenge>()->first.rated == true; }));
    EXPECT_EQ(last<client::Challenge>()->first.to, "Bob");
    EXPECT_EQ(last<client::Challenge>()->first.game, "blitz");
    EXPECT_EQ(menu->items[2].title, Sentence::outside("Slow"));
}

} // namespace
} // namespace velmorin
