#pragma once
// An incoming invitation to play a game; its identity is the server's challenge id.
#include "clientkit/session/records/date.hpp"

#include <string>

namespace velmorin {

struct ChallengeInvite {
    std::string id;
    std::string from;
    std::string app;
    std::string game;
    // As shown; a rated challenge's name starts with "rated ".
    std::string gameName;
    Date expiresAt;

    static constexpr auto fields() {
        return Fields{field("id", &ChallengeInvite::id),
                          field("from", &ChallengeInvite::from),
                          field("app", &ChallengeInvite::app),
                          field("game", &ChallengeInvite::game),
                          field("gameName", &ChallengeInvite::gameName),
                          field("expiresAt", &ChallengeInvite::expiresAt)};
    }
};

} // namespace velmorin
