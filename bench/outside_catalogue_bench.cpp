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
#include "app/frame/window_registry.hpp"
#include "app/shell/outside_im_opening.hpp"
#include "bench/catalogue_growth.hpp"
#include "bench/catalogue_run.hpp"
#include "bench/peak_memory.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "testing/aim/loopback_oscar_server.hpp"
#include "testing/aim/loopback_toc_server.hpp"

#include "build_info.hpp"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmorin {
namespace {

using aimtest::Writer;

int64_t messageCount = 100'000;
int64_t budgetSeconds = 60;
bool logsIMs = false;
// Sent before the client is let read: a hostile server keeps its socket full.
constexpr int64_t batch = 500;

constexpr const char* member = "Bench Mark";
constexpr const char* password = "bench-pass";
constexpr const char* buddy = "Listed Pal";

// Whose names the kinds carry: a new one each message, unless a growth row says otherwise.
bench::Senders senders = bench::Senders::newNames;

std::string newName(int64_t number) {
    switch (senders) {
    case bench::Senders::newNames:
        break;
    case bench::Senders::oneName:
        return std::string(bench::oneSender);
    case bench::Senders::ownDevice:
        return member;
    }
    return fmt::format("Stranger{:07}", number);
}

// OSCAR's user info block: the name, a warning level and the class and sign-on time.
QByteArray userInfo(const std::string& name, bool away = false) {
    Writer tlvs;
    tlvs.tlv(0x01, Writer().u16(away ? 0x0030 : 0x0010).bytes).tlv(0x03, Writer().u32(1'700'000'000).bytes);
    return Writer().string8(name).u16(0).u16(2).raw(tlvs.bytes).bytes;
}

QByteArray cookie(int64_t number) {
    return Writer().u32(0).u32(static_cast<uint32_t>(number)).bytes;
}

QByteArray instantMessage(int64_t number, uint16_t channel, const QByteArray& extra = {}) {
    return Writer()
        .raw(cookie(number))
        .u16(channel)
        .raw(userInfo(newName(number)))
        .tlv(0x02, aimtest::textBlock(fmt::format("hello {}", number)))
        .raw(extra)
        .bytes;
}

// A buddy item of its own: a new name under a new identity each time, so that inserts would grow the
// list for as long as they come.
QByteArray feedbagItem(int64_t number) {
    return Writer()
        .string16(newName(number))
        .u16(static_cast<uint16_t>(2 + number / 30'000))
        .u16(static_cast<uint16_t>(1 + number % 30'000))
        .u16(0)
        .u16(0)
        .bytes;
}

struct SNACKind {
    const char* name;
    uint16_t family;
    uint16_t subtype;
    std::function<QByteArray(int64_t)> body;
};

const std::vector<SNACKind>& oscarKinds() {
    static const std::vector<SNACKind> kinds{
        {"oscar IM new name", 0x04, 0x07, [](int64_t n) { return instantMessage(n, 1); }},
        {"oscar offline IM new name", 0x04, 0x07,
         [](int64_t n) {
             return instantMessage(n, 1, Writer().tlv(0x16, Writer().u32(1'700'000'000).bytes).bytes);
         }},
        {"oscar auto response", 0x04, 0x07,
         [](int64_t n) { return instantMessage(n, 1, Writer().tlv(0x04, QByteArray()).bytes); }},
        {"oscar IM channel 2", 0x04, 0x07, [](int64_t n) { return instantMessage(n, 2); }},
        {"oscar IM listed buddy", 0x04, 0x07,
         [](int64_t n) {
             return Writer()
                 .raw(cookie(n))
                 .u16(1)
                 .raw(userInfo(buddy))
                 .tlv(0x02, aimtest::textBlock(fmt::format("line {}", n)))
                 .bytes;
         }},
        {"oscar typing new name", 0x04, 0x14,
         [](int64_t n) { return Writer().raw(cookie(n)).u16(1).string8(newName(n)).u16(2).bytes; }},
        {"oscar host ack", 0x04, 0x0C,
         [](int64_t n) { return Writer().raw(cookie(n)).u16(1).string8(newName(n)).bytes; }},
        {"oscar ICBM error", 0x04, 0x01, [](int64_t) { return Writer().u16(0x0004).bytes; }},
        {"oscar arrival new name", 0x03, 0x0B, [](int64_t n) { return userInfo(newName(n), n % 2 == 1); }},
        {"oscar departure new name", 0x03, 0x0C, [](int64_t n) { return userInfo(newName(n)); }},
        {"oscar arrival listed away", 0x03, 0x0B, [](int64_t n) { return userInfo(buddy, n % 2 == 1); }},
        {"oscar user info new name", 0x02, 0x06,
         [](int64_t n) {
             return Writer().raw(userInfo(newName(n))).tlv(0x02, std::string_view("profile")).bytes;
         }},
        {"oscar locate error", 0x02, 0x01, [](int64_t) { return Writer().u16(0x0004).bytes; }},
        {"oscar warning", 0x01, 0x10,
         [](int64_t n) {
             return Writer().u16(static_cast<uint16_t>(n % 1000)).raw(userInfo(newName(n))).bytes;
         }},
        {"oscar rate change", 0x01, 0x0A,
         [](int64_t n) { return Writer().u16(static_cast<uint16_t>(1 + n % 4)).bytes; }},
        {"oscar service error", 0x01, 0x01, [](int64_t) { return Writer().u16(0x0001).bytes; }},
        {"oscar own info", 0x01, 0x0F, [](int64_t) { return userInfo(member); }},
        {"oscar list insert", 0x13, 0x08, [](int64_t n) { return feedbagItem(n); }},
        {"oscar list delete", 0x13, 0x0A, [](int64_t n) { return feedbagItem(n); }},
        {"oscar list status", 0x13, 0x0E, [](int64_t) { return Writer().u16(0).bytes; }},
        {"oscar unknown SNAC", 0x05, 0x02,
         [](int64_t n) { return Writer().u32(static_cast<uint32_t>(n)).bytes; }},
    };
    return kinds;
}

struct LineKind {
    const char* name;
    std::function<std::string(int64_t)> line;
};

const std::vector<LineKind>& tocKinds() {
    static const std::vector<LineKind> kinds{
        {"toc IM_IN2 new name",
         [](int64_t n) { return fmt::format("IM_IN2:{}:F:F:hello {}", newName(n), n); }},
        {"toc IM_IN new name", [](int64_t n) { return fmt::format("IM_IN:{}:F:hello {}", newName(n), n); }},
        {"toc IM_IN_ENC2 new name",
         [](int64_t n) { return fmt::format("IM_IN_ENC2:{}:F:F:T: :F:L:en:hello {}", newName(n), n); }},
        {"toc IM_IN2 listed buddy", [](int64_t n) { return fmt::format("IM_IN2:{}:F:F:line {}", buddy, n); }},
        {"toc UPDATE_BUDDY2 new name",
         [](int64_t n) { return fmt::format("UPDATE_BUDDY2:{}:T:0:500:0: O", newName(n)); }},
        {"toc UPDATE_BUDDY listed",
         [](int64_t n) { return fmt::format("UPDATE_BUDDY:{}:T:{}:500:0: O", buddy, n % 100); }},
        {"toc CLIENT_EVENT2 new name",
         [](int64_t n) { return fmt::format("CLIENT_EVENT2:{}:2", newName(n)); }},
        {"toc INSERTED2 new name",
         [](int64_t n) { return fmt::format("INSERTED2:b:alias:{}:Pals", newName(n)); }},
        {"toc DELETED2 new name", [](int64_t n) { return fmt::format("DELETED2:b:{}:Pals", newName(n)); }},
        {"toc EVILED", [](int64_t n) { return fmt::format("EVILED:{}:{}", n % 100, newName(n)); }},
        {"toc ERROR", [](int64_t n) { return fmt::format("ERROR:901:{}", newName(n)); }},
        {"toc GOTO_URL", [](int64_t n) { return fmt::format("GOTO_URL:profile:info?user={}", newName(n)); }},
        {"toc NICK", [](int64_t n) { return fmt::format("NICK:Bench Mark{}", n % 2 == 0 ? "" : " "); }},
        {"toc CONFIG2",
         [](int64_t n) { return fmt::format("CONFIG2:g:Pals\nb:{}\nb:{}\n", buddy, newName(n)); }},
        {"toc SIGN_ON", [](int64_t) { return std::string("SIGN_ON:TOC2.0"); }},
        {"toc unknown line", [](int64_t n) { return fmt::format("MYSTERY{}:1", n); }},
    };
    return kinds;
}

// An outside account of the member's signed on to the loopback server, the session's IM windows behind
// it through the one bound.
struct OutsideWorld {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<FileTranscripts> transcripts;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<Networks> networks;
    std::unique_ptr<WindowRegistry> windows;
    NetworkConnection* connection = nullptr;

    OutsideWorld(AIMProtocol kind, uint16_t port, bench::Mode mode = bench::Mode::ordinary) {
        ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers};
        NetworkServices services;
        if (logsIMs || bench::logsIMs(mode)) {
            // Each kind's log on its own, so that its size is the kind's.
            QDir(logFolder()).removeRecursively();
            defaults->set(Transcripts::Keys::ims, true);
            defaults->set(Transcripts::Keys::showRecent, true);
            defaults->set(Transcripts::Keys::folder, logFolder().toStdString());
            transcripts = std::make_shared<FileTranscripts>(*defaults);
            environment.services.transcripts = transcripts;
            services.transcripts = transcripts;
        }
        client = std::make_unique<ChatClient>(std::move(environment));
        networks = std::make_unique<Networks>(*defaults, std::move(services));
        windows = std::make_unique<WindowRegistry>(*client, *defaults, *networks);
        openOutsideIMsThroughTheBound(client->controls(), client->conversations(), *networks, *windows);
        NetworkAccount account = NetworkAccount::make(member);
        account.host = "127.0.0.1";
        account.port = port;
        account.kind = kind;
        networks->save(account, password);
        connection = networks->connection(QUuid::fromString(QString::fromStdString(account.id)));
        networks->velmorinDidSignOn();
        QElapsedTimer clock;
        clock.start();
        while (!connection->isOnline()) {
            if (clock.elapsed() > 20'000) {
                std::fprintf(stderr, "the outside account didn't sign on: %s\n",
                             connection->state().text.c_str());
                std::abort();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        if (mode == bench::Mode::away) {
            connection->setStatus("Out for lunch", false);
        }
        if (mode == bench::Mode::sixteenWindows) {
            for (int i = 0; i < 16; ++i) {
                windows->open("aim", account.id + "/pal" + std::to_string(i));
            }
        }
        QCoreApplication::processEvents();
    }
    ~OutsideWorld() {
        windows.reset();
        networks->velmorinDidSignOff();
        if (transcripts) {
            transcripts->flush();
        }
    }
    static QString logFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Velmorin Logs"; }
};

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
    OutsideWorld world(protocol, port);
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

aimtest::LoopbackOSCARServer& oscarServer() {
    static aimtest::LoopbackOSCARServer* server = [] {
        auto* made = new aimtest::LoopbackOSCARServer;
        made->addAccount(member, password, {{"Pals", {buddy}}});
        made->addAnsweringBuddy(buddy, [](const std::string&) { return std::string(); });
        if (!made->start()) {
            std::abort();
        }
        return made;
    }();
    return *server;
}

aimtest::LoopbackTOCServer& tocServer() {
    static aimtest::LoopbackTOCServer* server = [] {
        auto* made = new aimtest::LoopbackTOCServer(
            build_info::tocAuthorizerHost.empty() ? "127.0.0.1" : std::string(build_info::tocAuthorizerHost));
        made->addAccount(member, password, {{"Pals", {buddy}}});
        if (!made->start()) {
            std::abort();
        }
        return made;
    }();
    return *server;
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

// One growth row: the kind's messages over a socket, a batch at a time as drive() sends them.
template <class Server>
bench::GrowthRow growthRow(const std::string& name, Server& server, AIMProtocol protocol, uint16_t port,
                           bench::Mode mode, const std::function<void(int64_t)>& send) {
    bench::GrowthRow row{
        .kind = name, .senders = senders, .mode = mode, .warm = messageCount, .measured = messageCount / 2};
    OutsideWorld world(protocol, port, mode);
    server.keepFrames(false);
    QElapsedTimer total;
    total.start();
    const auto settle = [&] {
        do {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (server.unsentTo(member) > 0 && total.elapsed() < budgetSeconds * 1'000);
        if (world.transcripts) {
            world.transcripts->flush();
        }
        QCoreApplication::processEvents();
    };
    bench::measureGrowth(
        row, OutsideWorld::logFolder(),
        [&](int64_t n) {
            send(n);
            if (n % batch == batch - 1) {
                settle();
            }
        },
        settle);
    if (total.elapsed() >= budgetSeconds * 1'000) {
        row.unfinished = "past its budget of " + std::to_string(budgetSeconds) + " s";
    }
    server.keepFrames(true);
    return row;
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
                rows.push_back(
                    growthRow(kind.name, server, AIMProtocol::oscar, server.port(), mode, [&](int64_t n) {
                        server.sendSnacTo(member, kind.family, kind.subtype, kind.body(n));
                    }));
            }
            for (const LineKind& kind : tocKinds()) {
                if (std::string_view(kind.name).find(only) == std::string_view::npos) {
                    continue;
                }
                aimtest::LoopbackTOCServer& server = tocServer();
                rows.push_back(growthRow(kind.name, server, AIMProtocol::toc, server.port(), mode,
                                         [&](int64_t n) { server.inject(member, kind.line(n)); }));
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
