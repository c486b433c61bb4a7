// What one server message costs the open windows: one IM into a session with 50 open IM windows of
// 1,000 lines each, and one presence on a buddy list of 1,800 rows. The work per message must not
// grow with the number of open windows or rows. Each iteration ends with a turn of the event loop,
// so that work a window puts off to the next turn is counted too.
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/im_window.hpp"
#include "app/shell/session_models.hpp"
#include "bench/bench_session.hpp"
#include "bench/offscreen_main.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace velmorin {
namespace {

constexpr int openWindows = 50;
constexpr int linesPerWindow = 1'000;
constexpr int buddyCount = 1'800;
constexpr int64_t start = 1'700'000'000'000;

using Session = BenchSession;

std::string buddyName(int i) {
    return "Buddy " + std::to_string(i);
}

void oneIMWithOpenWindows(benchmark::State& state) {
    Session session;
    LinesByKey talks;
    for (int w = 0; w < openWindows; ++w) {
        std::vector<ChatLine>& lines = talks["buddy " + std::to_string(w)];
        for (int i = 0; i < linesPerWindow; ++i) {
            lines.push_back(ChatLine::system(Sentence::words("line " + std::to_string(i))));
        }
    }
    session.client->conversations().setConversations(talks);
    std::vector<std::unique_ptr<IMWindow>> open;
    for (int w = 0; w < openWindows; ++w) {
        open.push_back(std::make_unique<IMWindow>(SessionModels::imWindow(*session.client), *session.defaults,
                                                  *session.windows, buddyName(w)));
    }
    QCoreApplication::processEvents();
    int64_t n = 0;
    for (auto _ : state) {
        // Into one conversation; the other 49 windows have nothing to do.
        session.client->handle(server::Im{.from = buddyName(static_cast<int>(n % openWindows)),
                                          .text = "hello " + std::to_string(n),
                                          .id = "im-" + std::to_string(n),
                                          .at = start + n});
        QCoreApplication::processEvents();
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(oneIMWithOpenWindows)->Unit(benchmark::kMicrosecond);

// A buddy list window over 1,800 buddies in 18 groups, all online.
void fillLongList(Session& session) {
    std::vector<BuddyGroup> groups;
    std::vector<Presence> buddies;
    for (int g = 0; g < 18; ++g) {
        groups.push_back({"Group " + std::to_string(g), {}});
    }
    for (int i = 0; i < buddyCount; ++i) {
        groups[static_cast<std::size_t>(i % 18)].members.push_back(buddyName(i));
        buddies.push_back({.name = buddyName(i), .status = Status::online, .avatar = "🦊"});
    }
    session.client->handle(server::BuddyGroups{.list = groups});
    session.client->handle(server::Buddies{.list = buddies});
}

// One buddy after another leaves for `gone` and comes back: away changes a row and no section; offline
// moves the row between its group and the offline section.
void presenceOnLongList(benchmark::State& state, Status gone) {
    Session session;
    fillLongList(session);
    BuddyListWindow list(SessionModels::buddyListWindow(*session.client), session.networks, *session.defaults,
                         *session.windows);
    QCoreApplication::processEvents();
    int64_t n = 0;
    for (auto _ : state) {
        const bool leaving = (n / buddyCount) % 2 == 0;
        session.client->handle(server::PresenceMessage{
            .buddy = {.name = buddyName(static_cast<int>(n % buddyCount)),
                      .status = leaving ? gone : Status::online,
                      .awayMessage =
                          leaving && gone == Status::away ? std::optional<std::string>("brb") : std::nullopt,
                      .avatar = "🦊"}});
        QCoreApplication::processEvents();
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(presenceOnLongList, onePresence, Status::away)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presenceOnLongList, oneSignOff, Status::offline)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmorin

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
