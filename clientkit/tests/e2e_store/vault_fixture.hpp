/*
 * Gives each test storage of its own and a switch for keyring failure. Calls made through the
 * keyring first pass a check that throws while it is locked, then go on to the inner backend.
 * Tests also use that backend directly, to plant or read keys without the check. The fixture's
 * helpers look at the folder itself, so that tests can assert what is on disk.
 */
#pragma once
// A vault in a temporary folder over an in-memory keyring that can be made to fail like a locked one.
#include "clientkit/e2e/store/e2e_vault.hpp"
#include "clientkit/keychain/keychain.hpp"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velmorin::testing {

class FlakyKeychain final : public KeychainBackend {
public:
    // Stays on until the test clears it, also when the lookup counter set it.
    bool locked = false;
    // Key lookups that still succeed before the keyring behaves as locked; negative: never.
    int lookupsLeft = -1;
    std::unique_ptr<KeychainBackend> items = makeMemoryKeychain();

    void store(std::string_view s, std::string_view a, std::string_view secret) override {
        check();
        items->store(s, a, secret);
    }
    std::optional<std::string> find(std::string_view s, std::string_view a) override {
        check();
        return items->find(s, a);
    }
    void erase(std::string_view s, std::string_view a) override {
        check();
        items->erase(s, a);
    }
    std::vector<std::string> accounts(std::string_view s) override {
        check();
        return items->accounts(s);
    }
    void storeBinary(std::string_view s, std::string_view a, const std::vector<uint8_t>& value) override {
        check();
        items->storeBinary(s, a, value);
    }
    std::optional<std::vector<uint8_t>> findBinary(std::string_view s, std::string_view a) override {
        // Only binary lookups count. With 2, the first leaves 1, the second leaves 0, and the
        // third locks the keyring, drops the counter to -1 and throws.
        if (lookupsLeft == 0) {
            locked = true;
        }
        if (lookupsLeft >= 0) {
            --lookupsLeft;
        }
        check();
        return items->findBinary(s, a);
    }

private:
    void check() const {
        if (locked) {
            throw KeychainUnavailable("locked");
        }
    }
};

class VaultTest : public ::testing::Test {
protected:
    // Keep this order: the vault is built from the folder and the keyring, and is destroyed before
    // them.
    QTemporaryDir temp;
    FlakyKeychain keychain;
    // Nested, so the vault has to make the parents too.
    E2EVault vault{std::filesystem::path(temp.path().toStdString()) / "data" / "E2E", "Velmorin E2E test",
                   keychain};

    static unsigned mode(const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }
    // Bare names, sorted because a directory listing has no set order. Empty if the folder was
    // never made.
    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> out;
        if (std::filesystem::exists(vault.folder())) {
            for (const auto& entry : std::filesystem::directory_iterator(vault.folder())) {
                out.push_back(entry.path().filename());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

inline std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace velmorin::testing
