// The cost of applying the server's messages in a session, without sockets: a flood of presence
// changes and a long talk with one buddy. Each message must cost the same however long the buddy
// list or the conversation has grown; the goal is under one second for each whole run.
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>

namespace {

using namespace velmorin;

std::unique_ptr<ChatClient> makeSession(UserDefaults& defaults, Timers& timers) {
    return std::make_unique<ChatClient>(ChatClient::Environment{.defaults = &defaults, .timers = &timers});
}

// 100,000 presence changes over 5,000 numbered buddies, each going on and off line in turn.
void presenceFlood(benchmark::State& state) {
    constexpr int changes = 100'000;
    constexpr int buddies = 5'000;
    for (auto _ : state) {
        state.PauseTiming();
        auto defaults = UserDefaults::inMemory();
        ManualTimers timers;
        auto session = makeSession(*defaults, timers);
        state.ResumeTiming();
        for (int i = 0; i < changes; ++i) {
            const int buddy = i % buddies;
            session->handle(server::PresenceMessage{
                .buddy = Presence{.name = "buddy" + std::to_string(buddy),
                                  .number = 1000 + buddy,
                                  .status = (i / buddies) % 2 == 0 ? Status::online : Status::away}});
        }
        // The burst's one write of the numbers behind names.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(session->buddyList().buddies().size());
    }
    state.SetItemsProcessed(state.iterations() * changes);
}
BENCHMARK(presenceFlood)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20,000 IMs from one buddy, each with the server's identifier.
void imFlood(benchmark::State& state) {
    constexpr int messages = 20'000;
    for (auto _ : state) {
        state.PauseTiming();
        auto defaults = UserDefaults::inMemory();
        ManualTimers timers;
        auto session = makeSession(*defaults, timers);
        state.ResumeTiming();
        for (int i = 0; i < messages; ++i) {
            session->handle(server::Im{.from = "Grace",
                                       .text = "line " + std::to_string(i),
                                       .id = "im-" + std::to_string(i),
                                       .at = 1'700'000'000'000 + i,
                                       .fromNumber = 1906});
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(session->conversations().conversations().size());
    }
    state.SetItemsProcessed(state.iterations() * messages);
}
BENCHMARK(imFlood)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
