/*
 * Works out the entries of the challenge menu and the words of the challenge sheet from plain
 * records, and keeps no state between calls. The menu side groups the offered games into blocks.
 * The sheet side starts from one invite, finds its app by id and its game inside that app, and
 * falls back to a general picture, to the app's id or to no record when the lookup fails.
 */
#include "app/people/challenge_rules.hpp"

#include "app/people/head_to_head.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/records/challenge_queue.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace velmorin::ChallengeRules {
namespace {

// The pointer leads into the caller's list, so it lasts only as long as that list stays unchanged.
// When two apps share an id the first one is taken.
const AppInfo* firstApp(const std::vector<AppInfo>& apps, const std::string& id) {
    for (const AppInfo& app : apps) {
        if (app.id == id) {
            return &app;
        }
    }
    return nullptr;
}

// The game's emoji, drawn large, is cut to a few characters; each name in the sheet's words is an
// outside piece of its sentence, cut to a name's length, so that a 10,000-character name or game can't
// make the sheet thousands of pixels tall.
constexpr OutsideText::Bounds emojiBounds{.characters = 3, .lines = 1};

} // namespace

Sentence gameLabel(const AppGame& game) {
    return game.emoji ? Sentence::of("%1 %2", {*game.emoji, game.name}) : Sentence::outside(game.name);
}

std::vector<Block> menu(const GamesOffered& offered, bool serverSupportsChallenges) {
    std::vector<Block> blocks;
    if (!serverSupportsChallenges) {
        return blocks;
    }
    for (const auto& [app, games] : offered) {
        // An app without games adds no block, so a list of such apps gives the same empty result
        // as a server without challenges.
        if (games.empty()) {
            continue;
        }
        // With two games or more the app's name becomes the heading; a single game gets none and
        // stands in the menu by its own label.
        Block block{.heading = games.size() >= 2 ? std::optional(app.name) : std::nullopt, .games = {}};
        for (const AppGame& game : games) {
            // The entry copies the app and the game, so the blocks can outlive the offered list. A
            // game that doesn't say whether it can be rated counts as not rated.
            block.games.push_back({.label = gameLabel(game),
                                   .app = app,
                                   .game = game,
                                   .offersRated = game.rated.value_or(false)});
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

std::string emoji(const std::vector<AppInfo>& apps, const ChallengeInvite& invite) {
    // The die is the answer whenever a step fails: an unknown app, an app without a list of games,
    // an unknown game, or a game without an emoji.
    if (const AppInfo* app = firstApp(apps, invite.app); app != nullptr && app->games) {
        for (const AppGame& game : *app->games) {
            if (game.id == invite.game) {
                return game.emoji ? OutsideText::shownCutLine(*game.emoji, emojiBounds) : "\U0001F3B2";
            }
        }
    }
    return "\U0001F3B2";
}

Sentence invitation(const ChallengeInvite& invite) {
    // "rated " is the client's word before the game's name.
    const Sentence from = invite.otherAccount
                              ? Sentence::outside(invite.from) + " (#" +
                                    Sentence::words(std::to_string(*invite.otherAccount)) + ")"
                              : Sentence::outside(invite.from);
    return from + " has invited you to play " + invite.gameLabel();
}

std::optional<Sentence> otherAccountNote(const ChallengeInvite& invite) {
    if (!invite.otherAccount) {
        return std::nullopt;
    }
    // When the invite carries no known name, the name it came from is used in its place.
    return "This is a different account from the " + Sentence::outside(invite.knownAs.value_or(invite.from)) +
           " you've talked to before.";
}

Sentence onApp(const std::vector<AppInfo>& apps, const ChallengeInvite& invite) {
    const AppInfo* app = firstApp(apps, invite.app);
    return Sentence::of("on %1", {app != nullptr ? app->name : invite.app});
}

std::optional<AppRecord> record(const std::vector<AppRecords>& records, const ChallengeInvite& invite) {
    for (const AppRecords& app : records) {
        if (app.app != invite.app) {
            continue;
        }
        for (const AppRecord& game : app.games) {
            if (game.game == invite.game) {
                return game;
            }
        }
        // Only the first records of the app count.
        return std::nullopt;
    }
    return std::nullopt;
}

Sentence recordLine(const AppRecord& record, const ChallengeInvite& invite) {
    return Sentence::words("You're " + HeadToHead::shortScore(record)) +=
           Sentence::of(" against %1 at %2.", {invite.from, record.name});
}

std::string countdown(Date expiresAt, Date now) {
    if (ChallengeQueue::runOut(expiresAt, now)) {
        return "Time's up";
    }
    // The cast drops the fraction, so 12.9 seconds left reads "12 seconds to answer".
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(expiresAt - now).count();
    // The longest 64-bit number takes 19 digits and a sign, 20 characters in all, so the
    // conversion always fits. It writes no closing zero, which is why the string is built from the
    // two ends.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(left)).ptr;
    return std::string(buffer, end) + " seconds to answer";
}

} // namespace velmorin::ChallengeRules
