/*
 * Refuses a ticket id already taken, keeping the id set and its time-ordered index in step under
 * one mutex.
 */
#include "protocol/appservice/ticket_replay_guard.hpp"

namespace velmorin {

bool TicketReplayGuard::take(std::string_view id, int64_t forgetAt, int64_t now) {
    const std::lock_guard lock(mutex_);
    forget(now);
    if (taken_.contains(id)) {
        return false;
    }
    const auto [position, inserted] = taken_.emplace(id);
    byTime_.emplace(forgetAt, *position);
    return inserted;
}

std::size_t TicketReplayGuard::remembered() const {
    const std::lock_guard lock(mutex_);
    // Ids past their time still count until the next `take`.
    return taken_.size();
}

// The caller already holds `mutex_`, which isn't recursive.
void TicketReplayGuard::forget(int64_t now) {
    // The bound is inclusive: an id with `forgetAt` 160 stays at `now` 159 and goes at 160.
    auto end = byTime_.upper_bound(now);
    for (auto it = byTime_.begin(); it != end; ++it) {
        taken_.erase(it->second);
    }
    byTime_.erase(byTime_.begin(), end);
}

} // namespace velmorin
