// Runs against a real Secret Service: testing/scripts/with-keyring starts a private session bus and
// keyring daemon for it. The unavailable case runs without one; the locked case in a keyring of its
// own, since nothing unlocks a collection again without asking the user.
#include "clientkit/keychain/keychain.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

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

// Stores raw bytes the way any other program could, past our own checks.
void secretToolStore(const std::string& service, const std::string& account, const std::string& bytes) {
    const std::string command =
        "secret-tool store --label=other service '" + service + "' account '" + account + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "w"), pclose);
    ASSERT_TRUE(pipe);
    fwrite(bytes.data(), 1, bytes.size(), pipe.get());
}

// Locks the default collection as a screen lock or the user would; only the user can unlock it.
void lockDefaultCollection() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_EQ(error, nullptr);
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_EQ(error, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    EXPECT_EQ(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1);
    EXPECT_EQ(error, nullptr);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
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

TEST(Keychain, AValueThatIsNotTextIsAnErrorAndStays) {
    const std::string account = Keychain::account("carol", "h");
    secretToolStore("Blimmet", account, "\xff\xfe not text");
    EXPECT_THROW(Keychain::password(account), KeychainUnavailable);
    EXPECT_EQ(secretToolLookup("Blimmet", account), "\xff\xfe not text");
    Keychain::remove(account);
    EXPECT_FALSE(Keychain::password(account).has_value());
}

// A locked keyring lists its items but keeps their secrets: reading, replacing or deleting one is
// an error that leaves it as it was, while an account without any item is still plainly missing.
TEST(KeychainLocked, IsAnErrorNotAMissingItem) {
    const std::string account = Keychain::account("dave", "h");
    Keychain::save("pw", account);
    Keychain::saveDeviceToken("token", account);
    lockDefaultCollection();

    EXPECT_THROW(Keychain::password(account), KeychainUnavailable);
    EXPECT_THROW(Keychain::deviceToken(account), KeychainUnavailable);
    EXPECT_THROW(Keychain::save("replacement", account), KeychainUnavailable);
    EXPECT_THROW(Keychain::remove(account), KeychainUnavailable);
    EXPECT_THROW(Keychain::deleteDeviceToken(account), KeychainUnavailable);
    EXPECT_EQ(Keychain::accounts(), std::vector<std::string>{account});
    EXPECT_FALSE(Keychain::password(Keychain::account("nobody", "h")).has_value());
    EXPECT_FALSE(Keychain::attempt([&] { Keychain::remove(account); }));
}

TEST(KeychainUnavailable, IsAnErrorNotAMissingItem) {
    EXPECT_THROW(Keychain::password("a@b"), KeychainUnavailable);
    EXPECT_THROW(Keychain::save("pw", "a@b"), KeychainUnavailable);
    EXPECT_THROW(Keychain::remove("a@b"), KeychainUnavailable);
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
