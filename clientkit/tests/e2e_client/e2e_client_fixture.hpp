/*
 * Builds complete chat devices around one loopback server per test, so that tests can send
 * encrypted messages between members and look at both ends. Signing a device on creates its
 * session, makes its encryption client on first use, and publishes its keys unless told not to.
 * The client asks the server through whatever session the device has at that moment, and incoming
 * messages come back through the recording link, which sorts them into lists. Folder, keyring and
 * client stay with the device when it signs off, so it can sign on again as the same device.
 * Callback operations are turned into plain return values by waiting, with an empty result
 * standing for a timeout.
 */
#pragma once
// Members' devices chatting through the loopback server's encryption relay. Each device is a headless
// session for the connection and an encryption client over a vault in its own temporary folder; the
// small link below is all the session side the client needs (its ask and its delivery of encrypted IMs).
#include "clientkit/e2e/client/e2e_client.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/services/encryption_link.hpp"
#include "clientkit/tests/e2e_store/vault_fixture.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/wire/line_codec.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmorin::testing {

// Runs an operation that completes through a callback and waits for its result.
template <typename T> std::optional<T> awaited(const std::function<void(std::function<void(T)>)>& start) {
    // The result is shared with the callback, which holds its own reference. If the wait gives up
    // and the callback runs later, it still writes into live memory and not into a stack frame
    // that is gone.
    auto result = std::make_shared<std::optional<T>>();
    start([result](T value) { *result = std::move(value); });
    if (!eventually([&] { return result->has_value(); })) {
        return std::nullopt;
    }
    return std::move(*result);
}

// What the session side must give the client: its ask, and the encrypted IMs the dispatch hands over.
// It records what came out, and does with controls what the session's history side will do.
class RecordingLink final : public EncryptionLink {
public:
    // Null until signOn has made the client, and running() reports just that. receive and
    // devicesChanged use it without checking.
    std::shared_ptr<E2EClient> client;
    std::vector<E2EReceived> delivered;
    std::vector<E2EMessage> failed;
    // Key requests from the member's other devices: device id and name.
    std::vector<std::pair<std::string, std::string>> requests;
    // Runs when a message is delivered, before the next opens.
    std::function<void(const E2EReceived&)> onDelivered;

    bool running() const override { return client != nullptr; }
    void receive(const std::vector<E2EMessage>& messages, bool) override {
        // Both callbacks capture this, so the link has to outlive any opening still under way.
        client->receive(
            messages,
            [this](const E2EReceived& received) {
                // Controls are kept out of delivered, so tests that look through it see chat
                // messages only. Each control is applied to the client, and one that asks for the
                // history key is noted in requests first.
                if (received.control) {
                    if (received.control->wantsHistoryKey) {
                        requests.emplace_back(*received.control->wantsHistoryKey,
                                              utf8Or(received.control->name));
                    }
                    client->apply(*received.control);
                } else {
                    delivered.push_back(received);
                }
                // Runs for controls as well, and after the sorting above, so the hook already sees
                // the message recorded or the control applied.
                if (onDelivered) {
                    onDelivered(received);
                }
            },
            [this](const E2EMessage& message) { failed.push_back(message); });
    }
    void devicesChanged(int64_t number) override { client->devicesChanged(number); }

    bool hasDelivered(const std::string& text) const {
        return std::any_of(delivered.begin(), delivered.end(),
                           [&](const E2EReceived& one) { return one.text == text; });
    }
};

// One device of one member.
struct TestDevice {
    std::string name;
    std::string password;
    // Lives as long as the device, not the session, so the vault's files are still there when the
    // device signs on again. QTemporaryDir deletes the folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    std::unique_ptr<FlakyKeychain> keychain = std::make_unique<FlakyKeychain>();
    // Points to the device's own keychain unless device() is given another one, which must then
    // outlive this device. The initializer reads keychain, so it has to stay declared after it.
    KeychainBackend* keyring = keychain.get();
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
    // Declared last and so destroyed first: its environment was built from defaults, timers and
    // link, which must still exist while the session goes down.
    std::unique_ptr<ChatClient> session;

    // Makes a new vault object on each call, always over the same folder and the current keyring.
    // That is how madeAgain reaches the data the first client stored.
    E2EVault vault() const {
        return E2EVault(std::filesystem::path(folder->path().toStdString()) / "E2E", "Velmorin E2E test",
                        *keyring);
    }
    // Valid only once signOn has put a client in the link.
    E2EClient& client() const { return *link->client; }
};

class E2EClientTest : public ::testing::Test {
protected:
    // Static, because the server member's initializer calls it while the fixture is still being
    // constructed.
    static LoopbackServerOptions options() {
        return LoopbackServerOptions::withCapabilities({"e2e", "history"});
    }

    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "lovelace");
        server.addAccount("Grace", "hopper");
    }

    // The account must have been added to the server, as the lookup's result is dereferenced
    // unchecked.
    int64_t number(const std::string& name) { return server.account(name)->number; }

    // Signs a session on, makes its encryption client and publishes its keys.
    std::unique_ptr<TestDevice> device(const std::string& name, const std::string& password,
                                       KeychainBackend* keyring = nullptr) {
        // Allocated on the heap because the client's ask callback keeps a reference to the device,
        // whose address must therefore not change. The keyring is replaced before signOn, which
        // opens the vault with it.
        auto made = std::make_unique<TestDevice>();
        made->name = name;
        made->password = password;
        if (keyring != nullptr) {
            made->keyring = keyring;
        }
        signOn(*made);
        return made;
    }

    void signOn(TestDevice& device, bool publish = true) {
        ChatClient::Environment environment = testing::sessionEnvironment(*device.defaults, device.timers);
        // Must be set before the environment is moved into the session on the next line.
        environment.services.encryption = device.link;
        device.session = std::make_unique<ChatClient>(std::move(environment));
        device.session->signOn(
            {.host = "127.0.0.1", .port = server.port(), .name = device.name, .password = device.password});
        EXPECT_TRUE(eventually([&] { return device.session->state() == ChatClient::State::signedOn; }));
        // On a later sign-on the link still has its client, so only the session is new and the
        // client carries on with the state it had.
        if (!device.link->client) {
            auto made = awaited<E2EClient::Made>([&](auto done) {
                E2EClient::make({.account = number(device.name),
                                 .host = "127.0.0.1",
                                 .vault = device.vault(),
                                 .claim = {.typed = Keychain::account(device.name, "127.0.0.1")},
                                 .ask =
                                     [&device](const ClientMessage& message, E2EClient::Reply reply) {
                                         // The session is looked up on every ask and not captured
                                         // once, so the same client works across sign-offs. While
                                         // there is none, the reply is an immediate nullopt, and
                                         // the operation need not wait for an answer that cannot
                                         // come.
                                         if (device.session == nullptr) {
                                             reply(std::nullopt);
                                             return;
                                         }
                                         device.session->ask(message, std::move(reply));
                                     }},
                                done);
            });
            // A failed assertion leaves signOn here, before the publishing below would dereference
            // a client that was never made.
            ASSERT_TRUE(made.has_value());
            ASSERT_TRUE(std::holds_alternative<std::shared_ptr<E2EClient>>(*made))
                << std::get<std::string>(*made);
            device.link->client = std::get<std::shared_ptr<E2EClient>>(*made);
        }
        if (publish) {
            // awaited gives an optional, so comparing with true fails both when publishing reports
            // false and when it times out.
            EXPECT_EQ(awaited<bool>([&](auto done) {
                          device.client().publish(std::string(E2EPublish::ownDeviceName),
                                                  std::string(E2EPublish::ownPlatform), done);
                      }),
                      true);
        }
    }

    // A client made again over the device's vault, with no session to ask.
    std::optional<E2EClient::Made> madeAgain(TestDevice& device) {
        // The result is handed to the caller and the link keeps its own client. An empty optional
        // means a timeout; a client that could not be made comes back as the text inside Made.
        return awaited<E2EClient::Made>([&](auto done) {
            E2EClient::make({.account = number(device.name),
                             .host = "127.0.0.1",
                             .vault = device.vault(),
                             .claim = {.typed = Keychain::account(device.name, "127.0.0.1")},
                             .ask = {}},
                            done);
        });
    }

    void signOff(TestDevice& device) {
        // The count is read before signing off, then the wait lasts until the server has fewer
        // connections. The test thus continues only after the server has seen the device leave.
        const int open = server.openConnections();
        device.session->signOff();
        EXPECT_TRUE(eventually([&] { return server.openConnections() < open; }));
        // With the session gone, the client's asks are answered with nullopt until the next
        // signOn.
        device.session.reset();
    }

    E2EClient::Sent sent(TestDevice& from, const std::string& to, const std::string& text,
                         std::optional<int64_t> toNumber = std::nullopt) {
        auto result = awaited<E2EClient::Sent>(
            [&](auto done) { from.client().send(E2EPayload{.text = text}, to, toNumber, from.name, done); });
        EXPECT_TRUE(result.has_value());
        // A timeout is turned into a Failed outcome, so callers can go on to accepted or failure
        // without handling a missing result.
        return result.value_or(E2EClient::Sent{E2EClient::Sent::Failed{"timed out"}});
    }

    static std::optional<server::Sent> accepted(const E2EClient::Sent& sent) {
        // Two layers are unpacked: the outcome must hold a server message, and that message must
        // be a Sent. A local failure or any other reply from the server gives nullopt.
        if (const auto* reply = std::get_if<ServerMessage>(&sent.outcome)) {
            if (const auto* ok = std::get_if<server::Sent>(reply)) {
                return *ok;
            }
        }
        return std::nullopt;
    }
    static std::string failure(const E2EClient::Sent& sent) {
        // Empty for every outcome that is not Failed, so an empty text alone does not prove
        // acceptance; accepted tells that.
        const auto* failed = std::get_if<E2EClient::Sent::Failed>(&sent.outcome);
        return failed != nullptr ? failed->text : "";
    }

    // Everything the server was sent, as the lines that crossed the wire.
    std::string wire() const {
        // Encodes each received message again with its tag, giving one text in which a test can
        // search for words that should not have crossed in the clear.
        std::string all;
        for (const auto& entry : server.received()) {
            all += LineCodec::encode(entry.message, entry.tag);
        }
        return all;
    }

    template <typename T> std::size_t count() const { return server.receivedOf<T>().size(); }

    // A non-static member, so every test gets its own server with no accounts or messages left
    // from another; SetUp then adds the two members.
    LoopbackServer server{options()};
};

} // namespace velmorin::testing
