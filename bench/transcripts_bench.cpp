// The chat logs at the size a busy member reaches: one conversation's day of 100,000 lines, written plain
// and sealed. A member notices an IM window that takes more than about 150 ms to open with its recent
// lines, or a browser day that takes longer to show; a sealed append must cost about what a plain one
// does, not a reading of the whole tail. Measured: the writing, `recent`, the browser's read of the day,
// one more line on the full day, a page of 50 history lines caught up against it, a catch-up of 100 new
// lines by a writer that hasn't read the day yet, a burst of lines from 2,000 and 20,000 new senders
// (each a new folder and file), and the browser's pages and the recent lines of a day of 100 MB.
#include "bench/peak_memory.hpp"
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace velmorin;

constexpr int dayLines = 100'000;
const Transcripts::IM withBob{.me = "Ada", .buddy = "Bob"};

Date noon() {
    return dateFromMilliseconds(QDateTime(QDate(2026, 3, 7), QTime(12, 0)).toMSecsSinceEpoch());
}

ChatLine lineAt(int i) {
    // Spread over the day, one line every 0.8 seconds or so, each text its own.
    const Date at = noon() - std::chrono::hours(11) + std::chrono::milliseconds(i * 800);
    return ChatLine::make({.from = i % 2 == 0 ? "Bob" : "Ada",
                           .text = "line " + std::to_string(i) + " of a long and busy day",
                           .kind = ChatLine::Kind::message,
                           .time = at});
}

// One folder per format, filled once.
struct Day {
    explicit Day(bool sealed) {
        defaults->set(Transcripts::Keys::folder, scratch.path().toStdString());
        defaults->set(Transcripts::Keys::ims, true);
        defaults->set(Transcripts::Keys::format, sealed ? "encrypted" : "plain");
    }
    void fill() {
        for (int i = 0; i < dayLines; ++i) {
            logs->record(lineAt(i), withBob);
        }
        logs->flush();
    }
    std::string file() const {
        const std::string plain = Transcripts::fileURL(withBob, noon(), scratch.path().toStdString());
        return defaults->string(Transcripts::Keys::format) == "encrypted"
                   ? plain.substr(0, plain.size() - 3) + "vlog"
                   : plain;
    }

    QTemporaryDir scratch;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::unique_ptr<FileTranscripts> logs = std::make_unique<FileTranscripts>(*defaults);
};

Day& day(bool sealed) {
    static const bool keyring = (Keychain::setBackend(makeMemoryKeychain()), true);
    (void)keyring;
    static std::unique_ptr<Day> days[2];
    auto& kept = days[sealed ? 1 : 0];
    if (!kept) {
        kept = std::make_unique<Day>(sealed);
        kept->fill();
    }
    return *kept;
}

void writeDay(benchmark::State& state) {
    const bool sealed = state.range(0) != 0;
    for (auto _ : state) {
        Day fresh(sealed);
        fresh.fill();
    }
    state.SetItemsProcessed(state.iterations() * dayLines);
}
BENCHMARK(writeDay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void recentLines(benchmark::State& state) {
    Day& full = day(state.range(0) != 0);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(noon()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(full.logs->recent({.me = "Ada", .buddy = "Bob"}, 20, 2, now));
    }
}
BENCHMARK(recentLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void browserDay(benchmark::State& state) {
    Day& full = day(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ChatLogReader::dayPage(full.file(), 0));
    }
}
BENCHMARK(browserDay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void oneMoreLine(benchmark::State& state) {
    Day& full = day(state.range(0) != 0);
    int i = dayLines;
    for (auto _ : state) {
        full.logs->record(lineAt(i++), withBob);
        full.logs->flush();
    }
}
BENCHMARK(oneMoreLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void catchUpPage(benchmark::State& state) {
    Day& full = day(state.range(0) != 0);
    int first = 0;
    for (auto _ : state) {
        for (int i = first; i < first + 50; ++i) {
            full.logs->recordUnlessLogged(lineAt(i), withBob);
        }
        full.logs->flush();
        first = (first + 50) % dayLines;
    }
}
BENCHMARK(catchUpPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A catch-up of 100 lines the day doesn't hold yet, over the full day (about 5 MB plain), by a writer that
// has read nothing of it before: the day is read once, then only what each line added.
void catchUpNewLines(benchmark::State& state) {
    Day& full = day(state.range(0) != 0);
    int first = dayLines;
    for (auto _ : state) {
        FileTranscripts fresh(*full.defaults);
        for (int i = first; i < first + 100; ++i) {
            fresh.recordUnlessLogged(lineAt(i), withBob);
        }
        fresh.flush();
        first += 100;
    }
    state.counters["dayBytes"] = static_cast<double>(std::filesystem::file_size(full.file()));
}
BENCHMARK(catchUpNewLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A burst of lines from as many new senders: each line starts a conversation, so its folder and day file
// are made. What a line costs the writer, which must keep up with the lines the session shows.
void newSenders(benchmark::State& state) {
    const bool sealed = state.range(1) != 0;
    const int senders = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Day>(sealed);
        state.ResumeTiming();
        for (int i = 0; i < senders; ++i) {
            fresh->logs->record(
                ChatLine::make(
                    {.from = "s" + std::to_string(i), .text = "line " + std::to_string(i), .time = noon()}),
                Transcripts::IM{.me = "Ada", .buddy = "s" + std::to_string(i)});
        }
        fresh->logs->flush();
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * senders);
}
BENCHMARK(newSenders)
    ->Args({2'000, 0})
    ->Args({20'000, 0})
    ->Args({2'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The browser over a day of 100 MB: the first page and the last, and the most memory the process held.
struct HugeDay {
    HugeDay() {
        std::ofstream out(file(), std::ios::binary);
        out << "Velmorin: Ada and Bob, Saturday, March 7, 2026\n";
        for (int i = 0; out.tellp() < 100'000'000; ++i) {
            out << "[09:00:00] Bob: line " << i << " of a day far longer than anyone would read\n";
        }
    }
    std::string file() const { return scratch.path().toStdString() + "/2026-03-07.txt"; }
    QTemporaryDir scratch;
};

void browserHugeDay(benchmark::State& state) {
    static const HugeDay huge;
    const std::size_t wanted = state.range(0) == 0 ? 0 : std::numeric_limits<std::size_t>::max();
    ChatLogReader::DayPage page;
    for (auto _ : state) {
        page = ChatLogReader::dayPage(huge.file(), wanted);
        benchmark::DoNotOptimize(page);
    }
    state.counters["pages"] = static_cast<double>(page.pages);
    state.counters["pageLines"] = static_cast<double>(page.lines.size());
    state.counters["maxRssMB"] = bench::peakMegabytes();
}
BENCHMARK(browserHugeDay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The recent lines of a conversation whose day is 100 MB (a flood of 20 lines a second from midnight on):
// read from the day's end, they cost what the last lines cost.
struct HugeConversation {
    HugeConversation() {
        std::filesystem::create_directories(scratch.path().toStdString() + "/Ada/Bob");
        std::ofstream out(scratch.path().toStdString() + "/Ada/Bob/2026-03-07.txt", std::ios::binary);
        out << "Velmorin: Ada and Bob, Saturday, March 7, 2026\n";
        char stamp[32];
        for (int i = 0; out.tellp() < 100'000'000; ++i) {
            const int second = i / 20;
            std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d]", second / 3600, second / 60 % 60,
                          second % 60);
            out << stamp << " Bob: line " << i << " of a day far longer than anyone would read\n";
        }
    }
    QTemporaryDir scratch;
};

void recentHugeDay(benchmark::State& state) {
    static const HugeConversation huge;
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto recent =
            ChatLogReader::recent(huge.scratch.path().toStdString(), "Ada", "Bob", 20, 2, noon());
        lines = recent.size();
        benchmark::DoNotOptimize(recent);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["maxRssMB"] = bench::peakMegabytes();
}
BENCHMARK(recentHugeDay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
