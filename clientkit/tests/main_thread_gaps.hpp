#pragma once
// Watches how long the main thread goes without answering: a timer ticks every few milliseconds while
// the watch lives, and the longest gap between two ticks is what a member would feel as a stall.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace velmorin::testing {

class MainThreadGaps {
public:
    MainThreadGaps() {
        sinceTick_.start();
        QObject::connect(&ticks_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
        ticks_.start(5);
    }
    void stop() { ticks_.stop(); }
    // The longest gap so far, in milliseconds.
    qint64 longest() const { return longest_; }

private:
    qint64 longest_ = 0;
    QElapsedTimer sinceTick_;
    QTimer ticks_;
};

} // namespace velmorin::testing
