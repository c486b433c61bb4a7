/*
 * Turns the blocks built by ChallengeRules::menu() into a single submenu item. Each game becomes
 * one button, or a nested pair when it can be rated, and pressing it calls the challenge function
 * with that app, game and choice.
 */
#include "app/people/challenge_menu.hpp"

namespace velmorin::ChallengeMenu {

std::optional<MenuItem> submenu(const std::vector<ChallengeRules::Block>& blocks, Challenge challenge) {
    if (blocks.empty()) {
        return std::nullopt;
    }
    MenuItem menu{.kind = MenuItem::Kind::submenu, .title = Sentence::words(ChallengeRules::menuTitle)};
    for (const ChallengeRules::Block& block : blocks) {
        if (block.heading) {
            // The divider needs something above it, so the menu never opens with one; a block
            // without a heading follows the previous block directly.
            if (!menu.items.empty()) {
                menu.items.push_back(MenuItem::divider());
            }
            // The app's name heads its games; it is not a command.
            menu.items.push_back(MenuItem::button(
                Sentence::outside(*block.heading), [] {}, false));
        }
        for (const ChallengeRules::GameEntry& entry : block.games) {
            // Calling send() only builds the button's action. The action holds its own copies of
            // the function, app and game, so it doesn't depend on the blocks still existing when
            // the button is pressed.
            const auto send = [challenge, app = entry.app, game = entry.game](bool rated) {
                return [challenge, app, game, rated] { challenge(app, game, rated); };
            };
            if (entry.offersRated) {
                menu.items.push_back({.kind = MenuItem::Kind::submenu,
                                      .title = entry.label,
                                      .items = {MenuItem::button("Social", send(false)),
                                                MenuItem::button("Rated", send(true))}});
            } else {
                menu.items.push_back(MenuItem::button(entry.label, send(false)));
            }
        }
    }
    return menu;
}

} // namespace velmorin::ChallengeMenu
