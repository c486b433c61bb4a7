// Every kind of server message in the wire catalogue, each sent N times (10,000 unless `--count=N` or
// VELMORIN_BENCH_COUNT says otherwise) with new ids and names in each, to a member signed on to the
// loopback server with the usual windows open: the buddy list, an IM, a room, a group chat and
// Settings. A kind joins by being in its family's group of the catalogue. For each kind one row: the
// worst main-thread stall (one message applied, the event loop turned and the widgets let go deleted), the
// mean cost of a message in the second and the last tenth (flat when they are alike), the peak memory while
// it ran and the windows open after its last message (five to begin with: anything it opens must stay
// bounded). With
// `--repeat` each kind sends its first message again and again: a repeat that changes nothing. A kind
// that runs past its budget (60 s, or VELMORIN_BENCH_BUDGET seconds) stops there and says how far it got.
// With `--text=N` every text that names no open place is N characters long, one word (or words, with
// `--words`): what a hostile server's long names and messages cost (`--count=20 --text=10000`, a frame a
// message at most). Google Benchmark's own `--benchmark_filter=REGEX` picks kinds.
// With `--growth` it runs the growth table instead (catalogue_growth.hpp): every kind × {new names, one
// name, the member's own other device} × {ordinary, away, logging on, Save chat rooms on, sixteen windows
// open}, N messages to warm up and N more measured in two halves, each row in a world of its own; a row
// fails when the live heap or the log folder keeps growing past its bound a message over both halves,
// and the program's status is then 1. `--kind=TEXT` runs the kinds whose name holds TEXT.
#include "bench/catalogue_messages.hpp"
#include "bench/catalogue_run.hpp"
#include "bench/peak_memory.hpp"
#include "bench/server_growth.hpp"
#include "bench/signed_on_world.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace velmorin {
namespace {

int64_t messageCount = 10'000;
int64_t budgetSeconds = 60;
// With --repeat every message of a kind is its first again: what a repeat that changes nothing costs.
bool repeatFirst = false;
// With --text=N every text not naming an open place is N characters long.
std::size_t textLength = 0;
// With --words those texts are words and spaces rather than one word.
std::string_view textFill = "w";

struct KindResult {
    std::string name;
    int64_t sent = 0;
    double worstStallMs = 0;
    double earlyMicros = 0;
    double lateMicros = 0;
    double peakMiB = 0;
    double growthMiB = 0;
    // Windows open after the last message (the usual five to begin with).
    std::size_t windows = 0;
};

std::vector<KindResult>& results() {
    static std::vector<KindResult> all;
    return all;
}

double meanMicros(const std::vector<double>& steps, std::size_t from, std::size_t to) {
    return to > from ? std::accumulate(steps.begin() + static_cast<std::ptrdiff_t>(from),
                                       steps.begin() + static_cast<std::ptrdiff_t>(to), 0.0) /
                           static_cast<double>(to - from)
                     : 0.0;
}

template <class Payload> KindResult drive(std::string_view name) {
    bench::SignedOnWorld world;
    KindResult result{.name = std::string(name)};
    const double before = bench::residentMegabytes();
    bench::startPeak();
    std::vector<double> steps;
    steps.reserve(static_cast<std::size_t>(messageCount));
    QElapsedTimer total;
    total.start();
    for (int64_t number = 0; number < messageCount && total.elapsed() < budgetSeconds * 1'000; ++number) {
        const ServerMessage message(
            bench::CatalogueMessage(repeatFirst ? 0 : number, world.places, textLength, textFill)
                .make<Payload>());
        QElapsedTimer step;
        step.start();
        world.session.client->handle(message);
        QCoreApplication::processEvents();
        // Outside a running event loop, widgets let go with deleteLater() would wait for ever: they go
        // now, as the application's loop would let them, and count towards the message that let them go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        world.server.forgetReceived();
        steps.push_back(static_cast<double>(step.nsecsElapsed()) / 1'000.0);
    }
    result.sent = static_cast<int64_t>(steps.size());
    result.worstStallMs = steps.empty() ? 0 : *std::max_element(steps.begin(), steps.end()) / 1'000.0;
    // The first tenth lays the windows out for the first time; the second is the early cost.
    const std::size_t tenth = std::max<std::size_t>(1, steps.size() / 10);
    result.earlyMicros = meanMicros(steps, std::min(tenth, steps.size()), std::min(2 * tenth, steps.size()));
    result.lateMicros = meanMicros(steps, steps.size() - std::min(tenth, steps.size()), steps.size());
    result.peakMiB = bench::peakSinceStart();
    result.growthMiB = result.peakMiB - before;
    result.windows = world.session.windows->windows().size();
    return result;
}

void registerEveryKind() {
    bench::ForEachRow<ServerCases::Families>::run([]<class Row>() {
        using Payload = typename Row::Type;
        benchmark::RegisterBenchmark(std::string(Row::name).c_str(),
                                     [](benchmark::State& state) {
                                         KindResult result;
                                         for (auto _ : state) {
                                             result = drive<Payload>(Row::name);
                                         }
                                         state.counters["sent"] = static_cast<double>(result.sent);
                                         state.counters["worstStallMs"] = result.worstStallMs;
                                         state.counters["earlyUs"] = result.earlyMicros;
                                         state.counters["lateUs"] = result.lateMicros;
                                         state.counters["peakMiB"] = result.peakMiB;
                                         state.counters["growthMiB"] = result.growthMiB;
                                         state.counters["windows"] = static_cast<double>(result.windows);
                                         results().push_back(result);
                                     })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    });
}

// A kind is flat when its last tenth costs no more than three times its first per message, or stays
// under 50 µs a message either way (the noise of a shared machine).
bool isFlat(const KindResult& result) {
    return result.lateMicros <= 3 * result.earlyMicros || result.lateMicros < 50;
}

void printSummary() {
    std::printf("\n%-26s %8s %11s %10s %10s %9s %9s %8s  %s\n", "kind", "sent", "worst ms", "early us",
                "late us", "peak MiB", "grew MiB", "windows", "");
    for (const KindResult& result : results()) {
        const bool finished = result.sent == messageCount;
        std::printf("%-26s %8lld %11.2f %10.1f %10.1f %9.1f %9.1f %8zu  %s\n", result.name.c_str(),
                    static_cast<long long>(result.sent), result.worstStallMs, result.earlyMicros,
                    result.lateMicros, result.peakMiB, result.growthMiB, result.windows,
                    !finished ? "UNFINISHED" : (isFlat(result) ? "" : "NOT FLAT"));
    }
}

// The growth table over the kinds whose name holds `only`: whether every row stayed within its bounds.
bool runGrowth(std::string_view only) {
    std::vector<bench::GrowthRow> rows;
    for (const bench::Mode mode : bench::allModes) {
        for (const bench::ServerKind& kind : bench::serverKinds()) {
            if (kind.name.find(only) == std::string::npos) {
                continue;
            }
            for (const bench::Senders senders : bench::allSenders) {
                // A world of its own for each row, so that what a row leaves is its own.
                bench::GrowthWorld world(mode);
                rows.push_back(kind.row(world, senders, mode, messageCount, messageCount / 2));
            }
        }
    }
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
        } else if (arg.starts_with("--text=")) {
            textLength = static_cast<std::size_t>(std::atoll(argv[i] + 7));
        } else if (arg == "--words") {
            textFill = " word";
        } else if (arg == "--repeat") {
            repeatFirst = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (growth) {
        bool within = true;
        bench::runCatalogue(std::move(args), [&] { within = runGrowth(only); });
        return within ? 0 : 1;
    }
    bench::runCatalogue(std::move(args), registerEveryKind);
    std::printf("\n%lld messages of each kind", static_cast<long long>(messageCount));
    printSummary();
    return 0;
}
