// Every kind of message a hostile outside server can send, OSCAR's and TOC's, each sent N times
// (100,000 unless `--count=N` or VELMORIN_BENCH_COUNT says otherwise) with a new name in each where the
// kind carries one, over a real socket from the loopback servers to an outside account signed on with
// the session's windows behind it: its IM windows open through the one bound, the rest wait. For each
// kind one row: the peak memory while it ran, the growth over what was resident before, per message, and
// the growth over its second half per message: a kind is bounded when that second half costs nothing
// lasting (under 50 bytes a message). With `--logs` the chat log keeps IMs, in the run's own folder, and
// the row also gives the log's size on disk. A kind that runs past its budget (60 s, or
// VELMORIN_BENCH_BUDGET seconds) stops there and says how far it got. Google Benchmark's own
// `--benchmark_filter=REGEX` picks kinds; a kind run after others may reuse memory they freed, so its
// growth is its own when it runs alone (`--benchmark_filter='^oscar IM new name/'`).
// With `--growth` it runs the growth table instead (catalogue_growth.hpp): every kind × {new names, one
// name, the member's own other device} × {ordinary, away, logging on, Save chat rooms on, sixteen windows
// open}, N messages to warm up (10,000 unless `--count=N`) and N more measured in two halves, each row
// over an account signed on afresh; a row fails when the live heap or the log folder keeps growing past
// its bound a message over both halves, and the program's status is then 1. `--kind=TEXT` runs the kinds
// whose name holds TEXT.
#include "bench/catalogue_run.hpp"
#include "bench/outside_growth.hpp"
#include "bench/peak_memory.hpp"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace velmorin {
namespace {

using namespace outside_catalogue;

int64_t messageCount = 100'000;
int64_t budgetSeconds = 60;
bool logsIMs = false;
// Sent before the client is let read: a hostile server keeps its socket full.
constexpr int64_t batch = 500;

struct KindResult {
    std::string name;
    int64_t sent = 0;
    double peakMiB = 0;
    double growthMiB = 0;
    // Growth over the second half, per message, in bytes: what a longer flood would go on costing.
    double lateBytes = 0;
    double logMiB = 0;
    std::size_t windows = 0;
    // Lines the connection took into its conversations: every IM's, when the client kept up.
    int64_t lines = 0;
};

std::vector<KindResult>& results() {
    static std::vector<KindResult> all;
    return all;
}

double folderMegabytes(const QString& folder) {
    qint64 bytes = 0;
    for (QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         files.hasNext();) {
        files.next();
        bytes += files.fileInfo().size() + 4096;
    }
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Sends the kind's messages a batch at a time, letting the client read each batch before the next.
template <class Server>
KindResult drive(const std::string& name, Server& server, AIMProtocol protocol, uint16_t port,
                 const std::function<void(int64_t)>& send) {
    OutsideWorld world(protocol, port, bench::Mode::ordinary, logsIMs);
    server.keepFrames(false);
    KindResult result{.name = name};
    QObject::connect(world.connection, &NetworkConnection::lineAppended, [&result] { ++result.lines; });
    const double before = bench::residentMegabytes();
    double halfway = before;
    bench::startPeak();
    QElapsedTimer total;
    total.start();
    int64_t number = 0;
    while (number < messageCount && total.elapsed() < budgetSeconds * 1'000) {
        for (int64_t end = std::min(messageCount, number + batch); number < end; ++number) {
            send(number);
        }
        // Read, and the windows the messages opened laid out, before the next batch.
        do {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (server.unsentTo(member) > 0 && total.elapsed() < budgetSeconds * 1'000);
        if (number == messageCount / 2) {
            halfway = bench::residentMegabytes();
        }
    }
    // What the socket still holds is read until a quarter of a second passes with nothing new.
    for (int64_t seen = -1; seen != result.lines;) {
        seen = result.lines;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 250) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    if (world.transcripts) {
        world.transcripts->flush();
        result.logMiB = folderMegabytes(OutsideWorld::logFolder());
    }
    result.sent = number;
    result.peakMiB = bench::peakSinceStart();
    result.growthMiB = result.peakMiB - before;
    result.lateBytes = number > messageCount / 2 ? (bench::residentMegabytes() - halfway) * 1024.0 * 1024.0 /
                                                       static_cast<double>(number - messageCount / 2)
                                                 : 0;
    result.windows = world.windows->windows().size();
    server.keepFrames(true);
    return result;
}

void record(benchmark::State& state, const KindResult& result) {
    state.counters["sent"] = static_cast<double>(result.sent);
    state.counters["peakMiB"] = result.peakMiB;
    state.counters["growthMiB"] = result.growthMiB;
    state.counters["lateBytesPerMessage"] = result.lateBytes;
    state.counters["logMiB"] = result.logMiB;
    state.counters["windows"] = static_cast<double>(result.windows);
    state.counters["lines"] = static_cast<double>(result.lines);
    results().push_back(result);
}

void registerEveryKind() {
    for (const SNACKind& kind : oscarKinds()) {
        benchmark::RegisterBenchmark(
            kind.name,
            [&kind](benchmark::State& state) {
                KindResult result;
                for (auto _ : state) {
                    aimtest::LoopbackOSCARServer& server = oscarServer();
                    result = drive(kind.name, server, AIMProtocol::oscar, server.port(), [&](int64_t number) {
                        server.sendSnacTo(member, kind.family, kind.subtype, kind.body(number));
                    });
                }
                record(state, result);
            })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    for (const LineKind& kind : tocKinds()) {
        benchmark::RegisterBenchmark(
            kind.name,
            [&kind](benchmark::State& state) {
                KindResult result;
                for (auto _ : state) {
                    aimtest::LoopbackTOCServer& server = tocServer();
                    result = drive(kind.name, server, AIMProtocol::toc, server.port(),
                                   [&](int64_t number) { server.inject(member, kind.line(number)); });
                }
                record(state, result);
            })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

// Bounded: what the second half of the flood left resident is under 50 bytes a message.
bool isBounded(const KindResult& result) {
    return result.lateBytes < 50;
}

void printSummary() {
    std::printf("\n%-30s %9s %9s %9s %9s %11s %11s %8s  %s\n", "kind", "sent", "lines", "peak MiB",
                "grew MiB", "B/message", "late B/msg", "windows", logsIMs ? "log MiB" : "");
    for (const KindResult& result : results()) {
        const bool finished = result.sent == messageCount;
        std::printf(
            "%-30s %9lld %9lld %9.1f %9.1f %11.1f %11.1f %8zu  %s%s\n", result.name.c_str(),
            static_cast<long long>(result.sent), static_cast<long long>(result.lines), result.peakMiB,
            result.growthMiB,
            result.sent > 0 ? result.growthMiB * 1024.0 * 1024.0 / static_cast<double>(result.sent) : 0.0,
            result.lateBytes, result.windows, logsIMs ? fmt::format("{:7.1f} ", result.logMiB).c_str() : "",
            !finished ? "UNFINISHED" : (isBounded(result) ? "" : "GROWS"));
    }
}

// The growth table over the kinds whose name holds `only`: whether every row stayed within its bounds.
bool runGrowth(std::string_view only) {
    std::vector<bench::GrowthRow> rows;
    for (const bench::Mode mode : bench::allModes) {
        for (const bench::Senders each : bench::allSenders) {
            senders = each;
            for (const SNACKind& kind : oscarKinds()) {
                if (std::string_view(kind.name).find(only) == std::string_view::npos) {
                    continue;
                }
                aimtest::LoopbackOSCARServer& server = oscarServer();
                rows.push_back(growthRow(
                    kind.name, server, AIMProtocol::oscar, mode, warmPast(kind.fills, messageCount),
                    measuredOver(kind.cycle, messageCount / 2),
                    [&](int64_t n) { server.sendSnacTo(member, kind.family, kind.subtype, kind.body(n)); },
                    batch, budgetSeconds));
            }
            for (const LineKind& kind : tocKinds()) {
                if (std::string_view(kind.name).find(only) == std::string_view::npos) {
                    continue;
                }
                aimtest::LoopbackTOCServer& server = tocServer();
                rows.push_back(growthRow(
                    kind.name, server, AIMProtocol::toc, mode, warmPast(kind.fills, messageCount),
                    measuredOver(kind.cycle, messageCount / 2),
                    [&](int64_t n) { server.inject(member, kind.line(n)); }, batch, budgetSeconds));
            }
        }
    }
    senders = bench::Senders::newNames;
    return bench::printGrowth(rows, {}) == 0;
}

} // namespace
} // namespace velmorin

int main(int argc, char** argv) {
    using namespace velmorin;
    messageCount = bench::fromEnvironment("VELMORIN_BENCH_COUNT", messageCount);
    budgetSeconds = bench::fromEnvironment("VELMORIN_BENCH_BUDGET", budgetSeconds);
    std::vector<char*> args;
    bool growth = false;
    std::string_view only;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg.starts_with("--count=")) {
            messageCount = std::atoll(argv[i] + 8);
        } else if (arg == "--growth") {
            growth = true;
        } else if (arg.starts_with("--kind=")) {
            only = arg.substr(7);
        } else if (arg == "--logs") {
            logsIMs = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (growth) {
        // The growth rows warm up with 10,000 messages, unless told otherwise.
        const bool counted = std::any_of(
            argv, argv + argc, [](const char* arg) { return std::string_view(arg).starts_with("--count="); });
        messageCount = counted ? messageCount : bench::fromEnvironment("VELMORIN_BENCH_COUNT", 10'000);
        bool within = true;
        bench::runCatalogue(std::move(args), [&] { within = runGrowth(only); });
        return within ? 0 : 1;
    }
    bench::runCatalogue(std::move(args), registerEveryKind);
    std::printf("\n%lld messages of each kind from a hostile outside server%s",
                static_cast<long long>(messageCount), logsIMs ? ", IMs logged" : "");
    printSummary();
    return 0;
}
