/*
 * Checks one-shot timers in two forms: manual ones, whose clock moves only when the test advances
 * it, and system ones that run on the Qt event loop. In both, a timer is made by its owner,
 * started with a wait and a handler, and no longer active once it has fired.
 */
#include "clientkit/platform/timers.hpp"

#include "clientkit/tests/qt_application.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

TEST(ManualTimers, FireInDeadlineOrderAndOnlyWhenDue) {
    ManualTimers timers;
    std::string fired;
    auto late = timers.make();
    auto early = timers.make();
    auto tie = timers.make();
    late->start(300ms, [&] { fired += "late "; });
    early->start(100ms, [&] { fired += "early "; });
    tie->start(300ms, [&] { fired += "tie "; });
    timers.advance(99ms);
    EXPECT_EQ(fired, "");
    timers.advance(1ms);
    EXPECT_EQ(fired, "early ");
    // A restart drops the earlier wait; a stopped timer never fires.
    early->start(150ms, [&] { fired += "again "; });
    // The restarted timer is now due at 100 + 150 = 250 ms, ahead of the late one at 300 ms. With
    // this one stopped, a single advance fires both in that order.
    tie->stop();
    EXPECT_FALSE(tie->isActive());
    timers.advance(1s);
    EXPECT_EQ(fired, "early again late ");
    EXPECT_EQ(timers.now(), 1100ms);
    EXPECT_EQ(timers.pending(), 0);
}

TEST(ManualTimers, AHandlerMayRestartOrDestroyItsTimer) {
    ManualTimers timers;
    int ticks = 0;
    auto repeating = timers.make();
    // A named function, so that the handler can pass itself to the next start. The restarts fall
    // due at 20 and 30 ms, within the same advance.
    std::function<void()> tick = [&] {
        if (++ticks < 3) {
            repeating->start(10ms, tick);
        }
    };
    repeating->start(10ms, tick);
    timers.advance(100ms);
    EXPECT_EQ(ticks, 3);

    auto once = timers.make();
    // The handler destroys the timer that is calling it, so firing must not touch the timer
    // afterwards.
    once->start(5ms, [&] { once.reset(); });
    timers.advance(5ms);
    EXPECT_EQ(once, nullptr);
}

TEST(SystemTimers, FireOnTheEventLoopAndNotTwice) {
    SystemTimers timers;
    int fired = 0;
    auto timer = timers.make();
    const auto start = timers.now();
    timer->start(20ms, [&] { ++fired; });
    EXPECT_TRUE(timer->isActive());
    // Nothing is overdue yet, so waking changes nothing.
    timers.wokeFromSleep();
    EXPECT_EQ(fired, 0);
    // Runs the event loop while waiting, for at most 2000 ms; the timer can't fire without it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 2000));
    EXPECT_GE(timers.now() - start, 20ms);
    EXPECT_FALSE(timer->isActive());
    // Longer than two of the timer's waits, so a repeat would show up in the count.
    QTest::qWait(50);
    EXPECT_EQ(fired, 1);
}

} // namespace
} // namespace velmorin
