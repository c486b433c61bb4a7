#pragma once
// The diagnostic log: a plain-text file in the member's Logs folder, one line per channel call, with one
// previous generation kept once it passes a million bytes, and an export with a header that describes
// the installation. All file work runs on the log's own serial queue, which writes the lines waiting in
// one go. A flood of lines (a server whose every message is refused with a line, say) must not pile up
// in memory behind the disk: past `maximumWaiting` bytes waiting, lines are dropped and counted, and
// the log says how many once it has caught up.
#include "clientkit/platform/serial_queue.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

class DiagnosticLog {
public:
    static constexpr std::uintmax_t maximumSize = 1'000'000;
    static constexpr std::size_t maximumWaiting = 32 * 1024;

    // $XDG_STATE_HOME/Velmorin/Logs (by default ~/.local/state/Velmorin/Logs).
    static DiagnosticLog& shared();
    static std::filesystem::path standardDirectory();

    // Touches no file and does not create the folder.
    explicit DiagnosticLog(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path file() const { return directory_ / "Velmorin.log"; }
    std::filesystem::path previousFile() const { return directory_ / "Velmorin.1.log"; }

    // Formats the line now and queues the write; never waits for the disk and never fails.
    void append(std::string_view level, std::string_view category, std::string_view message);
    // From now on lines are dropped, not written: screenshot mode leaves the member's Logs folder alone.
    void discardLines() { discarding_ = true; }
    // Waits until every write queued before the call has finished.
    void flush();
    // Writes the header and both generations to `destination`; throws std::filesystem::filesystem_error
    // when that write fails. `server` is "host:port" while signed on.
    void exportTo(const std::filesystem::path& destination, const std::optional<std::string>& server);

    // The time stamp form of every line: 2026-12-16T03:45:12.123Z.
    static std::string timestamp(std::chrono::system_clock::time_point time);
    // Control characters become visible escapes, so no text from outside can forge a log line.
    static std::string escaped(std::string_view message);

private:
    void write(const std::string& lines);
    void writeWaiting();
    void rotateIfNeeded();

    std::filesystem::path directory_;
    std::atomic<bool> discarding_ = false;
    std::mutex waitingMutex_;
    // The lines the writer has yet to take, how many were dropped since it last did, and whether a
    // write of them is queued.
    std::string waiting_;
    uint64_t dropped_ = 0;
    bool writeQueued_ = false;
    SerialQueue queue_{"velmorin.diagnostic-log"};
};

} // namespace velmorin
