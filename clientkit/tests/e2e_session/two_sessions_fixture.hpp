#pragma once
// Members' devices as whole sessions chatting end to end through the loopback server's relay, with real
// encryption clients over temporary vaults.
#include "clientkit/e2e/client/e2e_client.hpp"
#include "clientkit/e2e/client/e2e_notification.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/services/e2e_link.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/e2e_store/vault_fixture.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/recording_services.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/wire/line_codec.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>

namespace velmorin::testing {

// The real factory, remembering each client it made so a test can wait for them to end.
struct WatchedFactory final : EncryptionFactory {
    explicit WatchedFactory(E2EVault vault) : real(std::move(vault)) {}
    void make(EncryptionStart start, std::function<void(Made)> done) override {
        real.make(std::move(start), [this, done](Made made) {
            if (const auto* link = std::get_if<std::shared_ptr<EncryptionLink>>(&made)) {
                clients.push_back(std::static_pointer_cast<E2ELink>(*link)->client().shared_from_this());
            }
            done(std::move(made));
        });
    }
    E2ELinkFactory real;
    std::vector<std::weak_ptr<E2EClient>> clients;
};

// One device of one member: a session with its own settings, timers and vault.
struct Device {
    // Work in flight holds a client a little past its session; it must end before the keyring goes.
    ~Device() {
        session.reset();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(factory->clients.begin(), factory->clients.end(),
                                   [](const std::weak_ptr<E2EClient>& client) { return client.expired(); });
            },
            20'000));
    }

    std::string name;
    std::string password;
    QTemporaryDir folder;
    // A keyring the test can lock.
    std::unique_ptr<FlakyKeychain> keyring = std::make_unique<FlakyKeychain>();
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<WatchedFactory> factory = std::make_shared<WatchedFactory>(vault());
    std::unique_ptr<ChatClient> session;

    E2EVault vault() const {
        return E2EVault(std::filesystem::path(folder.path().toStdString()) / "E2E", "Velmorin E2E test",
                        *keyring);
    }
    Encryption& encryption() { return session->encryption(); }
    const std::vector<ChatLine>& lines(const std::string& key) const {
        static const std::vector<ChatLine> none;
        const auto found = session->conversations().conversations().find(key);
        return found != session->conversations().conversations().end() ? found->second : none;
    }
    const ChatLine* line(const std::string& key, const std::string& text) const {
        for (const ChatLine& one : lines(key)) {
            if (one.text == text) {
                return &one;
            }
        }
        return nullptr;
    }
};

class TwoSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "lovelace");
        server.addAccount("Grace", "hopper");
    }

    int64_t number(const std::string& name) { return server.account(name)->number; }

    // Signs the device on and waits until its keys are published and its history state is settled.
    void signOn(Device& device) {
        const std::size_t published = server.receivedOf<client::PublishKeys>().size();
        if (!device.session) {
            ChatClient::Environment environment =
                testing::sessionEnvironment(*device.defaults, device.timers);
            environment.services.encryptionFactory = device.factory;
            device.session = std::make_unique<ChatClient>(std::move(environment));
        }
        device.session->signOn(
            {.host = "127.0.0.1", .port = server.port(), .name = device.name, .password = device.password});
        ASSERT_TRUE(eventually([&] { return device.session->state() == ChatClient::State::signedOn; }));
        ASSERT_TRUE(eventually([&] {
            return server.receivedOf<client::PublishKeys>().size() > published &&
                   device.encryption().historyState() != E2EHistoryState::unavailable;
        }));
        settle(device);
    }
    std::unique_ptr<Device> device(const std::string& name, const std::string& password) {
        auto made = std::make_unique<Device>();
        made->name = name;
        made->password = password;
        signOn(*made);
        return made;
    }
    void settle(Device& device) { testing::settle(*device.session, server); }

    // Everything the server was sent, as the lines that crossed the wire.
    std::string wire() const {
        std::string all;
        for (const auto& entry : server.received()) {
            all += LineCodec::encode(entry.message, entry.tag);
        }
        return all;
    }
    // The id the server gave the device published last for the account.
    std::string newestDevice(const std::string& name) {
        return server.e2e().devicesOf(number(name)).back()->keys.device;
    }

    LoopbackServer server{LoopbackServerOptions::withCapabilities({"e2e", "history"})};
};

} // namespace velmorin::testing
