#pragma once
// The "Challenge to" submenu of a buddy: one entry per game the server's apps offer, an app with
// several games under its name, a rated game as a choice of "Social" and "Rated". Nothing at all
// when the server offers no challenges.
#include "app/buddylist/menu_item.hpp"
#include "app/people/challenge_rules.hpp"

#include <functional>
#include <optional>

namespace velmorin::ChallengeMenu {

using Challenge = std::function<void(const AppInfo& app, const AppGame& game, bool rated)>;
// The submenu, or none.
std::optional<MenuItem> submenu(const std::vector<ChallengeRules::Block>& blocks, Challenge challenge);

} // namespace velmorin::ChallengeMenu
