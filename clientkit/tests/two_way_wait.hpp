#pragma once
// The one wait of the session tests against the loopback server: until the session has read
// everything the server sent so far and the server has read everything the session sent. A ping goes
// out behind the session's messages and its answer comes back behind the server's, since one
// connection keeps its order both ways. A check that something was *not* sent holds only after it.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace velmorin::testing {

inline void settle(ChatClient& client, LoopbackServer& server) {
    auto answered = std::make_shared<bool>(false);
    std::size_t ponged = server.receivedOf<client::Ping>().size();
    client.ask(client::Ping{}, [answered](const std::optional<ServerMessage>&) { *answered = true; });
    // A stalled server answers nothing: the test answers in its place every ping from here on, since a
    // heartbeat may be on its way as well, so this one is answered whichever comes first.
    ASSERT_TRUE(eventually([&] {
        if (server.stalled()) {
            std::size_t index = 0;
            for (const auto& entry : server.received()) {
                if (!std::holds_alternative<client::Ping>(entry.message)) {
                    continue;
                }
                if (index++ >= ponged && entry.tag) {
                    server.send(client.account().screenName(), server::Pong{}, entry.tag);
                }
            }
            ponged = std::max(ponged, index);
        }
        return *answered;
    }));
}

} // namespace velmorin::testing
