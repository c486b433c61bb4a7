#include "app/admin/admin_runner.hpp"

#include "clientkit/platform/timers.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QPointer>

#include <algorithm>

namespace velmorin {

AdminRunner::AdminRunner(Operators& operators, Timers& timers, QObject* parent)
    : QObject(parent), operators_(operators), timers_(timers) {}

AdminRunner::~AdminRunner() = default;

void AdminRunner::run(AdminAction action, std::function<void()> then) {
    if (action.needsPassword() && !action.password) {
        setPending(action);
        return;
    }
    // Runs that ended by timing out keep their timer until here, not to be destroyed while firing.
    std::erase_if(runs_, [](const auto& entry) { return !entry.second.out; });
    const uint64_t id = ++newest_;
    Run& made = runs_[id];
    made.timer = timers_.make();
    setBusy(true);
    keep(std::nullopt, {}, std::nullopt);
    QPointer<AdminRunner> self(this);
    made.timer->start(answerTime, [self, id, then] {
        if (self) {
            self->timedOut(id, then);
        }
    });
    operators_.admin(action, [self, id, then](const Answer<AdminActionResult>& answer) {
        if (self) {
            self->answered(id, answer, then);
        }
    });
}

void AdminRunner::answered(uint64_t id, const Answer<AdminActionResult>& answer, const std::function<void()>& then) {
    runs_.erase(id);
    if (id != newest_) {
        // An earlier run's answer: the newer run's outcome stands.
        updateBusy();
        return;
    }
    updateBusy();
    if (const auto* result = std::get_if<AdminActionResult>(&answer)) {
        keep(result->message, result->codes, std::nullopt);
    } else {
        keep(std::nullopt, {}, std::get<Refusal>(answer).text);
    }
    if (then) {
        then();
    }
}

void AdminRunner::timedOut(uint64_t id, const std::function<void()>& then) {
    const auto found = runs_.find(id);
    if (found == runs_.end() || !found->second.out) {
        return;
    }
    found->second.out = false;
    updateBusy();
    if (id != newest_) {
        return;
    }
    keep(std::nullopt, {}, std::string(noAnswer));
    if (then) {
        then();
    }
}

void AdminRunner::keep(const std::optional<std::string>& message, const std::vector<std::string>& codes,
                       const std::optional<std::string>& error) {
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
    setBusy(std::any_of(runs_.begin(), runs_.end(), [](const auto& entry) { return entry.second.out; }));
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
