// An outside account beside a real session on the Velmorin loopback server: it signs on and off with
// the session, follows its away message and invisibility, and its misses reach the Velmorin server.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/outside/outside_fixture.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "testing/aim/loopback_oscar_server.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

namespace velmorin::test {
namespace {

using namespace std::chrono_literals;

// Runs a ChatClient and an outside account store against two loopback servers, one for each
// network. The client is given the same Networks object the test holds, so whatever the session
// does to the outside account can be read from store.
class BesideSession : public OutsideFixture {
protected:
    void SetUp() override {
        // The server has to be running before its port is copied into Ann's account below.
        ASSERT_TRUE(aim.start());
        aim.addAccount("Ann Example", "ann-pass", {{"Buddies", {"Bob Smith"}}});
        aim.addAccount("Bob Smith", "bob-pass", {{"Friends", {"Ann Example"}}});
        velmorin.addAccount("Ada", "lovelace");
        store = std::make_shared<Networks>(*defaults, services(false));
        ann = NetworkAccount::make("Ann Example");
        ann.host = "127.0.0.1";
        ann.port = aim.port();
        store->save(ann, "ann-pass");
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        // This must be set before the environment is moved into the client. Otherwise the session
        // would not drive the store that the tests look at.
        environment.services.networks = store;
        client = std::make_unique<ChatClient>(std::move(environment));
    }
    NetworkConnection& annConnection() {
        // The result is dereferenced unchecked, so the account has to be in the store already, as
        // SetUp sees to.
        return *store->connection(QUuid::fromString(QString::fromStdString(ann.id)));
    }
    bool eventually(const std::function<bool()>& condition) {
        return velmorin::testing::eventually(condition, waitMs);
    }
    void signOnToVelmorin() {
        client->signOn({.host = "127.0.0.1", .port = velmorin.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    }

    // Members are destroyed in reverse order: the client goes first, then the store, and the two
    // servers last, so neither server disappears under a live connection.
    aimtest::LoopbackOSCARServer aim;
    velmorin::testing::LoopbackServer velmorin{
        velmorin::testing::LoopbackServer::Options::withCapabilities({"networkMisses"})};
    std::shared_ptr<Networks> store;
    NetworkAccount ann;
    std::unique_ptr<ChatClient> client;
};

TEST_F(BesideSession, SignsOnFollowsAndSignsOffWithTheSession) {
    // Bob watches from a store of his own.
    OutsideMember bob(services(false), "Bob Smith", AIMProtocol::oscar, aim.port(), "bob-pass");
    // Bob's store has no ChatClient, so the test itself tells it that Velmorin signed on. He is
    // online before Ann, ready to see her arrive.
    bob.networks->velmorinDidSignOn();
    NetworkConnection& bobConnection = bob.connection();
    ASSERT_TRUE(eventually([&] { return bobConnection.isOnline(); }));

    signOnToVelmorin();
    // Nothing here signs Ann on directly; her connection follows the Velmorin sign-on alone.
    ASSERT_TRUE(eventually([&] { return annConnection().isOnline(); }))
        << annConnection().state().text.sent();
    // Bob knows her under the normalized key, "annexample" for "Ann Example". The contains check
    // comes first because she may not be listed yet.
    ASSERT_TRUE(eventually([&] {
        return bobConnection.buddies().contains("annexample") &&
               bobConnection.buddies().at("annexample").online;
    }));

    client->account().setAway("out to lunch");
    // Ann's own connection has the away message at once, while Bob's view has to be waited for,
    // since the news travels through the server.
    EXPECT_EQ(annConnection().awayMessage(), "out to lunch");
    ASSERT_TRUE(eventually([&] { return bobConnection.buddies().at("annexample").away; }))
        << "the away message reaches the outside network";
    client->account().setInvisible(true);
    EXPECT_TRUE(annConnection().invisible());

    client->signOff();
    ASSERT_TRUE(eventually([&] { return annConnection().state() == NetworkConnection::State::offline(); }));
    ASSERT_TRUE(eventually([&] { return !bobConnection.buddies().at("annexample").online; }));
    // The away message and invisibility belong to the session, so its end clears both from the
    // store and a later session does not inherit them.
    EXPECT_EQ(store->awayMessage(), std::nullopt);
    EXPECT_FALSE(store->velmorinInvisible());
}

TEST_F(BesideSession, AMissReachesTheVelmorinServer) {
    signOnToVelmorin();
    ASSERT_TRUE(eventually([&] { return annConnection().isOnline(); }));
    // FLAP channel 2 carries SNAC data. Family 0x0005 with subtype 0x0002 is one the client does
    // not handle, and it comes back in the report as "0x05/0x02".
    aim.inject("Ann Example", aimtest::flap(2, 9, aimtest::snacBytes(0x0005, 0x0002, 0, "x")));
    ASSERT_TRUE(eventually([&] { return !store->unreported().empty(); }));
    // These are the fixture's timers, so the ten seconds pass at once. The miss is already known
    // to be in the store, which means there is something to report when they fire.
    timers.advance(10s);
    ASSERT_TRUE(eventually([&] { return !velmorin.receivedOf<client::ReportNetworkMisses>().empty(); }));
    const auto report = velmorin.receivedOf<client::ReportNetworkMisses>().front();
    EXPECT_EQ(report.network, "other");
    EXPECT_EQ(report.protocol, "oscar");
    EXPECT_EQ(report.misses, (std::vector<NetworkMiss>{{"unhandled", "0x05/0x02", "online"}}));
    // A reported miss leaves the list, so it is not sent a second time.
    EXPECT_TRUE(store->unreported().empty());
}

} // namespace
} // namespace velmorin::test
