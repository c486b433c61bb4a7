// Outside accounts' passwords in a real Secret Service daemon (run under testing/scripts/with-keyring),
// read back with secret-tool; and a locked keyring that must not cost a password.
// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include "clientkit/tests/e2e_store/keyring_lock.hpp"

#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/tests/qt_application.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velmorin {
namespace {

// What the keyring holds once what was asked of it so far is done.
std::string lookUp(const std::string& account) {
    KeychainQueue::sync([] {});
    const std::string command = "secret-tool lookup service Blimmet account '" + account + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        out += buffer;
    }
    return out;
}

NetworkAccount account(const std::string& name, const std::string& host) {
    NetworkAccount made = NetworkAccount::make(name);
    made.host = host;
    return made;
}

TEST(NetworksKeyring, PasswordsFollowTheirAccounts) {
    auto defaults = UserDefaults::inMemory();
    Networks networks(*defaults, NetworkServices{});
    NetworkAccount ann = account("Ann Example", "Old.Example");
    networks.save(ann, "first secret");
    EXPECT_EQ(lookUp("aim:annexample@old.example"), "first secret");

    NetworkAccount moved = ann;
    moved.host = "new.example";
    networks.save(moved, std::nullopt);
    EXPECT_EQ(lookUp("aim:annexample@new.example"), "first secret");
    EXPECT_EQ(lookUp("aim:annexample@old.example"), "");

    networks.save(moved, "second");
    EXPECT_EQ(lookUp("aim:annexample@new.example"), "second");
    networks.remove(QUuid::fromString(QString::fromStdString(moved.id)));
    EXPECT_EQ(lookUp("aim:annexample@new.example"), "");
}

TEST(NetworksKeyringLocked, ALockedKeyringKeepsTheOldItem) {
    auto defaults = UserDefaults::inMemory();
    Networks networks(*defaults, NetworkServices{});
    NetworkAccount ann = account("Ann", "old.example");
    NetworkAccount bo = account("Bo", "old.example");
    networks.save(ann, "kept");
    networks.save(bo, "also kept");
    // Locked by hand, past the keyring's queue: once the saves are in.
    KeychainQueue::sync([] {});
    velmorin::testing::lockDefaultCollection();
    NetworkAccount moved = ann;
    moved.host = "new.example";
    networks.save(moved, std::nullopt);
    const std::vector<std::string> stored = Keychain::accounts();
    EXPECT_NE(std::find(stored.begin(), stored.end(), "aim:ann@old.example"), stored.end())
        << "the password that could not be moved is still there: " << ::testing::PrintToString(stored);
    // A password that is there but locked is not a missing one.
    const auto id = QUuid::fromString(QString::fromStdString(bo.id));
    networks.signOn(id);
    KeychainQueue::sync([] {});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(networks.connection(id)->state().text.sent(), NetworkConnection::keyringUnreadableText);
}

} // namespace
} // namespace velmorin
