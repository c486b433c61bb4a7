// An outside account's connection at size: a sign-on whose 1,000 buddies arrive one by one, and 10,000
// IMs into one conversation, each applied to the connection's observed state with the store and a
// buddy-list observer listening. A member notices a sign-on that stalls the buddy list: the arrivals of
// one sign-on should take well under a second, and one IM well under a frame (16 ms). The IM window
// opening on those 10,000 lines should not stall (well under 100 ms), and one more line arriving while
// it is open should stay inside a frame.
#include "app/outside/network_im_window.hpp"
#include "bench/bench_session.hpp"
#include "bench/offscreen_main.hpp"
#include "clientkit/session/models/conversations.hpp"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace velmorin {

// The benchmark hands the connection its session's events, as the tests do.
struct NetworkConnectionProbe {
    static void event(NetworkConnection& connection, OSCAREvent event) {
        connection.perform({OSCAROutput::Event{std::move(event)}});
    }
};

namespace {

struct Store {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    Networks networks{*defaults, NetworkServices{}};
    NetworkConnection* connection = nullptr;
    // What the buddy list does on each change it is told of: read every group and buddy.
    std::size_t seen = 0;

    Store() {
        NetworkAccount account = NetworkAccount::make("Bench Mark");
        account.host = "aim.example";
        networks.save(account, std::nullopt);
        connection = networks.active().front();
        QObject::connect(&networks, &Networks::activeChanged, [this] {
            for (NetworkConnection* active : networks.active()) {
                seen += active->groups().size() + active->buddies().size();
            }
        });
        NetworkConnectionProbe::event(*connection, OSCAREvent::SignedOn{"Bench Mark"});
    }
};

void arrivalsOfOneSignOn(benchmark::State& state) {
    std::vector<OSCARBuddy> arrivals;
    OSCARGroup group{"Buddies", {}};
    for (int i = 0; i < 1000; ++i) {
        arrivals.push_back({.name = fmt::format("Buddy {:04}", i), .online = true});
        group.buddies.push_back(arrivals.back().name);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Store store;
        NetworkConnectionProbe::event(*store.connection, OSCAREvent::BuddyList{{group}});
        state.ResumeTiming();
        for (const OSCARBuddy& buddy : arrivals) {
            NetworkConnectionProbe::event(*store.connection, OSCAREvent::Buddy{buddy});
        }
        benchmark::DoNotOptimize(store.seen);
    }
}
BENCHMARK(arrivalsOfOneSignOn)->Unit(benchmark::kMillisecond);

void tenThousandIMs(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Store store;
        state.ResumeTiming();
        for (int i = 0; i < 10'000; ++i) {
            NetworkConnectionProbe::event(
                *store.connection,
                OSCAREvent::Message{{.from = "Buddy 0001", .text = fmt::format("message {}", i)}});
        }
        benchmark::DoNotOptimize(store.connection->conversations().at("buddy0001").size());
    }
}
BENCHMARK(tenThousandIMs)->Unit(benchmark::kMillisecond);

// The store above with a window registry, and 10,000 lines in one conversation.
struct LongConversation : Store {
    ManualTimers timers;
    std::unique_ptr<ChatClient> client =
        std::make_unique<ChatClient>(ChatClient::Environment{.defaults = defaults.get(), .timers = &timers});
    WindowRegistry windows{*client, *defaults, networks};
    std::string target =
        connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + "/buddy0001";
    int next = 0;

    LongConversation() {
        while (next < 10'000) {
            message();
        }
    }
    void message() {
        NetworkConnectionProbe::event(
            *connection, OSCAREvent::Message{
                             {.from = "Buddy 0001", .text = fmt::format("message {} of the day", next++)}});
    }
};

void imWindowOpensOnTenThousandLines(benchmark::State& state) {
    LongConversation talk;
    for (auto _ : state) {
        NetworkIMWindow window(talk.networks, talk.client->conversations(), *talk.defaults, talk.windows,
                               talk.target);
        window.resize(420, 360);
        window.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(imWindowOpensOnTenThousandLines)->Unit(benchmark::kMillisecond);

void imWindowTakesOneMoreLine(benchmark::State& state) {
    LongConversation talk;
    NetworkIMWindow window(talk.networks, talk.client->conversations(), *talk.defaults, talk.windows,
                           talk.target);
    window.resize(420, 360);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        talk.message();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(imWindowTakesOneMoreLine)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmorin

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
