#pragma once
// One-shot timers on a continuous clock, one that keeps counting while the computer sleeps, so a
// deadline of "30 s from now" holds across a suspend. The session and the platform layers take a
// `Timers` so that tests can run minutes of waiting in no time with `ManualTimers`.
#include <chrono>
#include <functional>
#include <memory>

namespace velmorin {

class Timer {
public:
    virtual ~Timer() = default;
    // (Re)starts the timer: `fire` runs once, on the main thread, after `delay`. A restart drops the
    // previous wait.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class Timers {
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Timers() = default;
    virtual std::unique_ptr<Timer> make() = 0;
    // Time on the continuous clock, from an arbitrary start.
    virtual Duration now() const = 0;
};

// Qt timers measured on the boot-time clock. A wait that a suspend stretched fires when the timer
// next runs or at `wokeFromSleep()`, whichever comes first.
class SystemTimers final : public Timers {
public:
    SystemTimers();
    ~SystemTimers() override;

    std::unique_ptr<Timer> make() override;
    Duration now() const override;
    // Fires every timer whose deadline passed while the computer slept.
    void wokeFromSleep();

    struct Registry;

private:
    std::shared_ptr<Registry> registry_;
};

// Timers that only move when a test advances them; due timers fire in deadline order (ties in
// start order), and a timer started while firing can fire within the same advance.
class ManualTimers final : public Timers {
public:
    ManualTimers();
    ~ManualTimers() override;

    std::unique_ptr<Timer> make() override;
    Duration now() const override;
    void advance(Duration by);
    // How many timers are waiting.
    int pending() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace velmorin
