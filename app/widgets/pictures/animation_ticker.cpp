/*
 * Collects requests to repaint an area at a given time and serves them with one single-shot timer
 * set for the earliest. A tick takes the due requests out, updates their views and sets the timer
 * for the rest; a view that wants another frame has to ask again.
 */
#include "app/widgets/pictures/animation_ticker.hpp"

#include "clientkit/pictures/decoded_picture.hpp"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmorin {

AnimationTicker::AnimationTicker() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AnimationTicker::tick);
}

AnimationTicker& AnimationTicker::shared() {
    // Never deleted, so no destructor runs at exit after the application object that timers depend
    // on has gone.
    static AnimationTicker* const instance = new AnimationTicker();
    return *instance;
}

void AnimationTicker::repaintAt(double seconds, QWidget& view, const QRect& area) {
    const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& entry) {
        return entry.view == &view && entry.area == area;
    });
    if (same != waiting_.end()) {
        same->due = std::min(same->due, seconds);
    } else {
        waiting_.push_back(Waiting{&view, area, seconds});
    }
    // A time no earlier than the one the timer is set for needs no restart: tick schedules what
    // remains.
    if (!timer_.isActive() || seconds < nextDue_) {
        schedule();
    }
}

void AnimationTicker::tick() {
    const double now = animationSeconds();
    // Repainting may ask again at once, so take the due entries out first.
    std::vector<Waiting> due;
    std::erase_if(waiting_, [&](const Waiting& entry) {
        if (entry.view == nullptr) {
            return true;
        }
        if (entry.due <= now) {
            due.push_back(entry);
            return true;
        }
        return false;
    });
    for (const Waiting& entry : due) {
        if (entry.view != nullptr) {
            entry.view->update(entry.area);
        }
    }
    schedule();
}

void AnimationTicker::schedule() {
    if (waiting_.empty()) {
        timer_.stop();
        return;
    }
    nextDue_ = std::numeric_limits<double>::infinity();
    for (const Waiting& entry : waiting_) {
        nextDue_ = std::min(nextDue_, entry.due);
    }
    // Rounded up so that the timer isn't set short of the due time: 12.3 ms waits 13. A time
    // already past waits 0, and one 90 seconds off wakes after 60, finds itself not yet due and
    // waits the other 30.
    const double milliseconds = std::ceil((nextDue_ - animationSeconds()) * 1000.0);
    timer_.start(static_cast<int>(std::clamp(milliseconds, 0.0, 60'000.0)));
}

} // namespace velmorin
