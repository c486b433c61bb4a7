#pragma once
// The member's applications from the process table: every process of this user whose program a
// desktop entry lists, or that lies in a game store's library, polled every few seconds. A process
// that appears counts as brought to the front; one that disappears as ended.
#include "clientkit/nowplaying/desktop_entries.hpp"
#include "clientkit/nowplaying/running_apps.hpp"
#include "clientkit/platform/timers.hpp"

#include <QString>

#include <chrono>
#include <map>
#include <memory>

namespace velmorin {

class ProcessApps final : public RunningApps {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollInterval{5000};

    explicit ProcessApps(Timers& timers, DesktopEntries entries = DesktopEntries(),
                         QString processFolder = QStringLiteral("/proc"), QObject* parent = nullptr);
    ~ProcessApps() override;

    std::vector<RunningApp> running() const override;
    bool isTerminated(const RunningApp& app) const override;
    std::optional<std::string> ownExecutable() const override;

    // Reads the process table now and reports what changed since the last read.
    void poll();

private:
    struct Seen {
        RunningApp app;
        // Tells a reused process number from the process that had it before.
        uint64_t started = 0;
    };
    std::map<int64_t, Seen> scan();

    DesktopEntries entries_;
    QString processFolder_;
    std::unique_ptr<Timer> timer_;
    std::map<int64_t, Seen> seen_;
};

} // namespace velmorin
