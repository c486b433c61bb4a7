// What a hostile server's crowds cost with their windows open: twenty thousand arrivals into one room,
// as many with long texts into a room kept full, and ten thousand members of one group chat starting
// and stopping to type. Each round should take well under a second, and the peak memory should not
// grow with the crowd.
#include "app/groupchats/group_chat_window.hpp"
#include "app/rooms/room_window.hpp"
#include "app/shell/session_models.hpp"
#include "bench/bench_session.hpp"
#include "bench/catalogue_messages.hpp"
#include "bench/offscreen_main.hpp"
#include "bench/peak_memory.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {
namespace {

// The member in the empty room Den with its window open.
struct DenOnScreen {
    DenOnScreen() {
        window.resize(860, 640);
        window.show();
        QCoreApplication::processEvents();
    }
    bool emptied() {
        session.client->handle(server::RoomState{.room = den, .occupants = {}});
        return true;
    }

    BenchSession session;
    RoomInfo den{.name = "Den", .category = "Chat", .scene = "lobby"};
    // In the room before its window opens.
    bool entered = emptied();
    RoomWindow window{SessionModels::roomWindow(*session.client), *session.defaults, *session.windows, "den"};
};

void twentyThousandArrivals(benchmark::State& state) {
    DenOnScreen room;
    BenchSession& session = room.session;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        // An empty room again, then the crowd, each arrival applied and shown before the next.
        room.emptied();
        for (int number = 0; number < 20'000; ++number) {
            session.client->handle(server::Entered{.room = "Den",
                                                   .occupant = {.name = "Stranger" + std::to_string(number),
                                                                .avatar = "\U0001F642",
                                                                .x = 0.5,
                                                                .y = 0.5}});
            QCoreApplication::processEvents();
        }
    }
    state.counters["peakGrowthMiB"] = bench::peakMegabytes() - before;
}
BENCHMARK(twentyThousandArrivals)->Unit(benchmark::kMillisecond);

// Twenty thousand arrivals whose every text (name, avatar, props) is N characters long, into a room
// kept nearly full: each arrival after the first twenty sees the one who came twenty before leave, so
// every arrival is let in and shown. "earlyUs" is the mean arrival of the first thousand, "lateUs" of
// the last thousand, "worstMs" the longest: an arrival costs the newcomer's texts, not the room's.
void arrivalsWithLongTexts(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    DenOnScreen room;
    BenchSession& session = room.session;
    const bench::OpenPlaces places{.byField = {{"room", "Den"}}};
    constexpr int arrivals = 20'000;
    constexpr int staying = 20;
    std::vector<double> steps;
    for (auto _ : state) {
        room.emptied();
        steps.clear();
        std::vector<OutsideWords> names;
        for (int number = 0; number < arrivals; ++number) {
            const auto entered = bench::CatalogueMessage(number, places, length).make<server::Entered>();
            names.push_back(entered.occupant.name);
            const ServerMessage arrival(entered);
            const std::optional<ServerMessage> leaving =
                number >= staying ? std::optional<ServerMessage>(
                                        server::Left{.room = "Den", .name = names[number - staying]})
                                  : std::nullopt;
            QElapsedTimer step;
            step.start();
            if (leaving) {
                session.client->handle(*leaving);
            }
            session.client->handle(arrival);
            QCoreApplication::processEvents();
            steps.push_back(static_cast<double>(step.nsecsElapsed()) / 1'000.0);
        }
    }
    const auto mean = [&](std::size_t from, std::size_t to) {
        return std::accumulate(steps.begin() + static_cast<std::ptrdiff_t>(from),
                               steps.begin() + static_cast<std::ptrdiff_t>(to), 0.0) /
               static_cast<double>(to - from);
    };
    state.counters["earlyUs"] = mean(0, 1'000);
    state.counters["lateUs"] = mean(steps.size() - 1'000, steps.size());
    state.counters["worstMs"] = *std::max_element(steps.begin(), steps.end()) / 1'000.0;
}
BENCHMARK(arrivalsWithLongTexts)->Arg(10'000)->Arg(40'000)->Iterations(1)->Unit(benchmark::kMillisecond);

void tenThousandTypers(benchmark::State& state) {
    BenchSession session;
    GroupChat crowd{.id = "crowd", .name = "Crowd"};
    for (int number = 0; number < 10'000; ++number) {
        crowd.members.push_back(
            {.name = "typer" + std::to_string(number), .number = 100 + number, .avatar = "\U0001F642"});
    }
    session.client->handle(server::GroupChats{.list = {crowd}});
    GroupChatWindow window(SessionModels::groupChatWindow(*session.client), *session.defaults,
                           *session.windows, "crowd");
    window.resize(480, 600);
    window.show();
    QCoreApplication::processEvents();
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        for (const bool typing : {true, false}) {
            for (int number = 0; number < 10'000; ++number) {
                session.client->handle(server::GroupChatTyping{
                    .chat = "crowd", .from = "typer" + std::to_string(number), .isTyping = typing});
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
