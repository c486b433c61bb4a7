// The admin panel's Members pane on a real operator session to the loopback server of 1,000 members,
// about as many as one answer can carry (the client holds at most 256 KiB of an unfinished line): the
// whole list refreshed (as after every action), a search that narrows it to about a tenth, and one that
// finds a single member, whose time is mostly the round trip and the server's scan. Each is the load
// sent, its answer read and the list shown; a refresh should stay inside a frame (16 ms) beside the
// round trip.
#include "app/admin/members_pane.hpp"
#include "bench/offscreen_main.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/operators.hpp"
#include "testing/server/loopback_server.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace velmorin {
namespace {

constexpr int memberCount = 1'000;

// Runs the event loop until the condition holds; false after ten seconds.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10'000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

struct Panel {
    Panel() {
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "op-secret-7");
        server.admin().operators = {"ada"};
        for (int n = 0; n < memberCount; ++n) {
            server.addAccount("member" + std::to_string(n), "secret");
        }
        client->signOn(
            {.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "op-secret-7"});
        if (!waitFor([this] { return client->state() == ChatClient::State::signedOn; })) {
            std::fputs("the operator didn't sign on\n", stderr);
            std::abort();
        }
        pane = std::make_unique<AdminMembersPane>(
            AdminModels{client->operators(), client->account(), client->connectionStatus(), timers},
            std::string());
        pane->resize(900, 640);
        pane->show();
        auto* list = pane->findChild<QListView*>("members");
        QObject::connect(list->model(), &QAbstractItemModel::modelReset, [this] { ++loads; });
        waitFor([this] { return loads > 0; });
        if (pane->members().size() != memberCount + 1) {
            std::fprintf(stderr, "the pane holds %zu members: %s\n", pane->members().size(),
                         pane->loadError().value_or(Sentence()).sent().c_str());
            std::abort();
        }
        QCoreApplication::processEvents();
    }

    // Searches as the operator does (the text, then Return) and waits for the list it brings.
    void search(const std::string& text) {
        auto* field = pane->findChild<QLineEdit*>("search");
        field->setText(QString::fromStdString(text));
        const int before = loads;
        pane->load();
        waitFor([&] { return loads > before; });
        // The list laid out and drawn as it appears.
        QCoreApplication::processEvents();
    }

    testing::LoopbackServer server;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::unique_ptr<ChatClient> client =
        std::make_unique<ChatClient>(ChatClient::Environment{.defaults = defaults.get(), .timers = &timers});
    std::unique_ptr<AdminMembersPane> pane;
    int loads = 0;
};

// Kept to the end of the process: its widgets and sockets must not outlive the application.
Panel& panel() {
    static Panel* made = new Panel;
    return *made;
}

void membersSearched(benchmark::State& state, const std::string& text) {
    Panel& shown = panel();
    for (auto _ : state) {
        shown.search(text);
    }
    state.counters["rows"] = static_cast<double>(shown.pane->members().size());
}
BENCHMARK_CAPTURE(membersSearched, everyMemberRefreshed, std::string())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(membersSearched, aTenthFound, std::string("member1")) // member1, member10… and on
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(membersSearched, oneFound, std::string("member432"))->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmorin

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
