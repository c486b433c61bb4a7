/*
 * Turns each call into an escaped, time-stamped line, gathers lines in memory and appends them to
 * a file from a serial queue. append() adds to the waiting text and queues one writeWaiting() for
 * however many lines collect before it runs; that call takes the text in one swap and hands it to
 * write(), which rotates the file first when it has grown too large. The waiting text, the drop
 * count and the queued flag are shared between callers and the queue, and are touched only under
 * waitingMutex_. exportTo() flushes first, then reads the files on the caller's thread.
 */
#include "clientkit/logging/diagnostic_log.hpp"

#include "clientkit/platform/file_replacement.hpp"

#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QString>
#include <QSysInfo>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace velmorin {

namespace fs = std::filesystem;

DiagnosticLog& DiagnosticLog::shared() {
    static DiagnosticLog instance(standardDirectory());
    return instance;
}

fs::path DiagnosticLog::standardDirectory() {
    // An empty or relative value is passed over, since the XDG rules accept only absolute paths
    // here.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        return fs::path(state) / "Velmorin" / "Logs";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "/tmp") / ".local" / "state" / "Velmorin" / "Logs";
}

DiagnosticLog::DiagnosticLog(fs::path directory) : directory_(std::move(directory)) {}

std::string DiagnosticLog::timestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count();
    // Rounding down keeps the time of day from going negative, even before 1970. For 90,061,007 ms
    // the day is 1970-01-02 and 3,661,007 ms remain, which gives 01:01:01.007.
    const auto day = floor<days>(sys_time<milliseconds>(milliseconds(millis)));
    const year_month_day date(day);
    const auto inDay = milliseconds(millis) - day.time_since_epoch();
    const hh_mm_ss clock(inDay);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

namespace {

// The backslash is left out so that it reaches appendEscaped(). Bytes from 0x80 up fail whether
// char is signed or not.
bool plainByte(char c) {
    return c >= 0x20 && c < 0x7F && c != '\\';
}

// Written as escapes: controls, the line and paragraph separators, and the direction marks, embeddings,
// overrides and isolates, which a viewer would obey and so turn the words after them around.
bool unreadable(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029 || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendEscaped(std::string& out, char32_t c) {
    switch (c) {
    case U'\n':
        out += "\\n";
        break;
    case U'\r':
        out += "\\r";
        break;
    case U'\t':
        out += "\\t";
        break;
    case U'\\':
        out += "\\\\";
        break;
    default:
        if (unreadable(c)) {
            out += fmt::format("\\u{{{:X}}}", static_cast<uint32_t>(c));
        } else {
            out += unicode::fromScalar(c);
        }
    }
}

} // namespace

std::string DiagnosticLog::escaped(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    // Printable ASCII, most of every line, is copied in runs; only the rest is read a character at a
    // time. An ASCII byte never stands inside a longer UTF-8 sequence, so the runs between are whole.
    std::size_t at = 0;
    while (at < message.size()) {
        std::size_t end = at;
        while (end < message.size() && plainByte(message[end])) {
            ++end;
        }
        out.append(message.substr(at, end - at));
        std::size_t stop = end;
        while (stop < message.size() && !plainByte(message[stop]) &&
               static_cast<unsigned char>(message[stop]) >= 0x80) {
            ++stop;
        }
        // A control byte, DEL or backslash is taken alone; without this step the loop would never
        // get past it. For "a", a line break and "b", the passes copy "a", escape the break, then
        // copy "b".
        if (stop == end && end < message.size()) {
            ++stop;
        }
        for (char32_t c : unicode::scalars(message.substr(end, stop - end))) {
            appendEscaped(out, c);
        }
        at = stop;
    }
    return out;
}

void DiagnosticLog::append(std::string_view level, std::string_view category, std::string_view message) {
    if (discarding_) {
        return;
    }
    // Formatted before the lock is taken, so callers hold one another up only for the short append
    // below.
    const std::string line = fmt::format("{} [{}] [{}] {}\n", timestamp(std::chrono::system_clock::now()),
                                         level, category, escaped(message));
    std::lock_guard lock(waitingMutex_);
    // One long line still goes when nothing else waits.
    if (!waiting_.empty() && waiting_.size() + line.size() > maximumWaiting) {
        // With 32,700 bytes waiting, a 100-byte line would make 32,800, over the limit of 32,768,
        // so it is only counted.
        ++dropped_;
        return;
    }
    waiting_ += line;
    // Only the first line since the last take queues a write; later ones go along with it.
    if (!std::exchange(writeQueued_, true)) {
        queue_.async([this] { writeWaiting(); });
    }
}

void DiagnosticLog::writeWaiting() {
    std::string lines;
    uint64_t dropped = 0;
    {
        std::lock_guard lock(waitingMutex_);
        lines.swap(waiting_);
        dropped = std::exchange(dropped_, 0);
        // Cleared under the same lock as the swap: a line that arrives during the disk write then
        // queues a write of its own instead of waiting unnoticed.
        writeQueued_ = false;
    }
    if (dropped > 0) {
        lines +=
            fmt::format("{} [info] [log] {} lines dropped: they came faster than they could be written\n",
                        timestamp(std::chrono::system_clock::now()), dropped);
    }
    write(lines);
}

// The queue runs in order, so the empty task finishes only after the writes queued before it.
void DiagnosticLog::flush() {
    queue_.sync([] {});
}

// A missing file gives an error and needs no rotation. The size is checked before a write, so one
// batch can carry the file past the limit until the next write moves it.
void DiagnosticLog::rotateIfNeeded() {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file(), error);
    if (error || size <= maximumSize) {
        return;
    }
    // The older generation goes first, to free its name for the move.
    fs::remove(previousFile(), error);
    FileReplacement::moveToFreeName(file(), previousFile());
}

void DiagnosticLog::write(const std::string& lines) {
    std::error_code error;
    fs::create_directories(directory_, error);
    // Must come before the file is opened, or the lines would follow the old file to its new name.
    rotateIfNeeded();
    std::ofstream out(file(), std::ios::binary | std::ios::app);
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
}

void DiagnosticLog::exportTo(const fs::path& destination, const std::optional<std::string>& server) {
    flush();
    std::string text = "Velmorin diagnostic log\n";
    text +=
        fmt::format("App: Velmorin {} (protocol v{})\n", VelmorinVersion::display(), velmorinProtocolVersion);
    text += "Linux: " + QSysInfo::prettyProductName().toStdString() + "\n";
    text += "Server: " + server.value_or("not signed on") + "\n";
    text += "Exported: " + timestamp(std::chrono::system_clock::now()) + "\n";
    text += "Contains connection events and errors only: no passwords, no message contents.\n";
    // Previous file first, so the export reads from oldest to newest. A file that can't be opened
    // or isn't valid UTF-8 is left out whole.
    for (const fs::path& part : {previousFile(), file()}) {
        std::ifstream in(part, std::ios::binary);
        if (!in) {
            continue;
        }
        std::stringstream contents;
        contents << in.rdbuf();
        const std::string body = contents.str();
        if (!unicode::isValidUtf8(body)) {
            continue;
        }
        text += "\n==> " + part.filename().string() + " <==\n" + body;
    }
    // The export's sheet says why it failed.
    if (const auto failure = FileReplacement::replace(destination, text, FileReplacement::Told::callerOnly)) {
        throw fs::filesystem_error("The diagnostic log could not be written", destination,
                                   std::error_code(failure->code, std::generic_category()));
    }
}

} // namespace velmorin
