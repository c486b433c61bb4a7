#pragma once
// The state a challenge to a game has reached. An open set: a word this client does not know means the
// game could not be set up, and is kept as it came.
#include "protocol/wire/coding/open_word.hpp"

namespace velmorin {

struct ChallengeState : OpenWordBase<ChallengeState> {
    using OpenWordBase::OpenWordBase;

    // The challenged member accepted; the app is setting up the table. The only state that keeps the
    // challenge open.
    static const ChallengeState accepted;
    // The table is ready at the update's url.
    static const ChallengeState ready;
    static const ChallengeState declined;
    static const ChallengeState expired;
    static const ChallengeState cancelled;

    bool closesChallenge() const { return *this != accepted; }
};

inline const ChallengeState ChallengeState::accepted{"accepted"};
inline const ChallengeState ChallengeState::ready{"ready"};
inline const ChallengeState ChallengeState::declined{"declined"};
inline const ChallengeState ChallengeState::expired{"expired"};
inline const ChallengeState ChallengeState::cancelled{"cancelled"};

} // namespace velmorin
