#pragma once
// A session signed on to the loopback server, with services that record what the session asked of
// them: sounds played, the outside networks told, and the hooks given to the appearance and locker stores.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/recording_services.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace velmorin::testing {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { Keychain::setBackend(makeMemoryKeychain()); }

    std::unique_ptr<ChatClient> makeClient() {
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.sounds = sounds;
        environment.services.networks = networks;
        environment.services.appearance = appearance;
        environment.services.locker = locker;
        return std::make_unique<ChatClient>(std::move(environment));
    }

    static ChatClient::SignOnDetails details(const LoopbackServer& server, std::string name = "Ada",
                                             std::string password = "lovelace") {
        return {.host = "127.0.0.1",
                .port = server.port(),
                .name = std::move(name),
                .password = std::move(password)};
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

    // Sends a message to Ada and waits until the two sides have read each other out.
    void deliver(LoopbackServer& server, ChatClient& client, const ServerMessage& message) {
        server.send("Ada", message);
        settle(client, server);
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<RecordingNetworks> networks = std::make_shared<RecordingNetworks>();
    std::shared_ptr<RecordingAppearance> appearance = std::make_shared<RecordingAppearance>();
    std::shared_ptr<RecordingLocker> locker = std::make_shared<RecordingLocker>();
};

} // namespace velmorin::testing
