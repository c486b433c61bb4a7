/*
 * Words one update of a game challenge for the member and decides what follows from it. The checks
 * run state by state, and a state none of them names falls through to the failure line at the end.
 * Names are joined in as outside sentences, so their spans stay apart from the client's own words.
 */
#include "clientkit/session/records/challenge_step.hpp"

#include "clientkit/session/session_state.hpp"

namespace velmorin {

ChallengeStep ChallengeStep::of(const ChallengeState& state, const ChallengeGame& game,
                                const std::optional<std::string>& url, const std::optional<std::string>& app,
                                const std::optional<std::string>& message) {
    // The other player's name and the game's come from the server.
    const Sentence with = Sentence::outside(game.with);
    const Sentence& name = game.gameLabel;
    if (state == ChallengeState::accepted) {
        return {.keepsChallenge = true, .line = "It's on: setting up the " + name + " table\u2026"};
    }
    if (state == ChallengeState::ready) {
        // Without both address and app there is nothing to open, so the step is empty: no line, no
        // button, and the challenge isn't kept.
        if (!url || !app) {
            return {};
        }
        // The button takes plain text, so the spans marking the game's name travel beside it.
        const Sentence label = "Join " + name;
        return {.line = "Your " + name + " table with " + with + " is ready.",
                .table = IMAction{.label = label.text, .url = *url, .app = *app},
                .tableLabelOutside = label.spans};
    }
    if (state == ChallengeState::declined) {
        // The member who declined needs no note of it.
        if (!game.sent) {
            return {};
        }
        return {.line = with + " said no to " + name + " this time."};
    }
    if (state == ChallengeState::expired) {
        return {.line = "The " + name + " challenge with " + with + " ran out of time."};
    }
    if (state == ChallengeState::cancelled) {
        return {.line = game.sent ? "You took back the " + name + " challenge."
                                  : with + " took back the " + name + " challenge."};
    }
    return {.line = "The " + name + " challenge with " + with + " didn't work out: " +
                    (message ? Sentence::said(*message) : "something went wrong") + "."};
}

// "rated " is the client's word and stays out of the outside span: in "rated chess" only "chess"
// is marked.
Sentence ChallengeGame::labelOf(std::string_view gameName, bool rated) {
    return rated ? "rated " + Sentence::outside(gameName) : Sentence::outside(gameName);
}

} // namespace velmorin
