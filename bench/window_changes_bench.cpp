// What one change costs a window that shows many rows (the room directory, the buddy list), at two sizes
// of what it shows: a window whose
// change touches only its own rows costs the same over ten times the rows, one that rebuilds costs ten
// times as much or more. Each kind runs its change over a small and a large window and fails (the program's
// status is then 1) when the large one costs more than `mostGrowth` times the small, or when the
// change reset its model. Each change ends with a turn of the event loop, so that work a window puts
// off to the next turn is counted too.
#include "app/admin/admin_inbox_pane.hpp"
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/rooms/directory_window.hpp"
#include "app/shell/session_models.hpp"
#include "bench/bench_session.hpp"
#include "bench/offscreen_main.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_controls.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmorin {
namespace {

constexpr int smallSize = 500;
constexpr int largeSize = 5'000;
constexpr int changes = 500;
// Ten times the rows may cost this much more a change, never ten times: a tree view with rows of their
// own heights still walks from the rows in view to a changed row out of view to place it.
constexpr double mostGrowth = 5;

struct Measured {
    double microsecondsPerChange = 0;
    int resets = 0;
};

// By kind, by size.
std::map<std::string, std::map<int, Measured>>& measured() {
    static std::map<std::string, std::map<int, Measured>> all;
    return all;
}

// Times `change(n)` for `changes` changes, each with a turn of the event loop, and counts the resets
// of `model` meanwhile.
Measured timeChanges(const QAbstractItemModel& model, const std::function<void(int)>& change) {
    Measured result;
    const QMetaObject::Connection counted =
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&result] { ++result.resets; });
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < changes; ++n) {
        change(n);
        QCoreApplication::processEvents();
    }
    result.microsecondsPerChange = static_cast<double>(clock.nsecsElapsed()) / 1'000.0 / changes;
    QObject::disconnect(counted);
    return result;
}

std::string roomName(int n) {
    return "Room " + std::to_string(100'000 + n);
}

// A listed room's topic changes in a directory of `rooms` rooms, shown.
void directoryTopic(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    Measured result;
    for (auto _ : state) {
        BenchSession session;
        std::vector<RoomInfo> list;
        for (int n = 0; n < rooms; ++n) {
            list.push_back(
                RoomInfo{.name = roomName(n), .category = n % 2 == 0 ? "Games" : "Music", .topic = "quiet"});
        }
        session.client->handle(server::Rooms{.list = list});
        QWidget* host = session.windows->open("directory");
        auto* directory = host->findChild<DirectoryWindow*>();
        QCoreApplication::processEvents();
        result = timeChanges(directory->model(), [&](int n) {
            session.client->handle(server::RoomChanged{
                .room = RoomInfo{.name = roomName(n * 7 % rooms), .topic = "busy " + std::to_string(n)}});
        });
    }
    state.counters["us_per_change"] = result.microsecondsPerChange;
    state.counters["resets"] = result.resets;
    measured()["room directory, a topic"][rooms] = result;
}
BENCHMARK(directoryTopic)->Arg(smallSize)->Arg(largeSize)->Iterations(1)->Unit(benchmark::kMillisecond);

// A buddy's message comes to wait and is opened, in a shown buddy list of `buddies` buddies in 20 groups.
void buddyListWaiting(benchmark::State& state) {
    const int buddies = static_cast<int>(state.range(0));
    Measured result;
    for (auto _ : state) {
        BenchSession session;
        std::vector<BuddyGroup> groups;
        std::vector<Presence> presences;
        for (int g = 0; g < 20; ++g) {
            groups.push_back({"Group " + std::to_string(g), {}});
        }
        for (int n = 0; n < buddies; ++n) {
            groups[static_cast<std::size_t>(n % 20)].members.push_back(roomName(n));
            presences.push_back({.name = roomName(n), .status = Status::online});
        }
        session.client->handle(server::BuddyGroups{.list = groups});
        session.client->handle(server::Buddies{.list = presences});
        BuddyListWindow list(SessionModels::buddyListWindow(*session.client), session.networks,
                             *session.defaults, *session.windows);
        list.resize(300, 700);
        list.show();
        // Every place for a window the session opens is taken: each IM waits.
        session.client->controls().setWindowOpeners({.im = [](const std::string&, WindowOpening) {}});
        for (std::size_t n = 0; n < Conversations::unaskedWindows; ++n) {
            session.client->conversations().imWindowOpened("open " + std::to_string(n));
        }
        QCoreApplication::processEvents();
        result = timeChanges(list.model(), [&](int n) {
            const std::string name = roomName(n * 7 % buddies);
            if (n % 2 == 0) {
                session.client->handle(
                    server::Im{.from = name, .text = "hello", .id = "im-" + std::to_string(n)});
            } else {
                session.client->conversations().stopWaiting(
                    {.kind = WaitingConversation::Kind::im, .key = unicode::lowercased(name)});
            }
        });
    }
    state.counters["us_per_change"] = result.microsecondsPerChange;
    state.counters["resets"] = result.resets;
    measured()["buddy list, a message waiting"][buddies] = result;
}
BENCHMARK(buddyListWaiting)->Arg(smallSize)->Arg(largeSize)->Iterations(1)->Unit(benchmark::kMillisecond);

// The operators' Inbox of `members` conversations loads again, as at each new waiting count, with one
// conversation's newest message moved on.
void inboxReload(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    Measured result;
    for (auto _ : state) {
        BenchSession session;
        Operators& operators = session.client->operators();
        AdminInboxPane pane({.operators = operators, .signedOn = [] { return false; }});
        std::vector<HostConversation> inbox;
        for (int n = 0; n < members; ++n) {
            inbox.push_back(
                HostConversation{.name = roomName(n),
                                 .number = n + 1,
                                 .avatar = "M",
                                 .last = HostMessage{.id = 1, .fromMember = true, .text = "help?"}});
        }
        pane.preview(inbox);
        pane.resize(400, 700);
        pane.show();
        QCoreApplication::processEvents();
        result = timeChanges(*pane.list().model(), [&](int n) {
            HostMessage& last = inbox[static_cast<std::size_t>(n * 7 % members)].last;
            last.id += 1;
            last.text = "again " + std::to_string(n);
            operators.setInbox(inbox);
        });
    }
    state.counters["us_per_change"] = result.microsecondsPerChange;
    state.counters["resets"] = result.resets;
    measured()["operators' inbox, a reload"][members] = result;
}
BENCHMARK(inboxReload)->Arg(smallSize)->Arg(largeSize)->Iterations(1)->Unit(benchmark::kMillisecond);

// The kinds whose change costs in step with what the window shows; prints each.
int grown() {
    int failed = 0;
    std::printf("\n%-32s %14s %14s %8s  %s\n", "change", "us, small", "us, large", "x", "");
    for (const auto& [kind, sizes] : measured()) {
        const auto small = sizes.find(smallSize);
        const auto large = sizes.find(largeSize);
        if (small == sizes.end() || large == sizes.end()) {
            continue;
        }
        const double growth = large->second.microsecondsPerChange / small->second.microsecondsPerChange;
        const bool reset = small->second.resets + large->second.resets > 0;
        const bool within = growth <= mostGrowth && !reset;
        failed += within ? 0 : 1;
        std::printf("%-32s %14.1f %14.1f %8.2f  %s\n", kind.c_str(), small->second.microsecondsPerChange,
                    large->second.microsecondsPerChange, growth,
                    within ? "pass" : (reset ? "FAIL: its model was reset" : "FAIL: grows with the rows"));
    }
    return failed;
}

} // namespace
} // namespace velmorin

int main(int argc, char** argv) {
    return velmorin::bench::runOffscreen(argc, argv, [] { return velmorin::grown() == 0 ? 0 : 1; });
}
