// Binary values against a real Secret Service daemon (run under testing/scripts/with-keyring); skipped
// where none is reachable. The locked case runs last: once the collection is locked, it stays locked.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/tests/e2e_store/keyring_lock.hpp"
#include "crypto/random/secure_random.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velmorin::testing {
namespace {

// Only the binary calls are under test; they come from the interface's Secret Service defaults.
class BinaryOnly final : public KeychainBackend {
public:
    void store(std::string_view, std::string_view, std::string_view) override {}
    std::optional<std::string> find(std::string_view, std::string_view) override { return std::nullopt; }
    void erase(std::string_view, std::string_view) override {}
    std::vector<std::string> accounts(std::string_view) override { return {}; }
};

constexpr std::string_view service = "Velmorin E2E keyring test";

class KeyringBinary : public ::testing::Test {
protected:
    BinaryOnly keyring;
    void SetUp() override {
        // Never the member's own keyring: this test locks the collection.
        if (std::getenv("VELMORIN_KEYRING_INNER") == nullptr) {
            GTEST_SKIP() << "runs only inside testing/scripts/with-keyring";
        }
        try {
            keyring.findBinary(service, "probe");
        } catch (const KeychainUnavailable& error) {
            GTEST_SKIP() << "no Secret Service here: " << error.what();
        }
    }
};

TEST_F(KeyringBinary, KeepsRawBytesExactlyAndAbsentIsNoItem) {
    EXPECT_EQ(keyring.findBinary(service, "1@never.example"), std::nullopt);
    std::vector<uint8_t> key = crypto::randomBytes(32);
    key[0] = 0;
    key[5] = 0xff;
    keyring.storeBinary(service, "1@a/b.example", key);
    EXPECT_EQ(keyring.findBinary(service, "1@a/b.example"), key);
}

TEST_F(KeyringBinary, ALockedCollectionIsAnErrorNotAnAbsentItem) {
    keyring.storeBinary(service, "2@host", crypto::randomBytes(32));
    ASSERT_NO_FATAL_FAILURE(lockDefaultCollection());

    EXPECT_THROW(keyring.findBinary(service, "2@host"), KeychainUnavailable);
}

} // namespace
} // namespace velmorin::testing
