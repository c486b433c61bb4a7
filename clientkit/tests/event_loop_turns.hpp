#pragma once
// Counts the turns of the event loop, and runs a step at each, between whatever else the turn does:
// a queued call that queues itself again runs once a turn, since what is queued while queued calls run
// waits for the next turn. Counting turns rather than time keeps a test sound on a busy machine. The
// calls stop once the step says so, so that an idle loop is idle again.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace velmorin::testing {

class EventLoopTurns {
public:
    // `step` runs at each turn and says whether to go on.
    explicit EventLoopTurns(std::function<bool()> step) : step_(std::move(step)) { queue(); }
    ~EventLoopTurns() { *alive_ = false; }
    EventLoopTurns(const EventLoopTurns&) = delete;
    EventLoopTurns& operator=(const EventLoopTurns&) = delete;

    // The turns so far.
    int64_t count() const { return count_; }

private:
    void queue() {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive = alive_] {
                if (!*alive) {
                    return;
                }
                ++count_;
                if (step_()) {
                    queue();
                }
            },
            Qt::QueuedConnection);
    }

    std::function<bool()> step_;
    int64_t count_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Turns the event loop until `condition` holds, true once it does: unlike eventually(), without a pause
// between turns, so that a backlog handled a slice a turn goes at its own pace.
inline bool turnUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const QDeadlineTimer deadline(limit);
    // Wakes a loop that waits for events, so that the deadline is seen.
    QTimer wake;
    wake.start(50);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace velmorin::testing
