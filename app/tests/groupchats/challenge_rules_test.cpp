// The challenge menu's blocks, the challenge sheet's words and countdown, and head-to-head records
// as text.
#include "app/people/challenge_rules.hpp"
#include "app/people/head_to_head.hpp"
#include "app/tests/sentence_words.hpp"
#include "clientkit/session/records/challenge_queue.hpp"
#include "clientkit/session/session_state.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Leaves the emoji and the rated flag unset unless a case passes them. An unset flag is a
// different input from false, which the Slow game of the menu test passes outright.
AppGame game(std::string id, std::string name, std::optional<std::string> emoji = std::nullopt,
             std::optional<bool> rated = std::nullopt) {
    return AppGame{.id = std::move(id), .name = std::move(name), .emoji = std::move(emoji), .rated = rated};
}

// Pins which blocks come out of the offered games, in the order given, and how each block and game
// is labelled.
TEST(ChallengeRulesTest, MenuBlocks) {
    const AppInfo chess{.id = "chess", .name = "Chess Club"};
    const AppInfo cards{.id = "cards", .name = "Card Room"};
    const ChallengeRules::GamesOffered offered{
        {chess, {game("blitz", "Blitz", "\u265F\uFE0F", true), game("slow", "Slow", std::nullopt, false)}},
        {cards, {game("snap", "Snap")}},
    };
    // Either condition alone empties the menu: games on offer with the flag off, and the flag on
    // with nothing on offer.
    EXPECT_TRUE(ChallengeRules::menu(offered, false).empty());
    EXPECT_TRUE(ChallengeRules::menu({}, true).empty());
    const auto blocks = ChallengeRules::menu(offered, true);
    // Asserted rather than expected, because the lines below index into the blocks and would read
    // past the end of a shorter list.
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[0].heading, OutsideWords("Chess Club"));
    ASSERT_EQ(blocks[0].games.size(), 2U);
    // With an emoji the label is emoji, space, name; Slow has none, so its label is the bare name
    // with no leading space.
    EXPECT_EQ(blocks[0].games[0].label.sent(), "\u265F\uFE0F Blitz");
    EXPECT_TRUE(blocks[0].games[0].offersRated);
    EXPECT_EQ(blocks[0].games[1].label, Sentence::outside("Slow"));
    EXPECT_FALSE(blocks[0].games[1].offersRated);
    // The block holding a single game comes without a heading, so the app is checked through the
    // game entry itself, which carries it.
    EXPECT_EQ(blocks[1].heading, std::nullopt);
    EXPECT_EQ(blocks[1].games[0].app.id, "cards");
}

TEST(ChallengeRulesTest, SheetWordsAndCountdown) {
    // Both apps share the id "chess", and only the second has Slow with an emoji of its own. A
    // lookup that went on past the first match would return that emoji and fail the check on the
    // slow invitation below.
    const std::vector<AppInfo> apps{
        {.id = "chess",
         .name = "Chess Club",
         .games = std::vector<AppGame>{game("blitz", "Blitz", "\u265F\uFE0F")}},
        {.id = "chess",
         .name = "Second Chess",
         .games = std::vector<AppGame>{game("slow", "Slow", "\U0001F422")}},
    };
    // The spans mark which part of gameName is the game's own name, so "rated" reads as part of
    // the sentence and only "Blitz" as the name. They come from labelOf with the same name and
    // rated flag, and fit only as long as gameName is the text that label gives.
    ChallengeInvite invite{.id = "c1",
                           .from = "Bob",
                           .app = "chess",
                           .game = "blitz",
                           .gameName = "rated Blitz",
                           .gameNameOutside = ChallengeGame::labelOf("Blitz", true).spans};
    EXPECT_EQ(ChallengeRules::emoji(apps, invite), "\u265F\uFE0F");
    EXPECT_EQ(ChallengeRules::invitation(invite),
              Sentence::of("%1 has invited you to play rated %2", {"Bob", "Blitz"}));
    // An invitation that names no piece of its game takes all of it for the game's.
    ChallengeInvite unnoted = invite;
    unnoted.gameNameOutside.clear();
    EXPECT_EQ(ChallengeRules::invitation(unnoted),
              Sentence::of("%1 has invited you to play %2", {"Bob", "rated Blitz"}));
    EXPECT_EQ(ChallengeRules::onApp(apps, invite).sent(), "on Chess Club");
    // The inviter and the game stand on their own: "you" shows whatever their names.
    testing::expectWordsKept(
        [&invite](const std::string& name) {
            ChallengeInvite named = invite;
            named.from = name;
            // Text and spans are taken from one label, so the spans fit whatever length the name
            // has.
            const Sentence label = ChallengeGame::labelOf(name, true);
            named.gameName = label.text;
            named.gameNameOutside = label.spans;
            return ChallengeRules::invitation(named);
        },
        {" has invited you to play rated "});
    // Only the first app with the id is looked at.
    ChallengeInvite slow = invite;
    slow.game = "slow";
    EXPECT_EQ(ChallengeRules::emoji(apps, slow), "\U0001F3B2");
    ChallengeInvite unknown = invite;
    unknown.app = "go";
    EXPECT_EQ(ChallengeRules::emoji(apps, unknown), "\U0001F3B2");
    // With no app of that id to take a name from, the id itself is shown.
    EXPECT_EQ(ChallengeRules::onApp(apps, unknown).sent(), "on go");

    // The first entry has the right game id under the wrong app, and the last repeats the right
    // app and game later in the list. Finding "Wrong" or "Later" would therefore show a lookup
    // that ignores the app or doesn't stop at the first match.
    const std::vector<AppRecords> records{
        {.app = "cards", .games = {{.game = "blitz", .name = "Wrong", .wins = 9}}},
        {.app = "chess",
         .games = {{.game = "slow", .name = "Slow"},
                   {.game = "blitz", .name = "Blitz", .wins = 3, .draws = 1}}},
        {.app = "chess", .games = {{.game = "blitz", .name = "Later"}}},
    };
    const std::optional<AppRecord> found = ChallengeRules::record(records, invite);
    ASSERT_TRUE(found);
    // The score runs wins, draws, losses: 3, 1 and an unset 0. The game is named from the record,
    // since the invitation's own gameName would give "rated Blitz".
    EXPECT_EQ(ChallengeRules::recordLine(*found, invite).sent(),
              "You're 3\u20131\u20130 against Bob at Blitz.");
    testing::expectWordsKept(
        [&](const std::string& name) {
            ChallengeInvite named = invite;
            named.from = name;
            AppRecord game = *found;
            game.name = name;
            return ChallengeRules::recordLine(game, named);
        },
        {"You're 3\u20131\u20130 against ", " at ", "."});
    EXPECT_EQ(ChallengeRules::record(records, slow)->name, "Slow");
    // The first chess entry has no games and ends the search, although the second one does hold
    // blitz.
    EXPECT_EQ(ChallengeRules::record({{.app = "chess", .games = {}}, records[1]}, invite), std::nullopt);

    using std::chrono::milliseconds;
    // The countdown is handed its present moment, so a fixed one makes the millisecond edges below
    // exact.
    const Date now = dateFromMilliseconds(1'700'000'000'000);
    struct Case {
        int64_t left;
        std::string text;
    };
    // Part seconds are dropped, not rounded: 1,999 ms left reads as 1 second, and 999 ms as none.
    // Zero and negative times read the same as that last one, and 61 seconds are not split into
    // minutes.
    for (const Case& test : std::vector<Case>{{2'000, "2 seconds to answer"},
                                              {1'999, "1 seconds to answer"},
                                              {1'000, "1 seconds to answer"},
                                              {999, "Time's up"},
                                              {0, "Time's up"},
                                              {-1'500, "Time's up"},
                                              {61'000, "61 seconds to answer"}}) {
        EXPECT_EQ(ChallengeRules::countdown(now + milliseconds(test.left), now), test.text) << test.left;
    }
}

TEST(ChallengeRulesTest, TheSheetAnswersTheOldestLiveChallenge) {
    using namespace std::chrono;
    // One reading of the clock serves both the expiry times and the question, so the time the test
    // takes to run can't move the 900 ms case.
    const Date now = system_clock::now();
    const auto invite = [now](std::string id, milliseconds left) {
        return ChallengeInvite{.id = std::move(id), .expiresAt = now + left};
    };
    // The invitations are listed oldest first. The 900 ms case matches the countdown, which
    // already says the time is up below a full second. When all have run out, the latest expiry
    // decides and not the position: b at -5 s wins over c at -30 s, though c is last.
    const struct {
        const char* name;
        std::vector<ChallengeInvite> invites;
        std::string shown;
    } cases[] = {
        {"none waits", {}, ""},
        {"the oldest of live ones", {invite("a", 60s), invite("b", 120s)}, "a"},
        {"a live one behind one that ran out", {invite("dead", -5s), invite("live", 120s)}, "live"},
        {"less than a second left counts as run out", {invite("last", 900ms), invite("live", 120s)}, "live"},
        {"all run out: the one that ran out last",
         {invite("a", -60s), invite("b", -5s), invite("c", -30s)},
         "b"},
    };
    for (const auto& test : cases) {
        const ChallengeInvite* shown = ChallengeQueue::toAnswer(test.invites, now);
        // No invitation gives a null pointer, turned into an empty id here so that it compares
        // with the table.
        EXPECT_EQ(shown ? shown->id : std::string(), test.shown) << test.name;
    }
}

TEST(HeadToHeadTest, ScoresSentencesAndLines) {
    struct Case {
        int64_t wins, draws, losses;
        std::string shortScore, sentence;
    };
    // Only exactly 1 takes the singular; 0 and -1 take the plural. A negative count is shown as it
    // is, its minus a plain hyphen beside the en dashes that separate the score.
    for (const Case& test : std::vector<Case>{
             {3, 1, 0, "3\u20131\u20130", "Chess against bob: 3 wins, 1 draw, 0 losses"},
             {1, 1, 1, "1\u20131\u20131", "Chess against bob: 1 win, 1 draw, 1 loss"},
             {10, 0, 12, "10\u20130\u201312", "Chess against bob: 10 wins, 0 draws, 12 losses"},
             {-1, 2, 2, "-1\u20132\u20132", "Chess against bob: -1 wins, 2 draws, 2 losses"},
         }) {
        const AppRecord record{
            .game = "c", .name = "Chess", .wins = test.wins, .draws = test.draws, .losses = test.losses};
        EXPECT_EQ(HeadToHead::shortScore(record), test.shortScore);
        EXPECT_EQ(HeadToHead::longSentence(record, "bob").sent(), test.sentence);
    }
    const AppRecords records{.app = "chess",
                             .games = {{.game = "blitz", .name = "Blitz", .wins = 1, .losses = 2},
                                       {.game = "slow", .name = "Slow", .draws = 1}}};
    // Knows an emoji for blitz alone, so one line shows both forms: the emoji in place of Blitz,
    // and Slow by its name. The help text names both games in words, one to a line.
    const auto emojiOf = [](std::string_view app, std::string_view game) -> std::optional<std::string> {
        if (app == "chess" && game == "blitz") {
            return "\u265F\uFE0F";
        }
        return std::nullopt;
    };
    const HeadToHead::Line line = HeadToHead::line(records, "bob", emojiOf);
    EXPECT_EQ(line.text.sent(), "\u265F\uFE0F 1\u20130\u20132 \u00B7 Slow 0\u20131\u20130");
    EXPECT_EQ(line.help.sent(),
              "Blitz against bob: 1 win, 0 draws, 2 losses\nSlow against bob: 0 wins, 1 draw, 0 losses");
    // The game's name, the member and the app each stand on their own among the row's words.
    const auto named = [](const std::string& name) {
        // The same name serves as app and game, and the callers pass it as the member too. The
        // game id "g" has no emoji in emojiOf, so the row has to show the game's name.
        return AppRecords{.app = name, .games = {{.game = "g", .name = name, .wins = 1}}};
    };
    testing::expectWordsKept(
        [&](const std::string& name) { return HeadToHead::line(named(name), name, emojiOf).help; },
        {" against ", ": 1 win, 0 draws, 0 losses"});
    testing::expectWordsKept(
        [&](const std::string& name) {
            // The third argument turns an app id into its shown name; here it answers with the
            // tested name whatever the id.
            return HeadToHead::row(
                       named(name), name, [&name](std::string_view) { return std::optional(name); }, emojiOf)
                .text;
        },
        {"You vs ", " on ", ": ", " 1\u20130\u20130"});
    // Without games both texts are empty, with no separator or opening words left over.
    const HeadToHead::Line none = HeadToHead::line({.app = "chess", .games = {}}, "bob", emojiOf);
    EXPECT_EQ(none.text.sent(), "");
    EXPECT_EQ(none.help.sent(), "");
}

} // namespace
} // namespace velmorin
