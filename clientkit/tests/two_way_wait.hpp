#pragma once
// The one wait of the session tests against the loopback server: until the session has read
// everything the server sent so far and the server has read everything the session sent. A ping goes
// out behind the session's messages and its answer comes back behind the server's, since one
// connection keeps its order both ways. A check that something was *not* sent holds only after it.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velmorin::testing {

inline void settle(ChatClient& client, LoopbackServer& server) {
    auto answered = std::make_shared<bool>(false);
    const std::size_t pings = server.receivedOf<client::Ping>().size();
    client.ask(client::Ping{}, [answered](const std::optional<ServerMessage>&) { *answered = true; });
    if (server.stalled()) {
        // A stalled server answers nothing: the test answers the ping in its place once it arrived.
        std::optional<int64_t> tag;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::size_t seen = 0;
                for (const auto& entry : server.received()) {
                    if (std::holds_alternative<client::Ping>(entry.message) && seen++ >= pings && entry.tag) {
                        tag = entry.tag;
                    }
                }
                return tag.has_value() || *answered;
            },
            15'000));
        if (tag) {
            server.send(client.account().screenName(), server::Pong{}, tag);
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return *answered; }, 15'000));
}

} // namespace velmorin::testing
