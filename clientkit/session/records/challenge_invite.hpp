#pragma once
// An incoming invitation to play a game; its identity is the server's challenge id.
#include "clientkit/session/records/date.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/records/sentence.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct ChallengeInvite {
    std::string id;
    OutsideWords from;
    std::string app;
    std::string game;
    // As shown; a rated challenge's name starts with "rated ".
    OutsideWords gameName;
    Date expiresAt;
    // Where the game's own name stands in `gameName`, among the client's words; none takes all of it
    // for the game's.
    std::vector<TextSpan> gameNameOutside;
    // The challenger's number when the name is known as another account's: the sheet says so rather
    // than read as the buddy's challenge.
    std::optional<int64_t> otherAccount;
    // The name as the member knows the account it was known for (the buddy list's spelling, else the
    // challenger's), for the note that tells the two apart.
    std::optional<OutsideWords> knownAs;

    Sentence gameLabel() const {
        return gameNameOutside.empty() ? Sentence::outside(gameName)
                                       : Sentence::noted(gameName, gameNameOutside);
    }

    static constexpr auto fields() {
        return Fields{field("id", &ChallengeInvite::id),
                      field("from", &ChallengeInvite::from),
                      field("app", &ChallengeInvite::app),
                      field("game", &ChallengeInvite::game),
                      field("gameName", &ChallengeInvite::gameName),
                      field("expiresAt", &ChallengeInvite::expiresAt),
                      field("gameNameOutside", &ChallengeInvite::gameNameOutside),
                      field("otherAccount", &ChallengeInvite::otherAccount),
                      field("knownAs", &ChallengeInvite::knownAs)};
    }
};

} // namespace velmorin
