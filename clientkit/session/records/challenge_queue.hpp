#pragma once
// Which waiting challenge is the one to answer, as the sheet shows it and the session clears behind it.
#include "clientkit/session/records/challenge_invite.hpp"

#include <vector>

namespace velmorin::ChallengeQueue {

// Whether the challenge can no longer be accepted on this clock: less than a whole second is left.
bool runOut(Date expiresAt, Date now);
// The invite to answer now: the oldest still running, so one that ran out never hides a live one; when
// all have run out, the one that ran out last (the last one to have been on screen), so the sheet
// doesn't swap one "Time's up" for another. Null when none waits.
const ChallengeInvite* toAnswer(const std::vector<ChallengeInvite>& invites, Date now);

} // namespace velmorin::ChallengeQueue
