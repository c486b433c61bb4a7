#pragma once
// A session signed on as Ada to the loopback server, with the sounds, chat-log lines and desktop
// effects it produces recorded, and a way to wait until the server's messages so far were applied.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/recording_services.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorin::testing {

class SignedOnSession : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        Platform::setCurrent(platform);
        server.addAccount("Ada", "lovelace");
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.sounds = sounds;
        environment.services.transcripts = logs;
        client = std::make_unique<ChatClient>(std::move(environment));
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        settle();
        sounds->played.clear();
    }

    void TearDown() override { Platform::setCurrent(nullptr); }

    // Sends the messages to Ada and waits until the session has applied them.
    void deliver(const std::vector<ServerMessage>& messages) {
        for (const ServerMessage& message : messages) {
            server.send("Ada", message);
        }
        settle();
    }
    void deliver(const ServerMessage& message) { deliver(std::vector<ServerMessage>{message}); }

    void settle() { testing::settle(*client, server); }

    LoopbackServer server;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<RecordingTranscripts> logs = std::make_shared<RecordingTranscripts>();
    std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
    std::unique_ptr<ChatClient> client;
};

} // namespace velmorin::testing
