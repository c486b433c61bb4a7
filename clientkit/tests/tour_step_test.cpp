/*
 * Checks the steps of the tour: two fixed ones, then one for each of the first three apps the
 * server offers. An app's title and text are put together from its name, label, summary and games.
 * Each step holds them twice, as plain strings and as pieces that mark which words are the
 * server's, and the tests require both forms to say the same.
 */
#include "clientkit/session/tour/tour_step.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Leaves the label, summary and games unset, so each case adds just what it is about.
AppInfo app(std::string id, std::string name) {
    return AppInfo{.id = std::move(id), .name = std::move(name), .url = "https://apps.example/"};
}

TEST(TourStep, FixedStepsThenTheFirstThreeApps) {
    EXPECT_EQ(TourStep::steps({}),
              (std::vector<TourStep>{
                  {"rooms", "Chat rooms",
                   "The Lobby and the rest live here. Each room has a scene you can walk around in."},
                  {"find", "Find people", "Search by interests, or try Random Chat to meet someone new."}}));

    // Five apps go in, and the fourth and fifth get no step. The target is "app:" followed by the
    // id.
    const auto steps =
        TourStep::steps({app("a", "A"), app("b", "B"), app("c", "C"), app("d", "D"), app("e", "E")});
    std::vector<std::string> targets;
    for (const auto& step : steps) {
        targets.push_back(step.target);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"rooms", "find", "app:a", "app:b", "app:c"}));
}

TEST(TourStep, AppTitlesAndTexts) {
    auto sameLabel = app("t", "Trivia");
    // Differs from the name only in letter case, so the title shows the name alone instead of
    // "TRIVIA (Trivia)".
    sameLabel.label = "TRIVIA";
    auto ownLabel = app("g", "Game Hall");
    ownLabel.label = "Games";
    ownLabel.blurb = "Board games with friends";
    ownLabel.games = std::vector<AppGame>{{.id = "go", .name = "Go"}};
    auto gamesOnly = app("p", "Puzzles");
    gamesOnly.games = std::vector<AppGame>{{.id = "hex", .name = "Hex"}, {.id = "go", .name = "Go"}};
    auto emptyGames = app("e", "Empty");
    // A list that is present but empty counts as no games, so the text makes no mention of
    // challenges.
    emptyGames.games = std::vector<AppGame>{};

    struct Case {
        AppInfo app;
        const char* title;
        const char* text;
    };
    // The summary comes first if there is one, otherwise the names of the games, and with neither
    // the text is the "Opens" sentence. The sentence about challenges is added whenever there are
    // games, even after a summary.
    const Case cases[] = {
        {sameLabel, "Trivia", "Opens Trivia, signed in as you."},
        {ownLabel, "Games (Game Hall)", "Board games with friends. Challenge a buddy from their name, too."},
        {gamesOnly, "Puzzles", "Hex and Go. Challenge a buddy from their name, too."},
        {emptyGames, "Empty", "Opens Empty, signed in as you."},
    };
    for (const Case& c : cases) {
        const auto steps = TourStep::steps({c.app});
        // The two fixed steps come first, so the single app is at index 2.
        ASSERT_EQ(steps.size(), 3U);
        EXPECT_EQ(steps[2].title, c.title);
        EXPECT_EQ(steps[2].text, c.text);
        EXPECT_EQ(AppWords::joined(steps[2].titleWords), c.title);
        EXPECT_EQ(AppWords::joined(steps[2].textWords), c.text);
    }
    // The server's names and summary are pieces of their own, apart from the client's words.
    const auto own = TourStep::steps({ownLabel})[2];
    // The flag is true for words from the server. The brackets are separate pieces, so they don't
    // get marked along with the names.
    EXPECT_EQ(own.titleWords, (std::vector<AppWords>{{"Games", true}, {" ("}, {"Game Hall", true}, {")"}}));
    EXPECT_EQ(own.textWords,
              (std::vector<AppWords>{
                  {"Board games with friends", true}, {"."}, {" Challenge a buddy from their name, too."}}));
    // Each game's name is flagged by itself, and the " and " between them is the client's.
    EXPECT_EQ(
        TourStep::steps({gamesOnly})[2].textWords,
        (std::vector<AppWords>{
            {"Hex", true}, {" and "}, {"Go", true}, {"."}, {" Challenge a buddy from their name, too."}}));
}

} // namespace
} // namespace velmorin
