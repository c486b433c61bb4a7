#pragma once
// A session signed on to the loopback server, with services that record what the session asked of
// them: sounds played, the outside networks told, and the hooks given to the appearance and locker stores.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/recording_services.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace velmorin::testing {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { Keychain::setBackend(makeMemoryKeychain()); }

    std::unique_ptr<ChatClient> makeClient() {
        ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers, .random = [] { return 0.5; }};
        environment.services.sounds = sounds;
        environment.services.networks = networks;
        environment.services.appearance = appearance;
        environment.services.locker = locker;
        return std::make_unique<ChatClient>(std::move(environment));
    }

    static ChatClient::SignOnDetails details(const LoopbackServer& server, std::string name = "Ada",
                                             std::string password = "lovelace") {
        return {.host = "127.0.0.1", .port = server.port(), .name = std::move(name), .password = std::move(password)};
    }

    // Ada signed on to the server; the sounds of signing on are forgotten.
    std::unique_ptr<ChatClient> signedOnClient(LoopbackServer& server) {
        if (server.account("Ada") == nullptr) {
            server.addAccount("Ada", "lovelace");
        }
        auto client = makeClient();
        client->signOn(details(server));
        EXPECT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        sounds->played.clear();
        return client;
    }

    // Sends a message to Ada and waits until the session has read everything sent before it, by
    // following it with a presence of a marker buddy.
    void deliver(LoopbackServer& server, ChatClient& client, const ServerMessage& message) {
        server.send("Ada", message);
        const std::string marker = "marker" + std::to_string(++markers_);
        server.send("Ada", server::PresenceMessage{.buddy = Presence{.name = marker, .status = Status::offline}});
        ASSERT_TRUE(eventually([&] { return client.buddies().contains(marker); }));
        Buddies buddies = client.buddies();
        buddies.erase(marker);
        client.setBuddies(buddies);
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<RecordingNetworks> networks = std::make_shared<RecordingNetworks>();
    std::shared_ptr<RecordingAppearance> appearance = std::make_shared<RecordingAppearance>();
    std::shared_ptr<RecordingLocker> locker = std::make_shared<RecordingLocker>();

private:
    int markers_ = 0;
};

} // namespace velmorin::testing
