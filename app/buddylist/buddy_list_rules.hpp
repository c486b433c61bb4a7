#pragma once
// The buddy list window's own rules: the pending add, which newcomer sheet comes first, and the
// statistics line.
#include "clientkit/session/session_state.hpp"
#include "protocol/records/rooms/public_stats.hpp"
#include "protocol/records/sentence.hpp"

#include <QString>

#include <optional>
#include <string>
#include <variant>

namespace velmorin::BuddyListRules {

// The name the add-buddy sheet starts with, or what the list says instead when the name is already a
// buddy or the member's own name in any letter case: an add link never comes to nothing.
std::variant<std::string, Sentence> addPrefill(const std::string& pending, const Buddies& buddies,
                                               const std::string& screenName);

enum class NewcomerSheet { none, recoveryCode, interests };
// The recovery code first; the interests only once it is gone.
NewcomerSheet newcomerSheet(bool recoveryCode, bool interests);

// "12 online · 3 chatting"
QString statsLine(const PublicStats& stats);
// "Most ever online at once: 40, on <date and time>"
QString statsTooltip(const PublicStats& stats);

} // namespace velmorin::BuddyListRules
