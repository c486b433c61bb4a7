// Accounts signed on one after the other from one data folder, their passwords and encryption keys in a
// real Secret Service (run under testing/scripts/with-keyring, skipped elsewhere): a welcome giving the typed
// name another account's number opens nothing of that account's store, and a rename, made here or on another
// device, still opens the account's own.
#include "clientkit/e2e/client/e2e_client.hpp"
#include "clientkit/e2e/store/private_files.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/services/e2e_link.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/diagnostic_log_text.hpp"
#include "clientkit/tests/e2e_session/two_sessions_fixture.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

namespace velmorin::testing {
namespace {

constexpr std::string_view host = "127.0.0.1";

template <typename Case> class StoreOwnerTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // Never the member's own keyring: the test files and removes items of its names.
        if (std::getenv("VELMORIN_KEYRING_INNER") == nullptr) {
            GTEST_SKIP() << "runs only inside testing/scripts/with-keyring";
        }
        Keychain::setBackend(makeSecretServiceKeychain());
        inner_ = true;
        server.addAccount("Ada", "lovelace").number = 1001;
        server.addAccount("Grace", "hopper").number = 2002;
    }
    void TearDown() override {
        if (!inner_) {
            return;
        }
        signOff();
        for (const char* name : {"ada", "adeline", "grace", "1001", "2002"}) {
            Keychain::remove(Keychain::account(name, host));
            Keychain::deleteDeviceToken(Keychain::account(name, host));
        }
        for (const int64_t account : {1001, 2002}) {
            keyring->erase(vault.service(), E2EVault::name(account, host));
        }
    }

    // Signs on from this computer's data folder; with encryption wanted, until it runs or failed.
    void signOn(const std::string& name, const std::string& password, bool savePassword = true) {
        ChatClient::Environment environment = sessionEnvironment(*defaults, timers);
        environment.services.encryptionFactory = factory;
        session = std::make_unique<ChatClient>(std::move(environment));
        session->signOn({.host = std::string(host),
                         .port = server.port(),
                         .name = name,
                         .password = password,
                         .savePassword = savePassword});
        ASSERT_TRUE(eventually([&] { return session->state() == ChatClient::State::signedOn; }));
        ASSERT_TRUE(eventually([&] {
            return session->encryption().problem() ||
                   session->encryption().historyState() != E2EHistoryState::unavailable;
        }));
        settle(*session, server);
        KeychainQueue::sync([] {});
    }
    // Ends the session and waits for its encryption client to end with it.
    void signOff() {
        session.reset();
        EXPECT_TRUE(eventually([&] {
            return std::all_of(factory->clients.begin(), factory->clients.end(),
                               [](const std::weak_ptr<E2EClient>& client) { return client.expired(); });
        }));
    }
    std::vector<std::string> devicesOf(int64_t account) {
        std::vector<std::string> ids;
        for (const LoopbackE2E::Device* device : server.e2e().devicesOf(account)) {
            ids.push_back(device->keys.device);
        }
        return ids;
    }
    // Everything of the account's store: its files' bytes and its key as the keyring holds it.
    std::map<std::string, std::string> storeOf(int64_t account) const {
        const std::string name = E2EVault::name(account, host);
        std::map<std::string, std::string> kept;
        for (const char* kind : {"device", "history"}) {
            const auto bytes = PrivateFiles::read(vault.file(name, kind));
            kept[kind] = bytes ? std::string(bytes->begin(), bytes->end()) : "";
        }
        const auto key = keyring->findBinary(vault.service(), name);
        kept["key"] = key ? std::string(key->begin(), key->end()) : "";
        return kept;
    }
    nlohmann::json owners() const {
        const auto bytes = PrivateFiles::read(vault.folder() / "owners.json");
        return bytes ? nlohmann::json::parse(bytes->begin(), bytes->end()) : nlohmann::json();
    }
    void writeOwners(const nlohmann::json& json) const {
        const std::string text = json.dump();
        PrivateFiles::write(vault.folder() / "owners.json", std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::size_t published() const { return server.receivedOf<client::PublishKeys>().size(); }

    LoopbackServer server{LoopbackServerOptions::withCapabilities({"e2e", "history"})};
    QTemporaryDir folder;
    std::unique_ptr<KeychainBackend> keyring = makeSecretServiceKeychain();
    E2EVault vault{std::filesystem::path(folder.path().toStdString()) / "E2E", "Velmorin E2E owner test",
                   *keyring};
    std::shared_ptr<WatchedFactory> factory = std::make_shared<WatchedFactory>(vault);
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::unique_ptr<ChatClient> session;

private:
    bool inner_ = false;
};

struct NumberCase {
    std::string_view label;
    // Whether this build recorded Ada's store, or an earlier build made it.
    bool adaRecorded;
    std::string_view problem;
};

class AnotherAccountsNumber : public StoreOwnerTest<NumberCase> {};

// Ada and then Grace signed on here; the server then gives the name Grace typed Ada's number. Nothing of
// Ada's store is read, changed or published, and the session says why encryption is off.
TEST_P(AnotherAccountsNumber, LeavesThatAccountsStoreAlone) {
    const NumberCase& test = GetParam();
    signOn("Ada", "lovelace");
    const std::vector<std::string> adasDevices = devicesOf(1001);
    ASSERT_EQ(adasDevices.size(), 1u);
    signOff();
    signOn("Grace", "hopper");
    ASSERT_EQ(session->encryption().problem(), std::nullopt);
    signOff();
    if (!test.adaRecorded) {
        nlohmann::json kept = owners();
        kept.erase("1001@127.0.0.1");
        writeOwners(kept);
    }
    const nlohmann::json ownersBefore = owners();
    const std::map<std::string, std::string> adasStore = storeOf(1001);
    ASSERT_FALSE(adasStore.at("device").empty());
    ASSERT_FALSE(adasStore.at("key").empty());

    server.account("Grace")->number = 1001;
    const std::size_t publishedBefore = published();
    signOn("Grace", "hopper");
    EXPECT_EQ(session->encryption().problem(),
              std::string(Encryption::couldNotStartText) + std::string(test.problem));
    EXPECT_EQ(published(), publishedBefore) << "no device of this session's is published";
    EXPECT_EQ(devicesOf(1001), adasDevices);
    EXPECT_EQ(storeOf(1001), adasStore);
    EXPECT_EQ(owners(), ownersBefore);
    EXPECT_TRUE(logHas("couldn't start end-to-end encryption for #1001 signed on as grace@127.0.0.1: " +
                       std::string(test.problem)));
    EXPECT_EQ(diagnosticLog().find("hopper"), std::string::npos) << "no password in the log";
}

INSTANTIATE_TEST_SUITE_P(
    StoreOwner, AnotherAccountsNumber,
    ::testing::Values(
        NumberCase{
            "Recorded", true,
            "the encryption keys this computer keeps for this account were made under another screen name, "
            "and nothing here shows that name is yours. They stay as they are, unused."},
        NumberCase{"MadeByAnEarlierBuild", false,
                   "the server gave your screen name another account than the one whose encryption keys this "
                   "computer keeps for it. The keys kept here stay as they are, unused."}),
    [](const auto& info) { return std::string(info.param.label); });

struct RenameCase {
    std::string_view label;
    bool here;
    bool savePassword;
    bool opens;
};

class ARename : public StoreOwnerTest<RenameCase> {
protected:
    static void rename(ChatClient& client) {
        bool renamed = false;
        client.account().changeScreenName("Adeline", [&](const std::optional<Sentence>& refused) {
            EXPECT_EQ(refused, std::nullopt);
            renamed = true;
        });
        ASSERT_TRUE(eventually([&] { return renamed; }));
    }
};

// Ada renames her account to Adeline, here or on another device, then signs on here with the new name.
// Renamed elsewhere, what backs the new name is her password saved under the old; with none saved,
// nothing shows the keys are hers: the session says so and keeps them as they are.
TEST_P(ARename, StillOpensTheAccountsOwnStore) {
    const RenameCase& test = GetParam();
    signOn("Ada", "lovelace", test.savePassword);
    const std::vector<std::string> device = devicesOf(1001);
    ASSERT_EQ(device.size(), 1u);
    if (test.here) {
        rename(*session);
        settle(*session, server);
        signOff();
    } else {
        signOff();
        // The other device: a session with nothing of this computer's, its keyring included.
        std::unique_ptr<KeychainBackend> thisComputers = Keychain::setBackend(makeMemoryKeychain());
        std::unique_ptr<UserDefaults> itsDefaults = UserDefaults::inMemory();
        ManualTimers itsTimers;
        ChatClient other(sessionEnvironment(*itsDefaults, itsTimers));
        other.signOn(
            {.host = std::string(host), .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return other.state() == ChatClient::State::signedOn; }));
        rename(other);
        KeychainQueue::sync([] {});
        Keychain::setBackend(std::move(thisComputers));
    }

    // Taken once every session before has ended: what they wrote on their way out is theirs.
    const std::map<std::string, std::string> store = storeOf(1001);
    const std::size_t publishedBefore = published();
    signOn("Adeline", "lovelace", test.savePassword);
    if (test.opens) {
        EXPECT_EQ(session->encryption().problem(), std::nullopt);
        EXPECT_GT(published(), publishedBefore);
        EXPECT_EQ(devicesOf(1001), device) << "the same device, not a new one";
    } else {
        EXPECT_EQ(
            session->encryption().problem(),
            std::string(Encryption::couldNotStartText) +
                "the encryption keys this computer keeps for this account were made under another screen "
                "name, and nothing here shows that name is yours. They stay as they are, unused.");
        EXPECT_EQ(published(), publishedBefore);
        EXPECT_EQ(storeOf(1001), store);
    }
}

INSTANTIATE_TEST_SUITE_P(StoreOwner, ARename,
                         ::testing::Values(RenameCase{"Here", true, false, true},
                                           RenameCase{"ElsewhereWithThePasswordSaved", false, true, true},
                                           RenameCase{"ElsewhereWithNoPasswordSaved", false, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

class APushedRename : public StoreOwnerTest<int> {};

// The server says Ada is now Grace, whose password this computer keeps: Ada's keys are not recorded
// under Grace's name, so a later welcome giving Grace Ada's number still opens nothing of Ada's.
TEST_P(APushedRename, OntoANameWithAnotherAccountsPasswordRecordsNothing) {
    signOn("Grace", "hopper");
    signOff();
    // Grace's password saved by an earlier build, which recorded no names for its keys.
    nlohmann::json kept = owners();
    kept.erase("2002@127.0.0.1");
    writeOwners(kept);
    signOn("Ada", "lovelace");
    const std::size_t publishedBefore = published();
    server.sendRawToNewest(R"({"renamed":{"number":1001,"from":"Ada","to":"Grace"}})"
                           "\n");
    ASSERT_TRUE(eventually([&] { return session->account().screenName() == "Grace"; }));
    settle(*session, server);
    KeychainQueue::sync([] {});
    signOff();
    ASSERT_TRUE(owners().contains("1001@127.0.0.1"));
    EXPECT_EQ(owners()["1001@127.0.0.1"], nlohmann::json::array({"ada@127.0.0.1"}));

    server.account("Grace")->number = 1001;
    signOn("Grace", "hopper");
    EXPECT_NE(session->encryption().problem(), std::nullopt);
    EXPECT_EQ(published(), publishedBefore);
}

INSTANTIATE_TEST_SUITE_P(StoreOwner, APushedRename, ::testing::Values(0));

} // namespace
} // namespace velmorin::testing
