// The client over a real Secret Service daemon (run under testing/scripts/with-keyring); skipped where
// none is reachable. The locked case runs last: once the collection is locked, it stays locked.
// Before Qt: glib names a member after one of Qt's keyword macros.
#include "clientkit/tests/e2e_store/keyring_lock.hpp"

#include "clientkit/tests/e2e_client/e2e_client_fixture.hpp"

#include <QProcess>

#include <cstdlib>

namespace velmorin::testing {
namespace {

class E2EClientKeyring : public E2EClientTest {
protected:
    void SetUp() override {
        E2EClientTest::SetUp();
        // Never the member's own keyring: this test locks the collection.
        if (std::getenv("VELMORIN_KEYRING_INNER") == nullptr) {
            GTEST_SKIP() << "runs only inside testing/scripts/with-keyring";
        }
        try {
            keyring->findBinary("Velmorin E2E test", "probe");
        } catch (const KeychainUnavailable& error) {
            GTEST_SKIP() << "no Secret Service here: " << error.what();
        }
    }

    QByteArray secretTool(const QStringList& arguments) {
        QProcess tool;
        tool.start("secret-tool", arguments);
        EXPECT_TRUE(tool.waitForFinished(10'000));
        lastExit = tool.exitCode();
        return tool.readAllStandardOutput();
    }

    std::unique_ptr<KeychainBackend> keyring = makeSecretServiceKeychain();
    int lastExit = -1;
};

TEST_F(E2EClientKeyring, KeysLiveInTheKeyringAndAClearedItemIsANewDevice) {
    auto ada = device("Ada", "lovelace", keyring.get());
    auto grace = device("Grace", "hopper");
    ASSERT_TRUE(accepted(sent(*grace, "Ada", "over the real keyring")));
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("over the real keyring"); }));

    const QString account = QString::fromStdString(ada->client().store().name());
    EXPECT_GE(secretTool({"lookup", "service", "Velmorin E2E test", "account", account}).size(), 32);
    EXPECT_EQ(lastExit, 0);
    secretTool({"clear", "service", "Velmorin E2E test", "account", account});
    EXPECT_EQ(lastExit, 0);

    // The files are still there but nobody can open them: the account starts over as a new device.
    auto again = madeAgain(*ada);
    ASSERT_TRUE(again && std::holds_alternative<std::shared_ptr<E2EClient>>(*again));
    EXPECT_NE(std::get<std::shared_ptr<E2EClient>>(*again)->deviceID(), ada->client().deviceID());
}

// The keyring daemon is replaced while the session runs (an update, a crash and restart): libsecret's
// connection for the process still names the old one. The next transaction reconnects once and goes on
// with the same key and device; nothing new is made.
TEST_F(E2EClientKeyring, ADaemonReplacedMidSessionIsReachedAgainWithTheSameKeys) {
    auto ada = device("Ada", "lovelace", keyring.get());
    auto grace = device("Grace", "hopper");
    ASSERT_TRUE(accepted(sent(*grace, "Ada", "before")));
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("before"); }));
    const std::string account = ada->client().store().name();
    const auto key = keyring->findBinary("Velmorin E2E test", account);
    ASSERT_TRUE(key);

    QProcess replacement;
    replacement.start("gnome-keyring-daemon", {"--replace", "--unlock", "--components=secrets"});
    ASSERT_TRUE(replacement.waitForStarted(10'000));
    replacement.write("test keyring");
    replacement.closeWriteChannel();
    ASSERT_TRUE(replacement.waitForFinished(10'000));
    ASSERT_EQ(replacement.exitCode(), 0) << replacement.readAllStandardError().toStdString();

    ASSERT_TRUE(accepted(sent(*grace, "Ada", "after the restart")));
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("after the restart"); }));
    EXPECT_TRUE(ada->link->failed.empty());
    EXPECT_EQ(keyring->findBinary("Velmorin E2E test", account), key);
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "and back")));
    ASSERT_TRUE(eventually([&] { return grace->link->hasDelivered("and back"); }));
}

TEST_F(E2EClientKeyring, ALockedCollectionLeavesAMessageUnacknowledgedAndTheStateUntouched) {
    auto ada = device("Ada", "lovelace", keyring.get());
    auto grace = device("Grace", "hopper");
    ASSERT_TRUE(accepted(sent(*grace, "Ada", "before")));
    ASSERT_TRUE(
        eventually([&] { return ada->link->hasDelivered("before") && count<client::AckEncrypted>() == 1; }));
    const auto deviceFile = ada->vault().file(ada->client().store().name(), "device");
    const auto sealedBefore = std::filesystem::last_write_time(deviceFile);

    ASSERT_NO_FATAL_FAILURE(lockDefaultCollection());

    const auto locked = accepted(sent(*grace, "Ada", "while locked"));
    ASSERT_TRUE(locked);
    ASSERT_TRUE(eventually([&] { return count<client::AckEncrypted>() == 2; }));
    EXPECT_TRUE(server.receivedOf<client::AckEncrypted>().back().ids.empty());
    EXPECT_FALSE(ada->link->hasDelivered("while locked"));
    EXPECT_TRUE(ada->link->failed.empty());
    EXPECT_EQ(std::filesystem::last_write_time(deviceFile), sealedBefore);
    EXPECT_TRUE(
        std::any_of(server.e2e().kept.begin(), server.e2e().kept.end(), [&](const LoopbackE2E::Kept& kept) {
            return kept.message.id == locked->id && kept.device == ada->client().deviceID();
        }));
}

} // namespace
} // namespace velmorin::testing
