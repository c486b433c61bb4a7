// The connection as the windows read it, apart from the session: it follows a sign-on and a sign-off
// on the loopback server, and says so through its own signals.
#include "clientkit/tests/session_test_fixture.hpp"

#include <QSignalSpy>

namespace velmorin {
namespace {

using testing::eventually;
using testing::LoopbackServer;
using State = ConnectionStatus::State;

// Takes one client through sign-on, a statistics message and sign-off, reading the results only
// through its ConnectionStatus. A slot collects the states and two spies count the other signals,
// all connected before the sign-on so that no change is missed. The spies are not cleared in
// between, so the counts after the sign-off include those from the sign-on.
class ConnectionStatusTest : public testing::SessionTest {};

TEST_F(ConnectionStatusTest, FollowsTheSessionThroughASignOnAndASignOff) {
    LoopbackServer server(LoopbackServer::Options::withCapabilities({"recovery"}));
    server.addAccount("Ada", "lovelace");
    auto client = makeClient();
    const ConnectionStatus& connection = client->connectionStatus();
    std::vector<State> states;
    // The signal's slot reads the state back from the object, so the new state must be in place
    // before the signal goes out.
    QObject::connect(&connection, &ConnectionStatus::stateChanged,
                     [&] { states.push_back(connection.state()); });
    QSignalSpy capabilities(&connection, &ConnectionStatus::serverCapabilitiesChanged);
    QSignalSpy stats(&connection, &ConnectionStatus::statsChanged);
    EXPECT_EQ(connection.state(), State::signedOff);
    EXPECT_EQ(connection.serverHost(), std::nullopt);

    client->signOn(details(server));
    ASSERT_TRUE(eventually([&] { return connection.state() == State::signedOn; }));
    server.send("Ada", server::Stats{.current = PublicStats{.online = 3, .rooms = 1}});
    ASSERT_TRUE(eventually([&] { return connection.stats().has_value(); }));
    EXPECT_EQ(connection.stats()->online, 3);
    // The whole list is compared, so a state announced twice would fail here as well as a missing
    // one.
    EXPECT_EQ(states, (std::vector<State>{State::connecting, State::signedOn}));
    EXPECT_EQ(connection.serverHost(), "127.0.0.1");
    EXPECT_EQ(connection.connectedServer(), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(capabilities.count(), 1);
    EXPECT_TRUE(connection.serverSupports("recovery"));
    EXPECT_FALSE(connection.serverSupports("twoFactor"));
    EXPECT_EQ(stats.count(), 1);

    // The checks below run without eventually, so the sign-off must change the state and clear the
    // values before it returns.
    client->signOff();
    EXPECT_EQ(states.back(), State::signedOff);
    EXPECT_EQ(connection.serverHost(), std::nullopt);
    EXPECT_EQ(connection.connectedServer(), std::nullopt);
    // One signal came with the sign-on's capabilities and the second with their clearing; the
    // statistics count reaches 2 the same way.
    EXPECT_EQ(capabilities.count(), 2);
    EXPECT_FALSE(connection.serverSupports("recovery"));
    EXPECT_EQ(stats.count(), 2);
    EXPECT_EQ(connection.stats(), std::nullopt);
}

} // namespace
} // namespace velmorin
