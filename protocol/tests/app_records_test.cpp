// Apps, games, results and IM actions; the app texts and the ticket link.
#include "protocol/records/apps/app_info.hpp"
#include "protocol/records/apps/app_records.hpp"
#include "protocol/records/apps/im_action.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

VELMORIN_ROUND_TRIP(AppInfo, R"json({"id":"chess","name":"Chess Club","url":"https://chess.example/play",
    "label":"Chess","emoji":"♟️","games":[{"id":"blitz","name":"Blitz","emoji":"⚡","rated":true},
    {"id":"casual","name":"Casual"}],"blurb":"Play chess"})json");
VELMORIN_ROUND_TRIP(AppGame, R"json({"id":"g","name":"G"})json");
VELMORIN_ROUND_TRIP(AppRecords,
                    R"json({"app":"chess","games":[{"game":"blitz","name":"Blitz","wins":3,"draws":1,
    "losses":2,"last":1700000000000}]})json");
VELMORIN_ROUND_TRIP(AppRecord, R"json({"game":"g","name":"G","wins":0,"draws":0,"losses":0,"last":0})json");
VELMORIN_ROUND_TRIP(IMAction,
                    R"json({"label":"Accept","url":"https://chess.example/g/1","app":"chess"})json");

// Each text serves as both id and name, since the cases below look only at names. An empty list
// gives a present but empty vector, which differs from an app with no games member.
std::vector<AppGame> games(std::initializer_list<const char*> names) {
    std::vector<AppGame> out;
    for (const char* name : names) {
        out.push_back(AppGame{.id = name, .name = name});
    }
    return out;
}

// The button shows the label if there is one, otherwise the name. The summary is the blurb if
// there is one, otherwise the games: up to three by name, and with five the first three and "and
// more". The welcome line joins emoji, title and summary, adding the name in parentheses when the
// label differs from it by more than case. An empty text still counts as present, so an empty
// blurb leaves "G: " and an empty emoji leaves a leading space. An empty game list, though, acts
// like none.
TEST(AppInfo, Texts) {
    const struct {
        const char* name;
        AppInfo app;
        const char* button;
        std::optional<std::string> summary;
        const char* welcome;
    } cases[] = {
        {"labelDiffers",
         {.id = "c", .name = "Chess Club", .url = "", .label = "Chess"},
         "Chess",
         std::nullopt,
         "Chess (Chess Club)"},
        {"labelSameButCase",
         {.id = "c", .name = "Chess Club", .url = "", .label = "chess club"},
         "chess club",
         std::nullopt,
         "Chess Club"},
        {"labelFoldsLikeName",
         {.id = "c", .name = "Straße", .url = "", .label = "STRASSE"},
         "STRASSE",
         std::nullopt,
         "Straße"},
        {"emptyLabel", {.id = "c", .name = "N", .url = "", .label = ""}, "", std::nullopt, " (N)"},
        {"threeGames",
         {.id = "g", .name = "G", .url = "", .emoji = "🎲", .games = games({"Go", "Hex", "Nim"})},
         "G",
         "Go, Hex, and Nim",
         "🎲 G: Go, Hex, and Nim"},
        {"twoGames",
         {.id = "g", .name = "G", .url = "", .games = games({"Go", "Hex"})},
         "G",
         "Go and Hex",
         "G: Go and Hex"},
        {"oneGame", {.id = "g", .name = "G", .url = "", .games = games({"Go"})}, "G", "Go", "G: Go"},
        {"fiveGames",
         {.id = "g", .name = "G", .url = "", .games = games({"Go", "Hex", "Nim", "Tak", "Uno"})},
         "G",
         "Go, Hex, Nim, and more",
         "G: Go, Hex, Nim, and more"},
        {"noGames",
         {.id = "g", .name = "G", .url = "", .emoji = "🎲", .games = games({})},
         "G",
         std::nullopt,
         "🎲 G"},
        {"blurbWins",
         {.id = "g", .name = "G", .url = "", .games = games({"Go"}), .blurb = "Board games"},
         "G",
         "Board games",
         "G: Board games"},
        {"emptyBlurb", {.id = "g", .name = "G", .url = "", .blurb = ""}, "G", "", "G: "},
        {"emptyEmoji", {.id = "g", .name = "G", .url = "", .emoji = ""}, "G", std::nullopt, " G"},
        {"bare", {.id = "g", .name = "Go Club", .url = ""}, "Go Club", std::nullopt, "Go Club"},
    };
    for (const auto& c : cases) {
        // Button and welcome line can differ for one app: with the label "chess club" the button
        // keeps the label's spelling, while the welcome line takes the name's, "Chess Club". The
        // folding is Unicode's, where "ß" matches "SS".
        EXPECT_EQ(c.app.buttonTitle(), c.button) << c.name;
        EXPECT_EQ(c.app.summary(), c.summary) << c.name;
        EXPECT_EQ(c.app.welcomeLine(), c.welcome) << c.name;
    }
}

// Scheme, host and port must all match, with the case of scheme and host ignored; path, query and
// fragment play no part. The port is compared as written, so an explicit 443 does not equal an
// absent one. The whole host has to match, not just its beginning. An address with a user or
// password is refused, and so is one that is relative or does not parse.
TEST(AppInfo, Owns) {
    const AppInfo app{.id = "chess", .name = "Chess", .url = "https://Chess.Example/play?x=1#top"};
    const struct {
        const char* address;
        bool owned;
    } cases[] = {
        {"https://chess.example/play", true},
        {"HTTPS://CHESS.EXAMPLE/other/path?q=2#frag", true},
        {"https://chess.example", true},
        {"https://chess.example:443/play", false},
        {"http://chess.example/play", false},
        {"https://evil.example/play", false},
        {"https://chess.example.evil.example/", false},
        {"https://user@chess.example/play", false},
        {"https://user:pw@chess.example/play", false},
        {"https://:pw@chess.example/play", false},
        {"//chess.example/play", false},
        {"/play", false},
        {"https://chess.example/a b", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.owns(c.address), c.owned) << c.address;
    }
    // User and password in the app's own address are ignored, unlike those in the address asked
    // about. Its port still counts: 8443 matches, a missing port or 8444 does not.
    const AppInfo withPort{.id = "p", .name = "P", .url = "https://user:pw@games.example:8443/"};
    EXPECT_TRUE(withPort.owns("https://games.example:8443/x"));
    EXPECT_FALSE(withPort.owns("https://games.example/x"));
    EXPECT_FALSE(withPort.owns("https://games.example:8444/x"));
    // An app address that does not parse owns nothing. The extra parentheses keep the commas
    // between the initializers from splitting the macro's arguments.
    EXPECT_FALSE((AppInfo{.id = "b", .name = "B", .url = "https://a b"}.owns("https://a/")));
}

// The ticket replaces everything from the first "#" on, so "g#a#b" becomes "g#ticket=" and the
// ticket, while the query before it stays. A fragment is not sent in the HTTP request, so the
// ticket stays out of the request line. The ticket is put in as it stands, with "+", "/" and "="
// unescaped, and the host keeps its spelling.
TEST(AppInfo, LinkAttachesTheTicketOnlyToOwnedHttpsAddresses) {
    const AppInfo app{.id = "chess", .name = "Chess", .url = "https://chess.example/"};
    const struct {
        const char* address;
        std::optional<std::string> linked;
    } cases[] = {
        {"https://chess.example/g/1", "https://chess.example/g/1#ticket=T+k/="},
        {"https://chess.example/g/1#old", "https://chess.example/g/1#ticket=T+k/="},
        {"https://chess.example/g#a#b", "https://chess.example/g#ticket=T+k/="},
        {"https://CHESS.example/?q=1", "https://CHESS.example/?q=1#ticket=T+k/="},
        {"https://evil.example/g/1", std::nullopt},
        {"https://chess.example:8443/g", std::nullopt},
        {"https://x@chess.example/g", std::nullopt},
        {"#frag", std::nullopt},
        {"/g/1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.link(c.address, "T+k/="), c.linked) << c.address;
    }
    // An app whose own address is not https never gets a ticket attached, even to its own pages.
    const AppInfo plain{.id = "p", .name = "P", .url = "http://plain.example/"};
    // Ownership alone does not earn a ticket: this address is owned, and still no link comes back
    // because the scheme is http.
    EXPECT_TRUE(plain.owns("http://plain.example/x"));
    EXPECT_FALSE(plain.link("http://plain.example/x", "T"));
    const AppInfo local{.id = "f", .name = "F", .url = "file:///tmp/app"};
    EXPECT_FALSE(local.link("file:///tmp/app", "T"));
}

} // namespace
} // namespace velmorin
