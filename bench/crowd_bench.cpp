// What a hostile server's crowds cost with their windows open: twenty thousand arrivals into one room,
// and ten thousand members of one group chat starting and stopping to type. Each round should take
// well under a second, and the peak memory should not grow with the crowd.
#include "app/groupchats/group_chat_window.hpp"
#include "app/rooms/room_window.hpp"
#include "app/shell/session_models.hpp"
#include "bench/bench_session.hpp"
#include "bench/offscreen_main.hpp"
#include "bench/peak_memory.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace velmorin {
namespace {

void twentyThousandArrivals(benchmark::State& state) {
    BenchSession session;
    const RoomInfo den{.name = "Den", .category = "Chat", .scene = "lobby"};
    session.client->handle(server::RoomState{.room = den, .occupants = {}});
    RoomWindow window(SessionModels::roomWindow(*session.client), *session.defaults, *session.windows, "den");
    window.resize(860, 640);
    window.show();
    QCoreApplication::processEvents();
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        // An empty room again, then the crowd, each arrival applied and shown before the next.
        session.client->handle(server::RoomState{.room = den, .occupants = {}});
        for (int number = 0; number < 20'000; ++number) {
            session.client->handle(server::Entered{
                .room = "Den",
                .occupant = {.name = "Stranger" + std::to_string(number), .avatar = "\U0001F642", .x = 0.5, .y = 0.5}});
            QCoreApplication::processEvents();
        }
    }
    state.counters["peakGrowthMiB"] = bench::peakMegabytes() - before;
}
BENCHMARK(twentyThousandArrivals)->Unit(benchmark::kMillisecond);

void tenThousandTypers(benchmark::State& state) {
    BenchSession session;
    GroupChat crowd{.id = "crowd", .name = "Crowd"};
    for (int number = 0; number < 10'000; ++number) {
        crowd.members.push_back({.name = "typer" + std::to_string(number), .number = 100 + number, .avatar = "\U0001F642"});
    }
    session.client->handle(server::GroupChats{.list = {crowd}});
    GroupChatWindow window(SessionModels::groupChatWindow(*session.client), *session.defaults, *session.windows, "crowd");
    window.resize(480, 600);
    window.show();
    QCoreApplication::processEvents();
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        for (const bool typing : {true, false}) {
            for (int number = 0; number < 10'000; ++number) {
                session.client->handle(
                    server::GroupChatTyping{.chat = "crowd", .from = "typer" + std::to_string(number), .isTyping = typing});
            }
            QCoreApplication::processEvents();
        }
    }
    state.counters["peakGrowthMiB"] = bench::peakMegabytes() - before;
}
BENCHMARK(tenThousandTypers)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmorin

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
