#pragma once
// A signed-on session against the loopback server for the request tests. Once signed on the server
// stops answering by itself, so each test answers the requests it reads, with their tags.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmorin::testing {

inline bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 15'000); }

// Records what the session asks of the desktop.
struct RequestPlatform : ClientPlatform {
    void play(SoundEvent, const std::string&) override {}
    void open(const QUrl& url) override { opened.push_back(url.toString(QUrl::FullyEncoded).toStdString()); }
    void requestAttention() override {}
    void activate() override { ++activations; }

    std::vector<std::string> opened;
    int activations = 0;
};

struct RequestTranscripts : Transcripts {
    void record(const ChatLine& line, const Conversation& in) override {
        if (const auto* room = std::get_if<Room>(&in)) {
            roomLines.push_back(room->room + ": " + line.text);
        }
        if (const auto* im = std::get_if<IM>(&in)) {
            imLines.push_back(im->me + " with " + im->buddy + ": " + line.text);
        }
    }
    std::vector<std::string> roomLines;
    // "me with buddy: text"
    std::vector<std::string> imLines;
};

struct RequestSounds : SoundPlayer {
    void play(SoundEvent event) override { played.push_back(event); }
    std::vector<SoundEvent> played;
};

// What the outside networks were told, one entry a call.
struct RequestNetworks : OutsideNetworksLink {
    void setAway(const std::optional<std::string>& message) override { away.push_back(message); }
    void setIdle(const std::optional<QDateTime>& since) override { idle.push_back(since); }
    void setVelmorinInvisible(bool invisible) override { invisibility.push_back(invisible); }
    std::vector<std::optional<std::string>> away;
    std::vector<std::optional<QDateTime>> idle;
    std::vector<bool> invisibility;
};

class RequestTest : public ::testing::Test {
protected:
    static constexpr const char* member = "Ada";

    explicit RequestTest(LoopbackServer::Options options = {}) : server(std::move(options)) {}

    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        Platform::setCurrent(platform);
        server.addAccount(member, "lovelace");
        ChatClient::Environment environment{
            .defaults = defaults.get(), .timers = &timers, .idle = &idle, .random = [] { return 0.5; }};
        environment.services.transcripts = transcripts;
        environment.services.sounds = sounds;
        environment.services.networks = networks;
        environment.services.encryption = encryption;
        client = std::make_unique<ChatClient>(std::move(environment));
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = member, .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        server.setStalled(true);
        // Only what the test itself causes.
        sounds->played.clear();
    }

    void TearDown() override {
        client.reset();
        Platform::setCurrent(nullptr);
    }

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

    // A ping that the test answers by hand: once its answer is read, everything the client sent
    // before has reached the server and everything the server sent before has been read, since one
    // connection keeps its order both ways.
    void roundTrip() {
        auto answered = std::make_shared<bool>(false);
        const std::size_t before = server.receivedOf<client::Ping>().size();
        client->request(client::Ping{}, [answered](const ServerMessage&) { return *answered = true; });
        const auto tag = sent<client::Ping>(before + 1).second;
        ASSERT_TRUE(tag.has_value());
        server.send(member, server::Pong{}, tag);
        ASSERT_TRUE(eventually([&] { return *answered; }));
    }

    // How many messages of case T the client has sent by now.
    template <class T> std::size_t count() {
        roundTrip();
        return server.receivedOf<T>().size();
    }

    // Sends the answer and waits until the session has read it.
    void answer(const ServerMessage& message, int64_t tag) {
        server.send(member, message, tag);
        roundTrip();
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RequestPlatform> platform = std::make_shared<RequestPlatform>();
    std::shared_ptr<RequestTranscripts> transcripts = std::make_shared<RequestTranscripts>();
    std::shared_ptr<RequestSounds> sounds = std::make_shared<RequestSounds>();
    std::shared_ptr<RequestNetworks> networks = std::make_shared<RequestNetworks>();
    // A test replaces it before SetUp to give the session an encryption client.
    std::shared_ptr<EncryptionLink> encryption = std::make_shared<EncryptionLink>();
    // Nobody is idle until a test says so.
    ManualIdleSource idle;
    LoopbackServer server;
    std::unique_ptr<ChatClient> client;
};

} // namespace velmorin::testing
