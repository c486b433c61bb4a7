#include "clientkit/platform/timers.hpp"

#include <QTimer>

#include <algorithm>
#include <map>
#include <set>
#include <time.h>

namespace velmorin {
namespace {

Timers::Duration bootTime() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

class SystemTimer;
class ManualTimer;

} // namespace

// Live system timers, so that a wake can fire the overdue ones.
struct SystemTimers::Registry {
    std::set<SystemTimer*> timers;
};

namespace {

class SystemTimer final : public Timer {
public:
    explicit SystemTimer(std::shared_ptr<SystemTimers::Registry> registry) : registry_(std::move(registry)) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fireIfDue(); });
        registry_->timers.insert(this);
    }
    ~SystemTimer() override { registry_->timers.erase(this); }

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        deadline_ = bootTime() + std::max(delay, std::chrono::milliseconds(0));
        fire_ = std::move(fire);
        active_ = true;
        arm();
    }
    void stop() override {
        active_ = false;
        timer_.stop();
        fire_ = nullptr;
    }
    bool isActive() const override { return active_; }

    // The event loop's timers stop while the system is suspended; the deadline does not.
    void fireIfDue() {
        if (!active_) {
            return;
        }
        if (bootTime() < deadline_) {
            arm();
            return;
        }
        active_ = false;
        timer_.stop();
        // The action may restart or destroy this timer.
        auto fire = std::move(fire_);
        fire_ = nullptr;
        fire();
    }

private:
    void arm() {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - bootTime());
        timer_.start(static_cast<int>(std::max<int64_t>(0, remaining.count())));
    }

    std::shared_ptr<SystemTimers::Registry> registry_;
    QTimer timer_;
    Timers::Duration deadline_{};
    std::function<void()> fire_;
    bool active_ = false;
};

} // namespace

SystemTimers::SystemTimers() : registry_(std::make_shared<Registry>()) {}
SystemTimers::~SystemTimers() = default;

std::unique_ptr<Timer> SystemTimers::make() { return std::make_unique<SystemTimer>(registry_); }
Timers::Duration SystemTimers::now() const { return bootTime(); }

void SystemTimers::wokeFromSleep() {
    // A fired timer may destroy others, so re-check membership before each.
    const std::set<SystemTimer*> timers(registry_->timers.begin(), registry_->timers.end());
    for (SystemTimer* timer : timers) {
        if (registry_->timers.contains(timer)) {
            timer->fireIfDue();
        }
    }
}

struct ManualTimers::State {
    Duration now{};
    uint64_t nextOrder = 0;
    std::set<ManualTimer*> timers;
};

namespace {

class ManualTimer final : public Timer {
public:
    explicit ManualTimer(std::shared_ptr<ManualTimers::State> state) : state_(std::move(state)) {
        state_->timers.insert(this);
    }
    ~ManualTimer() override { state_->timers.erase(this); }

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        deadline = state_->now + std::max(delay, std::chrono::milliseconds(0));
        order = state_->nextOrder++;
        fire_ = std::move(fire);
        active = true;
    }
    void stop() override {
        active = false;
        fire_ = nullptr;
    }
    bool isActive() const override { return active; }

    void fire() {
        active = false;
        auto fire = std::move(fire_);
        fire_ = nullptr;
        fire();
    }

    Timers::Duration deadline{};
    uint64_t order = 0;
    bool active = false;

private:
    std::shared_ptr<ManualTimers::State> state_;
    std::function<void()> fire_;
};

} // namespace

ManualTimers::ManualTimers() : state_(std::make_shared<State>()) {}
ManualTimers::~ManualTimers() = default;

std::unique_ptr<Timer> ManualTimers::make() { return std::make_unique<ManualTimer>(state_); }
Timers::Duration ManualTimers::now() const { return state_->now; }

void ManualTimers::advance(Duration by) {
    const Duration end = state_->now + by;
    for (;;) {
        ManualTimer* next = nullptr;
        for (ManualTimer* timer : state_->timers) {
            if (timer->active && timer->deadline <= end &&
                (next == nullptr || std::pair(timer->deadline, timer->order) < std::pair(next->deadline, next->order))) {
                next = timer;
            }
        }
        if (next == nullptr) {
            break;
        }
        state_->now = std::max(state_->now, next->deadline);
        next->fire();
    }
    state_->now = end;
}

int ManualTimers::pending() const {
    return static_cast<int>(std::count_if(state_->timers.begin(), state_->timers.end(),
                                          [](const ManualTimer* timer) { return timer->active; }));
}

} // namespace velmorin
