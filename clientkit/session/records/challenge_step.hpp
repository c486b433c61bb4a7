#pragma once
// What one update of a game challenge means for the member: whether the challenge stays open, the
// line noted in the conversation with the other player, and whether the game table is to be opened.
#include "protocol/records/apps/im_action.hpp"
#include "protocol/records/sentence.hpp"
#include "protocol/wire/challenge_state.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

// A challenge in progress, as the update finds it.
struct ChallengeGame;

struct ChallengeStep {
    bool keepsChallenge = false;
    std::optional<Sentence> line;
    // With "ready" and both the table's address and its app: the button on the line, and what to open;
    // where the game's name stands in the button's label, among the client's words.
    std::optional<IMAction> table;
    std::vector<TextSpan> tableLabelOutside;

    static ChallengeStep of(const ChallengeState& state, const ChallengeGame& game,
                            const std::optional<std::string>& url, const std::optional<std::string>& app,
                            const std::optional<std::string>& message);
};

} // namespace velmorin
