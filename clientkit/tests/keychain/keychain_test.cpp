// Runs against a real Secret Service: testing/scripts/with-keyring starts a private session bus and
// keyring daemon for it. The unavailable case runs without one.
#include "clientkit/keychain/keychain.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

namespace velmorin {
namespace {

// Reads an item with the desktop's own command-line tool, independently of our code.
std::string secretToolLookup(const std::string& service, const std::string& account) {
    const std::string command = "secret-tool lookup service '" + service + "' account '" + account + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        out += buffer.data();
    }
    return out;
}

TEST(Keychain, AccountIsLowerCasedNameAtHost) {
    EXPECT_EQ(Keychain::account("Ada Lovelace", "Chat.Example.ORG"), "ada lovelace@chat.example.org");
    EXPECT_EQ(Keychain::account("\u00c9MILE", "H"), "\u00e9mile@h");
}

TEST(Keychain, SavesReadsReplacesAndDeletesPasswords) {
    const std::string account = Keychain::account("Ada", "Example.org");
    EXPECT_FALSE(Keychain::password(account).has_value());
    Keychain::save("first p\u00e4ss", account);
    Keychain::save("second", account);
    EXPECT_EQ(Keychain::password(account), "second");
    EXPECT_EQ(secretToolLookup("Blimmet", account), "second");
    EXPECT_EQ(Keychain::accounts(), std::vector<std::string>{account});
    Keychain::remove(account);
    Keychain::remove(account);
    EXPECT_FALSE(Keychain::password(account).has_value());
    EXPECT_TRUE(Keychain::accounts().empty());
}

TEST(Keychain, DeviceTokensAreSeparateFromPasswords) {
    const std::string account = Keychain::account("bob", "h");
    Keychain::save("pw", account);
    Keychain::saveDeviceToken("token", account);
    EXPECT_EQ(Keychain::password(account), "pw");
    EXPECT_EQ(Keychain::deviceToken(account), "token");
    EXPECT_EQ(secretToolLookup("Velmorin remembered device", account), "token");
    EXPECT_EQ(Keychain::accounts(), std::vector<std::string>{account});
    Keychain::deleteDeviceToken(account);
    EXPECT_FALSE(Keychain::deviceToken(account).has_value());
    EXPECT_EQ(Keychain::password(account), "pw");
    Keychain::remove(account);
}

TEST(KeychainUnavailable, IsAnErrorNotAMissingItem) {
    EXPECT_THROW(Keychain::password("a@b"), KeychainUnavailable);
    EXPECT_THROW(Keychain::save("pw", "a@b"), KeychainUnavailable);
}

TEST(MemoryKeychain, KeepsServicesApart) {
    auto previous = Keychain::setBackend(makeMemoryKeychain());
    Keychain::save("pw", "a@b");
    Keychain::saveDeviceToken("t", "c@d");
    EXPECT_EQ(Keychain::accounts(), std::vector<std::string>{"a@b"});
    EXPECT_FALSE(Keychain::deviceToken("a@b").has_value());
    Keychain::setBackend(std::move(previous));
}

} // namespace
} // namespace velmorin
