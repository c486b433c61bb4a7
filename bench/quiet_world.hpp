#pragma once
// Waiting until a world is quiet: everything the messages set going (the keyring's worker, the chat
// logs' writer, the events that sockets, due timers and deletions post, and what each of those posts
// in turn) has run, so that a measure of the heap counts what stays, not what is still on its way.
#include "clientkit/keychain/keychain_queue.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>

namespace velmorin::bench {

// Counts the events the main thread delivers, to any object.
class DeliveredEvents : public QObject {
public:
    DeliveredEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveredEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    DeliveredEvents(const DeliveredEvents&) = delete;
    DeliveredEvents& operator=(const DeliveredEvents&) = delete;

    int64_t count() const { return count_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* /*event*/) override {
        ++count_;
        return false;
    }

private:
    int64_t count_ = 0;
};

// Drains the keyring's worker and `drain` (a world's own writers), then runs what the event loop has
// ready, until a round of that delivers no event at all; false when no such round came before the
// deadline. Timers not yet due are a window's later work and aren't waited for.
inline bool settleUntilQuiet(const std::function<void()>& drain, qint64 milliseconds = 10'000) {
    DeliveredEvents delivered;
    QElapsedTimer clock;
    clock.start();
    do {
        const int64_t before = delivered.count();
        KeychainQueue::sync([] {});
        drain();
        // deleteLater() waits for a running loop's turn, which a benchmark's world never takes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (delivered.count() == before) {
            return true;
        }
    } while (clock.elapsed() < milliseconds);
    return false;
}

} // namespace velmorin::bench
