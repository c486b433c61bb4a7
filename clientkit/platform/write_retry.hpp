#pragma once
// A file whose write failed is tried again now and then, and once more as the program ends: room may come
// back with no further change to save, and what was changed meanwhile must still reach the file, and the
// notice that changes can't be saved must end. The one way the settings and the encryption store's records
// are tried again; each says how to write its file, and reports each failure here.
#include <QTimer>

#include <functional>

namespace velmorin {

class WriteRetry {
public:
    static constexpr int intervalMs = 5'000;

    // `again` writes the file once more and reports how that went (failed() or stop()). It runs on the
    // thread the retry was made on, which has an event loop.
    explicit WriteRetry(std::function<void()> again);
    WriteRetry(const WriteRetry&) = delete;
    WriteRetry& operator=(const WriteRetry&) = delete;

    // The write failed: tried again in a while, and at quit, until it succeeds.
    void failed();
    // Written, or no longer to be written.
    void stop();
    bool waiting() const { return timer_.isActive(); }

private:
    std::function<void()> again_;
    QTimer timer_;
    bool followsQuit_ = false;
};

} // namespace velmorin
