#pragma once
// The growth table the catalogues share with their short form in the tests: each kind of message a
// server can send, from {new names, one name, the member's own other device}, to a member who is
// {ordinary, away, logging IMs, saving chat rooms, with sixteen windows open}. A row sends its warm-up
// (10,000 messages in the benchmarks), then two parts more, and measures what each part left: the live
// heap and the log folder's bytes, per message. A row whose messages reach the chat log warms up past
// the log's own bounds too (the day's strangers, a name's bytes of the day) before it measures. A row
// fails when either keeps growing past its bound in both parts: whatever the other side sends keeps at
// most N of anything, so once the warm-up has filled every bound a flood costs nothing lasting.
#include "bench/catalogue_messages.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"

#include <QDirIterator>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime answers it; GCC installs no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace velmorin::bench {

enum class Senders { newNames, oneName, ownDevice };
enum class Mode { ordinary, away, loggingOn, saveChatRooms, sixteenWindows };

inline constexpr std::array allSenders{Senders::newNames, Senders::oneName, Senders::ownDevice};
inline constexpr std::array allModes{Mode::ordinary, Mode::away, Mode::loggingOn, Mode::saveChatRooms,
                                     Mode::sixteenWindows};

constexpr std::string_view nameOf(Senders senders) {
    switch (senders) {
    case Senders::newNames:
        return "new names";
    case Senders::oneName:
        return "one name";
    case Senders::ownDevice:
        return "own other device";
    }
    return {};
}

constexpr std::string_view nameOf(Mode mode) {
    switch (mode) {
    case Mode::ordinary:
        return "ordinary";
    case Mode::away:
        return "away";
    case Mode::loggingOn:
        return "logging on";
    case Mode::saveChatRooms:
        return "Save chat rooms on";
    case Mode::sixteenWindows:
        return "sixteen windows open";
    }
    return {};
}

constexpr bool logsIMs(Mode mode) {
    return mode == Mode::loggingOn || mode == Mode::saveChatRooms;
}

// The one stranger of the one-name rows.
inline constexpr std::string_view oneSender = "Mallory";

// The fields of a message that name who it is from or about: in the one-name rows always the same
// stranger, in the own-device rows the member.
inline constexpr std::array senderFields{"from",   "name", "screenName", "with", "buddy",
                                         "sender", "to",   "who",        "by"};

inline void nameSenders(OpenPlaces& places, Senders senders, const std::string& member) {
    if (senders == Senders::newNames) {
        return;
    }
    for (const char* field : senderFields) {
        places.byField.try_emplace(field, senders == Senders::oneName ? std::string(oneSender) : member);
    }
}

// Points the chat logs, settings and caches a run writes at a folder of its own.
inline void useHome(const QTemporaryDir& home) {
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    }
}

// What the allocator holds for the program now: exact, whatever the pages resident.
inline int64_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

// The bytes of the files under a folder, each counted in whole 4 KiB blocks as the disk keeps it.
inline int64_t folderBytes(const QString& folder) {
    int64_t bytes = 0;
    for (QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         files.hasNext();) {
        files.next();
        bytes += (files.fileInfo().size() + 4095) / 4096 * 4096;
    }
    return bytes;
}

struct GrowthBounds {
    // What a message past the warm-up may leave, on average: the noise of caches, never a collection.
    double memoryBytesPerMessage = 64;
    double diskBytesPerMessage = 64;
};

struct GrowthRow {
    std::string kind;
    Senders senders = Senders::newNames;
    Mode mode = Mode::ordinary;
    int64_t warm = 0;
    int64_t measured = 0;
    // Per message past the warm-up.
    double memoryBytes = 0;
    double diskBytes = 0;
    // Why the row didn't run: its kind's bound is another change's.
    std::optional<std::string> skipped;
    // What stopped it short, when something did.
    std::optional<std::string> unfinished;

    std::string name() const {
        return kind + " / " + std::string(nameOf(senders)) + " / " + std::string(nameOf(mode));
    }
    bool within(const GrowthBounds& bounds) const {
        return skipped || (!unfinished && memoryBytes <= bounds.memoryBytesPerMessage &&
                           diskBytes <= bounds.diskBytesPerMessage);
    }
};

// How many messages fill the chat log's bounds on what a row's senders may log: the day's strangers,
// each with a folder and a day file of their own, after whom no new one is logged, and one name's bytes
// of the day. A name is a stranger of its own under each account it claims, so even the rows of one
// name may meet the first. A line shorter than a message's bound on disk is within that bound however
// many come, and a longer one reaches the name's bytes within this many.
inline int64_t logFills(const GrowthBounds& bounds = {}) {
    return std::max(static_cast<int64_t>(StrangerKeeping::loggedADay + StrangerKeeping::kept),
                    static_cast<int64_t>(static_cast<double>(StrangerKeeping::bytesANameADay) /
                                         bounds.diskBytesPerMessage) +
                        1);
}

// Measures a row around its sending: `send(n)` sends message n and lets the client take it, `settle()`
// lets what it started finish. A row whose warm-up wrote to the log folder goes on warming up until it
// has filled the log's bounds (logFills). The heap and the folder are measured once the warm-up is in,
// and after each of two parts of `measured` messages more: what keeps growing grows in both, while a
// one-off (a table doubling, a cache filled) shows in one only, so the smaller of the two is the row's
// growth. The folder is the row's alone: it starts empty.
template <class Send, class Settle>
void measureGrowth(GrowthRow& row, const QString& folder, Send&& send, Settle&& settle) {
    for (int64_t n = 0; n < row.warm; ++n) {
        send(n);
    }
    settle();
    if (folderBytes(folder) > 0) {
        for (const int64_t fills = logFills(); row.warm < fills; ++row.warm) {
            send(row.warm);
        }
        settle();
    }
    int64_t heap = liveHeapBytes();
    int64_t disk = folderBytes(folder);
    double memory[2] = {};
    double written[2] = {};
    for (int part = 0; part < 2; ++part) {
        const int64_t from = row.warm + part * row.measured;
        for (int64_t n = from; n < from + row.measured; ++n) {
            send(n);
        }
        settle();
        const int64_t heapNow = liveHeapBytes();
        const int64_t diskNow = folderBytes(folder);
        const double count = static_cast<double>(std::max<int64_t>(row.measured, 1));
        memory[part] = static_cast<double>(heapNow - std::exchange(heap, heapNow)) / count;
        written[part] = static_cast<double>(diskNow - std::exchange(disk, diskNow)) / count;
    }
    row.memoryBytes = std::min(memory[0], memory[1]);
    row.diskBytes = std::min(written[0], written[1]);
}

// The table, a row a line with "pass", "FAIL" or why it was skipped; the rows that failed.
inline std::size_t printGrowth(const std::vector<GrowthRow>& rows, const GrowthBounds& bounds) {
    std::size_t failed = 0;
    std::printf("\n%-64s %8s %8s %12s %12s  %s\n", "kind / senders / member", "warm", "then", "heap B/msg",
                "disk B/msg", "");
    for (const GrowthRow& row : rows) {
        const bool within = row.within(bounds);
        failed += within ? 0 : 1;
        const std::string verdict = row.skipped      ? "skipped: " + *row.skipped
                                    : row.unfinished ? "FAIL: " + *row.unfinished
                                    : within         ? "pass"
                                                     : "FAIL";
        std::printf("%-64s %8lld %8lld %12.1f %12.1f  %s\n", row.name().c_str(),
                    static_cast<long long>(row.warm), static_cast<long long>(row.measured), row.memoryBytes,
                    row.diskBytes, verdict.c_str());
    }
    std::printf("%zu of %zu rows within %.0f B of heap and %.0f B of disk a message\n", rows.size() - failed,
                rows.size(), bounds.memoryBytesPerMessage, bounds.diskBytesPerMessage);
    return failed;
}

} // namespace velmorin::bench
