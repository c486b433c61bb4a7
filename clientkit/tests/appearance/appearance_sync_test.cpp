// Two sessions of one member on the loopback server keep one appearance: a change on one reaches the
// other, and a change made while signed off wins over the server's copy at the next sign-on.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/appearance/appearance_fixtures.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

namespace velmorin {
namespace {

using testing::eventually;

using testing::LoopbackServer;

// One device of the member: its own settings, store and session.
struct Device {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::shared_ptr<AppearanceStore> store = std::make_shared<AppearanceStore>(*defaults);
    ManualTimers timers;
    std::unique_ptr<ChatClient> client;

    Device() {
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.appearance = store;
        client = std::make_unique<ChatClient>(std::move(environment));
    }
    bool signOn(const LoopbackServer& server) {
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        return eventually([&] { return client->state() == ChatClient::State::signedOn; });
    }
    bool marked() const { return defaults->flag(AppearanceStore::unsyncedKey).value_or(false); }
};

TEST(AppearanceSync, TwoDevicesOfOneMemberKeepOneLook) {
    Keychain::setBackend(makeMemoryKeychain());
    LoopbackServer server(LoopbackServer::Options::withCapabilities({"appearance"}));
    server.addAccount("Ada", "lovelace");
    Device desk;
    Device laptop;

    // The laptop changes its look while signed off: kept and marked.
    laptop.store->choose("ocean");
    EXPECT_TRUE(laptop.marked());
    EXPECT_FALSE(laptop.store->hasSender());

    // The desk, signed on, sends its change at once; the server keeps it.
    ASSERT_TRUE(desk.signOn(server));
    ASSERT_TRUE(desk.store->hasSender());
    desk.store->choose(AppearanceMode::dark);
    ASSERT_TRUE(eventually([&] { return server.account("Ada")->appearance.has_value(); }));
    EXPECT_EQ(server.account("Ada")->appearance, (Appearance{.mode = AppearanceMode::dark}));
    EXPECT_FALSE(desk.marked());

    // The laptop signs on: the server's copy meets its mark, so the laptop's own look goes out and the
    // desk takes it.
    ASSERT_TRUE(laptop.signOn(server));
    const Appearance laptopLook{.colorway = "ocean"};
    ASSERT_TRUE(eventually([&] { return desk.store->appearance() == laptopLook; }));
    EXPECT_EQ(laptop.store->appearance(), laptopLook);
    EXPECT_FALSE(laptop.marked());
    EXPECT_EQ(server.account("Ada")->appearance, laptopLook);

    // From now on each change travels to the other device, also a pack choice.
    desk.store->update([](Appearance& appearance) { appearance.soundPack = "soft"; });
    const Appearance withPack{.colorway = "ocean", .soundPack = "soft"};
    ASSERT_TRUE(eventually([&] { return laptop.store->appearance() == withPack; }));
    EXPECT_EQ(laptop.defaults->jsonText(AppearanceStore::key), appearanceText(withPack));

    // Signing off takes the sender back: the next change is marked instead.
    laptop.client->signOff();
    ASSERT_TRUE(eventually([&] { return !laptop.store->hasSender(); }));
    laptop.store->choose("lime");
    EXPECT_TRUE(laptop.marked());
}

TEST(AppearanceSync, AServerWithoutTheCapabilityGetsNoSender) {
    Keychain::setBackend(makeMemoryKeychain());
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    Device desk;
    ASSERT_TRUE(desk.signOn(server));
    EXPECT_FALSE(desk.store->hasSender());
    desk.store->choose("lime");
    EXPECT_TRUE(desk.marked());
}

} // namespace
} // namespace velmorin
