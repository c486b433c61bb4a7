#pragma once
// What the challenge menu offers and what the challenge sheet says, as plain functions.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/records/challenge_invite.hpp"
#include "protocol/records/apps/app_info.hpp"
#include "protocol/records/apps/app_records.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorin::ChallengeRules {

// One game of the menu: a single item, or (rated games) a submenu of "Social" and "Rated".
struct GameEntry {
    Sentence label;
    AppInfo app;
    AppGame game;
    bool offersRated = false;
};
// The games of one app; an app with two or more games is headed by its name.
struct Block {
    std::optional<OutsideWords> heading;
    std::vector<GameEntry> games;
};
using GamesOffered = std::vector<std::pair<AppInfo, std::vector<AppGame>>>;
// No blocks (and so no menu) without the server's challenges or any game.
std::vector<Block> menu(const GamesOffered& offered, bool serverSupportsChallenges);
// "♟ Chess", or the name alone.
Sentence gameLabel(const AppGame& game);
inline constexpr std::string_view menuTitle = "Challenge to";

// The sheet.
std::string emoji(const std::vector<AppInfo>& apps, const ChallengeInvite& invite);
// A challenger under a known name from another account is named with their number, and the note says so.
Sentence invitation(const ChallengeInvite& invite);
std::optional<Sentence> otherAccountNote(const ChallengeInvite& invite);
Sentence onApp(const std::vector<AppInfo>& apps, const ChallengeInvite& invite);
// The record of the invite's game in the first records of its app.
std::optional<AppRecord> record(const std::vector<AppRecords>& records, const ChallengeInvite& invite);
Sentence recordLine(const AppRecord& record, const ChallengeInvite& invite);
// Whole seconds left, cut toward zero: "Time's up" at 0 or less.
std::string countdown(Date expiresAt, Date now);

} // namespace velmorin::ChallengeRules
