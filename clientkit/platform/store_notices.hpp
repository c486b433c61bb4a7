#pragma once
// What the member is told about the files the app keeps, once, in the window: changes that can't be saved
// and why, chat-log lines that wait to be written, and a settings file that was set aside at start. The
// one writer and the chat-log writer report here from any thread; the main window shows what is current.
// A notice the member closed comes back only for another cause, or after the trouble ended and began again.
#include "clientkit/platform/file_replacement.hpp"

#include <QObject>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class StoreNotices : public QObject {
    Q_OBJECT

public:
    static StoreNotices& shared();

    enum class Kind { saving, logging, setAside };

    // Changes can't be saved: the latest failure of a file whose last write failed.
    struct Saving {
        WriteProblem problem = WriteProblem::other;
        // The system's words for the failure, for a problem without words of its own.
        std::string reason;
        bool operator==(const Saving&) const = default;
    };
    std::optional<Saving> saving() const;
    // A store's file was written (no failure) or not.
    void wrote(const std::string& file, const std::optional<WriteFailure>& failure);

    // Chat-log lines wait in their journal for room in their day files; `journalToo` when the journal
    // couldn't take them either, so that lines shown now may never reach the logs. `lost`: lines that
    // waited in memory alone past its bound and were let go. Once the logs catch up after losing lines,
    // the notice stays (`behind` false) to say how many, until it is closed or the logs fall behind again.
    struct Logging {
        WriteProblem problem = WriteProblem::other;
        std::string reason;
        bool journalToo = false;
        uint64_t lost = 0;
        bool behind = true;
        bool operator==(const Logging&) const = default;
    };
    std::optional<Logging> logging() const;
    void logsBehind(const WriteFailure& failure, bool journalToo, uint64_t lost = 0);
    void logsCaughtUp(uint64_t lost = 0);

    // A file found damaged or unreadable at start and moved aside, and where it went (nothing when it
    // couldn't be moved, and this run's changes aren't saved).
    struct SetAside {
        std::string file;
        std::optional<std::string> keptAs;
        bool operator==(const SetAside&) const = default;
    };
    std::vector<SetAside> setAside() const;
    void setAsideAtStart(SetAside file);

    void dismiss(Kind kind);

signals:
    // From the thread that reported; queued to the windows.
    void changed();

private:
    StoreNotices();

    mutable std::mutex mutex_;
    std::map<std::string, WriteFailure> failing_;
    std::optional<Saving> latest_;
    std::optional<Saving> savingClosed_;
    std::optional<Logging> logging_;
    std::optional<Logging> loggingClosed_;
    std::vector<SetAside> setAside_;
    bool setAsideClosed_ = false;
};

} // namespace velmorin
