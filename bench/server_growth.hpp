#pragma once
// The growth table's rows for the Velmorin server's kinds (catalogue_growth.hpp): Ada signed on to the
// loopback server with her usual windows (signed_on_world.hpp), in the row's mode, each message of the
// kind handed to her session with its senders named as the row says.
#include "bench/catalogue_growth.hpp"
#include "bench/quiet_world.hpp"
#include "bench/signed_on_world.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QCoreApplication>
#include <QDir>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::bench {

// Ada's world in one of the table's modes, with a log folder of its own: what a row measures on disk is
// the row's.
struct GrowthWorld {
    explicit GrowthWorld(Mode mode)
        : emptied(logFolder()), world(logsIMs(mode), mode == Mode::saveChatRooms) {
        if (mode == Mode::away) {
            world.session.client->account().setAway("Out for lunch");
        }
        if (mode == Mode::sixteenWindows) {
            // Five are open already: IMs with eleven more names make sixteen.
            for (int i = 0; i < 11; ++i) {
                world.session.windows->open("im", "pal" + std::to_string(i));
            }
        }
        QCoreApplication::processEvents();
    }
    static QString logFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Velmorin Logs"; }

    struct Emptied {
        explicit Emptied(const QString& folder) { QDir(folder).removeRecursively(); }
    } emptied;
    SignedOnWorld world;
};

// One kind's row in a world: `warm` messages, then `measured` more.
template <class Payload>
GrowthRow serverGrowth(std::string_view kind, GrowthWorld& in, Senders senders, Mode mode, int64_t warm,
                       int64_t measured) {
    GrowthRow row{
        .kind = std::string(kind), .senders = senders, .mode = mode, .warm = warm, .measured = measured};
    SignedOnWorld& world = in.world;
    OpenPlaces places = world.places;
    nameSenders(places, senders, "Ada");
    ChatClient& client = *world.session.client;
    bool settled = true;
    measureGrowth(
        row, GrowthWorld::logFolder(),
        [&](int64_t n) {
            client.handle(ServerMessage(CatalogueMessage(n, places).make<Payload>()));
            QCoreApplication::processEvents();
            // Outside a running event loop, widgets let go with deleteLater() would wait for ever.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            world.server.forgetReceived();
        },
        [&] {
            settled = settleUntilQuiet([&] {
                          if (world.session.logs) {
                              world.session.logs->flush();
                          }
                      }) &&
                      settled;
            // What the client answered is the server's to keep, not the client's growth.
            world.server.forgetReceived();
        });
    if (!settled) {
        row.unfinished = "the world didn't settle within 10 s";
    }
    return row;
}

// Every kind of the server's, by name, with its row.
struct ServerKind {
    std::string name;
    std::function<GrowthRow(GrowthWorld&, Senders, Mode, int64_t warm, int64_t measured)> row;
};

inline const std::vector<ServerKind>& serverKinds() {
    static const std::vector<ServerKind> kinds = [] {
        std::vector<ServerKind> all;
        ForEachRow<ServerCases::Families>::run([&]<class Row>() {
            all.push_back(
                {std::string(Row::name),
                 [](GrowthWorld& world, Senders senders, Mode mode, int64_t warm, int64_t measured) {
                     return serverGrowth<typename Row::Type>(Row::name, world, senders, mode, warm, measured);
                 }});
        });
        return all;
    }();
    return kinds;
}

} // namespace velmorin::bench
