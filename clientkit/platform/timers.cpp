/*
 * Implements two timer factories: one runs Qt timers against the boot-time clock, the other keeps
 * waits in a map whose clock moves only in advance(). Each factory shares its record of running
 * timers with the timers it made, so a timer may outlive its factory. A timer enters the record
 * when started and leaves it when stopped, fired or destroyed; wokeFromSleep() and advance() work
 * from that record. A timer leaves it before its handler runs, so the handler can start the same
 * timer again.
 */
#include "clientkit/platform/timers.hpp"

#include <QTimer>

#include <algorithm>
#include <map>
#include <set>
#include <time.h>
#include <vector>

namespace velmorin {
namespace {

Timers::Duration bootTime() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Declared ahead because the registry holds pointers to this class, while the class needs the
// registry's full definition.
class SystemTimer;

} // namespace

struct SystemTimers::Registry {
    std::set<SystemTimer*> active;
};

namespace {

class SystemTimer final : public Timer {
public:
    explicit SystemTimer(std::shared_ptr<SystemTimers::Registry> registry) : registry_(std::move(registry)) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        // The sender is a member of this object, so the connection ends with it and the captured
        // pointer doesn't outlive the timer.
        QObject::connect(&timer_, &QTimer::timeout, [this] { fireIfDue(); });
    }
    ~SystemTimer() override { registry_->active.erase(this); }

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        fire_ = std::move(fire);
        // This deadline decides when to fire; the Qt timer only prompts the check. A negative
        // delay counts as zero.
        deadline_ = bootTime() + std::max(delay, std::chrono::milliseconds(0));
        registry_->active.insert(this);
        timer_.start(std::max(delay, std::chrono::milliseconds(0)));
    }

    void stop() override {
        timer_.stop();
        registry_->active.erase(this);
        fire_ = nullptr;
    }

    bool isActive() const override { return registry_->active.contains(const_cast<SystemTimer*>(this)); }

    void fireIfDue() {
        const auto now = bootTime();
        if (now < deadline_) {
            // Sets the Qt timer to what is really left: for a 30 s wait that ran 10 s and slept 15
            // s, a check on waking restarts it with 5 s. Rounding up turns 0.4 ms into 1 ms, where
            // cutting off would give 0 and wake again too early.
            timer_.start(std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now));
            return;
        }
        // The handler may restart or destroy this timer, so nothing of it is touched afterwards.
        auto fire = std::move(fire_);
        // This clears fire_, which is why the handler was moved out first.
        stop();
        if (fire) {
            fire();
        }
    }

private:
    std::shared_ptr<SystemTimers::Registry> registry_;
    QTimer timer_;
    std::function<void()> fire_;
    Timers::Duration deadline_{};
};

} // namespace

SystemTimers::SystemTimers() : registry_(std::make_shared<Registry>()) {}
SystemTimers::~SystemTimers() = default;

std::unique_ptr<Timer> SystemTimers::make() {
    return std::make_unique<SystemTimer>(registry_);
}

Timers::Duration SystemTimers::now() const {
    return bootTime();
}

void SystemTimers::wokeFromSleep() {
    // A copy, because handlers that start or stop timers change the set during the walk.
    const std::vector<SystemTimer*> candidates(registry_->active.begin(), registry_->active.end());
    for (SystemTimer* timer : candidates) {
        // An earlier handler may have stopped or destroyed it.
        if (registry_->active.contains(timer)) {
            timer->fireIfDue();
        }
    }
}

namespace {
class ManualTimer;
}

struct ManualTimers::State {
    struct Wait {
        Duration deadline;
        uint64_t order;
        std::function<void()> fire;
    };
    Duration now{};
    uint64_t nextOrder = 0;
    std::map<ManualTimer*, Wait> waits;
};

namespace {

class ManualTimer final : public Timer {
public:
    explicit ManualTimer(std::shared_ptr<ManualTimers::State> state) : state_(std::move(state)) {}
    ~ManualTimer() override { state_->waits.erase(this); }

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        // A restart overwrites the earlier wait and takes a new order number, so it goes behind
        // waits already set for the same deadline.
        state_->waits[this] = {state_->now + std::max(delay, std::chrono::milliseconds(0)),
                               state_->nextOrder++, std::move(fire)};
    }
    void stop() override { state_->waits.erase(this); }
    bool isActive() const override { return state_->waits.contains(const_cast<ManualTimer*>(this)); }

private:
    std::shared_ptr<ManualTimers::State> state_;
};

} // namespace

ManualTimers::ManualTimers() : state_(std::make_shared<State>()) {}
ManualTimers::~ManualTimers() = default;

std::unique_ptr<Timer> ManualTimers::make() {
    return std::make_unique<ManualTimer>(state_);
}

Timers::Duration ManualTimers::now() const {
    return state_->now;
}

void ManualTimers::advance(Duration by) {
    const Duration target = state_->now + by;
    while (true) {
        // The search starts afresh each round, since the last handler may have added, restarted or
        // removed waits.
        auto due = state_->waits.end();
        for (auto it = state_->waits.begin(); it != state_->waits.end(); ++it) {
            const auto& wait = it->second;
            if (wait.deadline <= target &&
                (due == state_->waits.end() ||
                 std::pair(wait.deadline, wait.order) < std::pair(due->second.deadline, due->second.order))) {
                due = it;
            }
        }
        if (due == state_->waits.end()) {
            break;
        }
        // The clock steps to each deadline before its handler runs, so a restart counts from
        // there. From 0, advancing by 100 ms fires a timer that restarts itself every 30 ms at 30,
        // 60 and 90, and the clock then ends at 100.
        state_->now = due->second.deadline;
        auto fire = std::move(due->second.fire);
        state_->waits.erase(due);
        if (fire) {
            fire();
        }
    }
    state_->now = target;
}

int ManualTimers::pending() const {
    return static_cast<int>(state_->waits.size());
}

} // namespace velmorin
