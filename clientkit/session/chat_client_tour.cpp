// The first-run tour: which step shows, how it advances, and how it ends for good.
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"

namespace velmorin {

std::vector<TourStep> ChatClient::tourSteps() const {
    return TourStep::steps(apps_->state().apps);
}

// The step list is built afresh on every call from the current apps, so a kept index can fall
// outside it: with index 4 and a list that now has 4 steps, the answer is none.
std::optional<TourStep> ChatClient::currentTourStep() const {
    if (!values_.tourStep) {
        return std::nullopt;
    }
    const std::vector<TourStep> steps = tourSteps();
    if (*values_.tourStep < 0 || *values_.tourStep >= static_cast<int64_t>(steps.size())) {
        return std::nullopt;
    }
    return steps[static_cast<std::size_t>(*values_.tourStep)];
}

void ChatClient::startTourIfNew() {
    if (defaults_.flag(tourDoneKey).value_or(false)) {
        return;
    }
    startTour();
}

void ChatClient::startTour() {
    setTourStep(int64_t{0});
}

void ChatClient::nextTourStep() {
    if (!values_.tourStep) {
        return;
    }
    // The step count is taken at the moment of advancing. With 5 steps, index 3 moves on to 4, and
    // from 4 the next would be 5, which ends the tour.
    const int64_t next = *values_.tourStep + 1;
    if (next < static_cast<int64_t>(tourSteps().size())) {
        setTourStep(next);
    } else {
        endTour();
    }
}

void ChatClient::endTour() {
    setTourStep(std::nullopt);
    // Written at the end and not at the start, so startTourIfNew begins again at step 0 after a
    // tour that never got here.
    defaults_.set(tourDoneKey, true);
}

} // namespace velmorin
