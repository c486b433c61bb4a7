/*
 * Sends operator actions and tells their outcomes one at a time, in the order they were sent.
 * `run` files a run under a rising id with its own timer; the first of answer and time-out gives
 * it an outcome, and `applyInOrder` then keeps outcomes and calls each `then` until it meets a run
 * still waiting. `keep` is where a run's outcome reaches the message, codes and error. Callbacks
 * from outside hold a QPointer, as a signal or a `then` may delete the runner.
 */
#include "app/admin/admin_runner.hpp"

#include "clientkit/platform/timers.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QPointer>

#include <algorithm>

namespace velmorin {

AdminRunner::AdminRunner(Operators& operators, Timers& timers, QObject* parent)
    : QObject(parent), operators_(operators), timers_(timers) {}

// Defined here and not in the header, where Timer is only declared: destroying a Run's unique_ptr
// needs the whole type.
AdminRunner::~AdminRunner() = default;

void AdminRunner::run(AdminAction action, std::function<void()> then) {
    if (action.needsPassword() && !action.password) {
        setPending(action);
        return;
    }
    // Runs already kept stay until here, not to be destroyed while their timer fires.
    std::erase_if(runs_, [](const auto& entry) { return entry.second.applied; });
    // Ids only rise, so the map's own order is the order of sending, which `applyInOrder` walks.
    const uint64_t id = ++newest_;
    Run& made = runs_[id];
    made.timer = timers_.make();
    made.then = std::move(then);
    setBusy(true);
    // An empty outcome takes the previous run's message, codes and error off the screen while this
    // one waits.
    keep(Outcome{});
    QPointer<AdminRunner> self(this);
    made.timer->start(answerTime, [self, id] {
        if (self) {
            self->timedOut(id);
        }
    });
    operators_.admin(action, [self, id](const Answer<AdminActionResult>& answer) {
        if (self) {
            self->answered(id, answer);
        }
    });
}

void AdminRunner::answered(uint64_t id, const Answer<AdminActionResult>& answer) {
    const auto found = runs_.find(id);
    // A later `run` clears away the runs already applied, so an answer that comes after that is
    // dropped here.
    if (found == runs_.end()) {
        return;
    }
    Outcome outcome;
    if (const auto* result = std::get_if<AdminActionResult>(&answer)) {
        outcome.message = result->message;
        outcome.codes = result->codes;
    } else {
        outcome.error = std::get<Refusal>(answer);
    }
    Run& run = found->second;
    if (!run.applied) {
        // This may overwrite a time-out still held back behind an earlier run; the real answer is
        // then the one told.
        run.outcome = std::move(outcome);
        run.timer->stop();
        applyInOrder();
        return;
    }
    // A late answer after the time-out was told: it replaces the time-out only while nothing was sent
    // since.
    if (id == newest_) {
        // Copied first, since `keep` emits signals, and a slot that calls `run` erases applied
        // runs, this one among them.
        std::function<void()> then = run.then;
        keep(outcome);
        if (then) {
            then();
        }
    }
}

void AdminRunner::timedOut(uint64_t id) {
    const auto found = runs_.find(id);
    if (found == runs_.end() || found->second.outcome) {
        return;
    }
    found->second.outcome = Outcome{.error = Refusal{Sentence::words(noAnswer)}};
    applyInOrder();
}

void AdminRunner::applyInOrder() {
    updateBusy();
    // A `then` may run another action, so the next run to keep is looked up afresh each time.
    QPointer<AdminRunner> self(this);
    while (self) {
        // If run 2 is answered before run 1, this finds run 1 without an outcome and stops; run
        // 1's answer then applies 1 and 2 in one go.
        const auto next =
            std::find_if(runs_.begin(), runs_.end(), [](const auto& entry) { return !entry.second.applied; });
        if (next == runs_.end() || !next->second.outcome) {
            return;
        }
        // Marked before `then` is called, so that a nested pass doesn't apply it twice; the nested
        // `run` may erase the entry, hence the copies.
        next->second.applied = true;
        const Outcome outcome = *next->second.outcome;
        const std::function<void()> then = next->second.then;
        keep(outcome);
        if (then) {
            then();
        }
    }
}

void AdminRunner::keep(const Outcome& outcome) {
    const auto& [message, codes, error] = outcome;
    // Cleared error first, then message and codes; an answer sets message, codes, then error.
    if (!error && error_) {
        error_.reset();
        emit errorChanged();
    }
    if (message_ != message) {
        message_ = message;
        emit messageChanged();
    }
    if (codes_ != codes) {
        codes_ = codes;
        emit codesChanged();
    }
    if (error_ != error) {
        error_ = error;
        emit errorChanged();
    }
}

void AdminRunner::updateBusy() {
    // A run held back behind an earlier one has its outcome, but the earlier one has none, so the
    // runner still counts as busy.
    setBusy(std::any_of(runs_.begin(), runs_.end(), [](const auto& entry) { return !entry.second.outcome; }));
}

void AdminRunner::setBusy(bool value) {
    if (busy_ != value) {
        busy_ = value;
        emit busyChanged();
    }
}

void AdminRunner::clearMessage() {
    if (error_) {
        error_.reset();
        emit errorChanged();
    }
    if (message_) {
        message_.reset();
        emit messageChanged();
    }
}

void AdminRunner::setPending(const std::optional<AdminAction>& action) {
    if (pending_ != action) {
        pending_ = action;
        emit pendingChanged();
    }
}

} // namespace velmorin
