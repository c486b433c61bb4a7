#include "clientkit/session/records/challenge_queue.hpp"

#include <algorithm>
#include <chrono>

namespace velmorin::ChallengeQueue {

bool runOut(Date expiresAt, Date now) {
    return std::chrono::duration_cast<std::chrono::seconds>(expiresAt - now).count() <= 0;
}

const ChallengeInvite* toAnswer(const std::vector<ChallengeInvite>& invites, Date now) {
    const auto live = std::find_if(invites.begin(), invites.end(), [now](const ChallengeInvite& invite) {
        return !runOut(invite.expiresAt, now);
    });
    if (live != invites.end()) {
        return &*live;
    }
    // The first of equals: of two that ran out together, the earlier was the one on screen.
    const auto last = std::max_element(
        invites.begin(), invites.end(),
        [](const ChallengeInvite& a, const ChallengeInvite& b) { return a.expiresAt < b.expiresAt; });
    return last == invites.end() ? nullptr : &*last;
}

} // namespace velmorin::ChallengeQueue
