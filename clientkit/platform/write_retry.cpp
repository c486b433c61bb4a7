#include "clientkit/platform/write_retry.hpp"

#include <QCoreApplication>

namespace velmorin {

WriteRetry::WriteRetry(std::function<void()> again) : again_(std::move(again)) {
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { again_(); });
}

void WriteRetry::failed() {
    if (!timer_.isActive()) {
        timer_.start();
    }
    // Followed from the first failure: a retry made before the application exists still hears its end.
    if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && !followsQuit_) {
        followsQuit_ = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, &timer_, [this] {
            if (timer_.isActive()) {
                again_();
            }
        });
    }
}

void WriteRetry::stop() {
    timer_.stop();
}

} // namespace velmorin
