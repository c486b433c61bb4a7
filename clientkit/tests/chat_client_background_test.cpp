// The application's background state: reported to a server that keeps devices, and the way back to
// the front checks the connection or retries it at once.
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;

class BackgroundTest : public RequestTest {
protected:
    BackgroundTest() : RequestTest(testing::LoopbackServer::Options::withCapabilities({"devices"})) {}
};

TEST_F(BackgroundTest, TheBackgroundIsReportedOnChangeAndTheForegroundRetriesAtOnce) {
    client->setBackground(true);
    client->setBackground(true);
    EXPECT_EQ(count<client::SetBackground>(), 1U);
    EXPECT_TRUE(sent<client::SetBackground>().first.background);

    // Back in front while signed on: the connection is checked with a ping.
    const std::size_t pings = server.receivedOf<client::Ping>().size();
    client->setBackground(false);
    EXPECT_FALSE(sent<client::SetBackground>(2).first.background);
    sent<client::Ping>(pings + 1);

    client->setBackground(true);
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    const int connections = server.connectionsAccepted();
    // Back in front while reconnecting: the retry comes now, not when the reconnect timer runs out.
    client->setBackground(false);
    ASSERT_TRUE(testing::eventually([&] { return server.connectionsAccepted() > connections; }));
}

} // namespace
} // namespace velmorin
