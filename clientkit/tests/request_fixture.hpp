#pragma once
// A signed-on session against the loopback server for the request tests. Once signed on the server
// stops answering by itself, so each test answers the requests it reads, with their tags. Its members
// are compiled once, in session_fixtures.cpp: inline, every test file built them again.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/idle_source.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/recording_services.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmorin::testing {

class RequestTest : public ::testing::Test {
protected:
    static constexpr const char* member = "Ada";

    explicit RequestTest(LoopbackServer::Options options = {});
    ~RequestTest() override;

    void SetUp() override;
    void TearDown() override;

    // The n-th message of case T the client sent (from 1), with its tag; waits for it.
    template <class T> std::pair<T, std::optional<int64_t>> sent(std::size_t n = 1) {
        std::vector<std::pair<T, std::optional<int64_t>>> found;
        eventually([&] {
            found.clear();
            for (const auto& entry : server.received()) {
                if (const T* message = std::get_if<T>(&entry.message)) {
                    found.emplace_back(*message, entry.tag);
                }
            }
            return found.size() >= n;
        });
        if (found.size() < n) {
            ADD_FAILURE() << "the client did not send the message";
            return {};
        }
        return found[n - 1];
    }

    // The tag of the n-th request of case T.
    template <class T> int64_t tagOf(std::size_t n = 1) {
        const auto tag = sent<T>(n).second;
        EXPECT_TRUE(tag.has_value()) << "the message went without a tag";
        return tag.value_or(-1);
    }

    // The two-way wait: everything the client sent has reached the server, and everything the server
    // sent has been read.
    void roundTrip();

    // How many messages of case T the client has sent by now.
    template <class T> std::size_t count() {
        roundTrip();
        return server.receivedOf<T>().size();
    }

    // What the completions heard, in order, and a completion that records into it.
    using Answers = std::shared_ptr<std::vector<std::optional<std::string>>>;
    static Answers answers();
    static ChatClient::RefusalDone recorder(const Answers& heard);

    // Sends the answer and waits until the session has read it.
    void answer(const ServerMessage& message, int64_t tag);

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
    std::shared_ptr<RecordingTranscripts> transcripts = std::make_shared<RecordingTranscripts>();
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<RecordingNetworks> networks = std::make_shared<RecordingNetworks>();
    // A test replaces it before SetUp to give the session an encryption client.
    std::shared_ptr<EncryptionLink> encryption = std::make_shared<EncryptionLink>();
    // Nobody is idle until a test says so.
    ManualIdleSource idle;
    LoopbackServer server;
    std::unique_ptr<ChatClient> client;
};

} // namespace velmorin::testing
