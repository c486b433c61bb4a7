/*
 * One timer serves all the waits: it is set for the earliest deadline, and set again whenever a
 * change to the map may move that deadline. Requests that expire or are pushed out leave the map
 * before ranOut_ hears of them. Without timers nothing enters the map, so answered and clear find
 * nothing to do.
 */
#include "clientkit/outside/outside_requests.hpp"

#include <algorithm>
#include <vector>

namespace velmorin {

OutsideRequests::OutsideRequests(Timers* timers, std::function<void(const Request&)> ranOut)
    : timers_(timers), timer_(timers != nullptr ? timers->make() : nullptr), ranOut_(std::move(ranOut)) {}

OutsideRequests::~OutsideRequests() = default;

void OutsideRequests::asked(const Request& request) {
    if (!timer_) {
        return;
    }
    std::vector<Request> pushedOut;
    // Asking again while the same request waits drops the old deadline, so the request gets a full
    // answerTimeout from now.
    waiting_.erase(request);
    waiting_.put(request, timers_->now() + answerTimeout,
                 [&](const Request& oldest, const Timers::Duration&) { pushedOut.push_back(oldest); });
    arm();
    ranOut(pushedOut);
}

void OutsideRequests::answered(const Request& request) {
    if (waiting_.erase(request)) {
        arm();
    }
}

void OutsideRequests::clear() {
    waiting_.clear();
    if (timer_) {
        timer_->stop();
    }
}

void OutsideRequests::arm() {
    if (!timer_) {
        return;
    }
    if (waiting_.empty()) {
        timer_->stop();
        return;
    }
    const auto earliest =
        std::min_element(waiting_.begin(), waiting_.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->second;
    // A deadline already past gives zero, not a negative wait. Rounding up keeps the timer from
    // being set short: 1.2 ms left becomes 2 ms, since after 1 ms due would find nothing over.
    const auto left = std::max(Timers::Duration::zero(), earliest - timers_->now());
    timer_->start(std::chrono::ceil<std::chrono::milliseconds>(left), [this] { due(); });
}

void OutsideRequests::due() {
    const Timers::Duration now = timers_->now();
    std::vector<Request> over;
    waiting_.eraseIf([&](const Request& request, const Timers::Duration& deadline) {
        if (deadline <= now) {
            over.push_back(request);
            return true;
        }
        return false;
    });
    arm();
    ranOut(over);
}

void OutsideRequests::ranOut(const std::vector<Request>& requests) {
    // Handed on after the waits are set right: what the connection does with one may ask again.
    for (const Request& request : requests) {
        ranOut_(request);
    }
}

} // namespace velmorin
