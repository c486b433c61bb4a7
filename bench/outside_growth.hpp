#pragma once
// The outside catalogue's kinds, which the benchmark and the growth table's short form in the tests
// share: every kind of message a hostile OSCAR or TOC server can send, built with a new name in each
// where the kind carries one (or the one stranger, or the member, as a growth row says), and the world
// they go to: an outside account of the member's signed on to the loopback server, the session's IM
// windows behind it through the one bound.
#include "app/frame/window_registry.hpp"
#include "app/shell/outside_im_opening.hpp"
#include "bench/catalogue_growth.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "oscar/session/oscar_session.hpp"
#include "testing/aim/loopback_oscar_server.hpp"
#include "testing/aim/loopback_toc_server.hpp"

#include "build_info.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmorin::outside_catalogue {

using aimtest::Writer;

inline constexpr const char* member = "Bench Mark";
inline constexpr const char* password = "bench-pass";
inline constexpr const char* buddy = "Listed Pal";

// Whose names the kinds carry: a new one each message, unless a growth row says otherwise.
inline bench::Senders senders = bench::Senders::newNames;

inline std::string newName(int64_t number) {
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
inline QByteArray userInfo(const std::string& name, bool away = false) {
    Writer tlvs;
    tlvs.tlv(0x01, Writer().u16(away ? 0x0030 : 0x0010).bytes).tlv(0x03, Writer().u32(1'700'000'000).bytes);
    return Writer().string8(name).u16(0).u16(2).raw(tlvs.bytes).bytes;
}

inline QByteArray cookie(int64_t number) {
    return Writer().u32(0).u32(static_cast<uint32_t>(number)).bytes;
}

inline QByteArray instantMessage(int64_t number, uint16_t channel, const QByteArray& extra = {}) {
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
inline QByteArray feedbagItem(int64_t number) {
    return Writer()
        .string16(newName(number))
        .u16(static_cast<uint16_t>(2 + number / 30'000))
        .u16(static_cast<uint16_t>(1 + number % 30'000))
        .u16(0)
        .u16(0)
        .bytes;
}

// How many messages of a kind fill the bound its type keeps before a flood of them is flat: the list
// inserts grow the member's list up to the entries a list holds. A growth row warms up past it.
inline constexpr int64_t listFills = static_cast<int64_t>(OSCARSession::maxListEntries);
// The IMs that open windows fill the windows' bounds: the strangers' windows open to their number, and
// each window's lines and laid-out rows reach theirs. Those are let go a batch at a time (a
// conversation's oldest lines, the rows out of view), so a measured part spans several such cycles.
inline constexpr int64_t imWindowsFill = 4'000;
inline constexpr int64_t imWindowsCycle = 2'000;

struct SNACKind {
    const char* name;
    uint16_t family;
    uint16_t subtype;
    std::function<QByteArray(int64_t)> body;
    int64_t fills = 0;
    int64_t cycle = 0;
};

inline const std::vector<SNACKind>& oscarKinds() {
    static const std::vector<SNACKind> kinds{
        {"oscar IM new name", 0x04, 0x07, [](int64_t n) { return instantMessage(n, 1); }, imWindowsFill,
         imWindowsCycle},
        {"oscar offline IM new name", 0x04, 0x07,
         [](int64_t n) {
             return instantMessage(n, 1, Writer().tlv(0x16, Writer().u32(1'700'000'000).bytes).bytes);
         },
         imWindowsFill, imWindowsCycle},
        {"oscar auto response", 0x04, 0x07,
         [](int64_t n) { return instantMessage(n, 1, Writer().tlv(0x04, QByteArray()).bytes); },
         imWindowsFill, imWindowsCycle},
        {"oscar IM channel 2", 0x04, 0x07, [](int64_t n) { return instantMessage(n, 2); }},
        {"oscar IM listed buddy", 0x04, 0x07,
         [](int64_t n) {
             return Writer()
                 .raw(cookie(n))
                 .u16(1)
                 .raw(userInfo(buddy))
                 .tlv(0x02, aimtest::textBlock(fmt::format("line {}", n)))
                 .bytes;
         },
         imWindowsFill, imWindowsCycle},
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
        {"oscar list insert", 0x13, 0x08, [](int64_t n) { return feedbagItem(n); }, listFills},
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
    int64_t fills = 0;
    int64_t cycle = 0;
};

inline const std::vector<LineKind>& tocKinds() {
    static const std::vector<LineKind> kinds{
        {"toc IM_IN2 new name",
         [](int64_t n) { return fmt::format("IM_IN2:{}:F:F:hello {}", newName(n), n); }, imWindowsFill,
         imWindowsCycle},
        {"toc IM_IN new name", [](int64_t n) { return fmt::format("IM_IN:{}:F:hello {}", newName(n), n); },
         imWindowsFill, imWindowsCycle},
        {"toc IM_IN_ENC2 new name",
         [](int64_t n) { return fmt::format("IM_IN_ENC2:{}:F:F:T: :F:L:en:hello {}", newName(n), n); },
         imWindowsFill, imWindowsCycle},
        {"toc IM_IN2 listed buddy", [](int64_t n) { return fmt::format("IM_IN2:{}:F:F:line {}", buddy, n); },
         imWindowsFill, imWindowsCycle},
        {"toc UPDATE_BUDDY2 new name",
         [](int64_t n) { return fmt::format("UPDATE_BUDDY2:{}:T:0:500:0: O", newName(n)); }},
        {"toc UPDATE_BUDDY listed",
         [](int64_t n) { return fmt::format("UPDATE_BUDDY:{}:T:{}:500:0: O", buddy, n % 100); }},
        {"toc CLIENT_EVENT2 new name",
         [](int64_t n) { return fmt::format("CLIENT_EVENT2:{}:2", newName(n)); }},
        {"toc INSERTED2 new name",
         [](int64_t n) { return fmt::format("INSERTED2:b:alias:{}:Pals", newName(n)); }, listFills},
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

    OutsideWorld(AIMProtocol kind, uint16_t port, bench::Mode mode = bench::Mode::ordinary,
                 bool logsIMs = false) {
        ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers};
        NetworkServices services;
        // Each kind's log on its own, so that its size is the kind's.
        QDir(logFolder()).removeRecursively();
        if (logsIMs || bench::logsIMs(mode)) {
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
                             connection->state().text.sent().c_str());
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

inline aimtest::LoopbackOSCARServer& oscarServer() {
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

inline aimtest::LoopbackTOCServer& tocServer() {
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

// One growth row: the kind's messages over a socket, `batch` at a time before the client reads them,
// within `budgetSeconds`.
template <class Server>
bench::GrowthRow growthRow(const std::string& name, Server& server, AIMProtocol protocol, bench::Mode mode,
                           int64_t warm, int64_t measured, const std::function<void(int64_t)>& send,
                           int64_t batch = 500, int64_t budgetSeconds = 60) {
    bench::GrowthRow row{.kind = name, .senders = senders, .mode = mode, .warm = warm, .measured = measured};
    OutsideWorld world(protocol, server.port(), mode);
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

// A row's warm-up for a kind: at least what fills the kind's bound, so that the row measures a flood
// against that bound rather than the bound filling up; and its measured parts at least the kind's cycle
// of letting go, so that each part holds a whole one.
inline int64_t warmPast(int64_t fills, int64_t warm) {
    return std::max(warm, fills);
}
inline int64_t measuredOver(int64_t cycle, int64_t measured) {
    return std::max(measured, cycle);
}

// Every kind, OSCAR's then TOC's, by name, with its row.
struct OutsideKind {
    std::string name;
    std::function<bench::GrowthRow(bench::Mode, int64_t warm, int64_t measured)> row;
};

inline const std::vector<OutsideKind>& outsideKinds() {
    static const std::vector<OutsideKind> kinds = [] {
        std::vector<OutsideKind> all;
        for (const SNACKind& kind : oscarKinds()) {
            all.push_back({kind.name, [&kind](bench::Mode mode, int64_t warm, int64_t measured) {
                               aimtest::LoopbackOSCARServer& server = oscarServer();
                               return growthRow(
                                   kind.name, server, AIMProtocol::oscar, mode, warmPast(kind.fills, warm),
                                   measuredOver(kind.cycle, measured), [&](int64_t n) {
                                       server.sendSnacTo(member, kind.family, kind.subtype, kind.body(n));
                                   });
                           }});
        }
        for (const LineKind& kind : tocKinds()) {
            all.push_back({kind.name, [&kind](bench::Mode mode, int64_t warm, int64_t measured) {
                               aimtest::LoopbackTOCServer& server = tocServer();
                               return growthRow(kind.name, server, AIMProtocol::toc, mode,
                                                warmPast(kind.fills, warm),
                                                measuredOver(kind.cycle, measured),
                                                [&](int64_t n) { server.inject(member, kind.line(n)); });
                           }});
        }
        return all;
    }();
    return kinds;
}

} // namespace velmorin::outside_catalogue
