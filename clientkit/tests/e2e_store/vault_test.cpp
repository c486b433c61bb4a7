/*
 * Tests E2EVault on real files, and with child processes where a lock or a killed write calls for
 * them. A save seals the bytes under the account's keyring key, made if there is none, and writes
 * one file per kind. A load gives nothing for a file that is absent or does not open, but throws
 * when the keyring or the file cannot be read. Callers depend on that difference, since "nothing"
 * may lead to new state and an error must not. locked() runs a body under a lock file for the
 * account; save and load do not need it.
 */
#include "clientkit/e2e/store/private_files.hpp"
#include "clientkit/tests/e2e_store/vault_fixture.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmorin::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(VaultTest, SealsEachKindUnderTheAccountsKeyInPrivateFiles) {
    const std::string account = "7@a/b.example";
    vault.save(bytesOf("device state"), account, "device");

    // The "/" becomes "_" in the file name, as it would otherwise name a subfolder.
    const auto sealed = vault.folder() / "7@a_b.example.device";
    ASSERT_TRUE(std::filesystem::exists(sealed));
    // Sealing adds 28 bytes, a 12-byte nonce and a 16-byte tag, so these 12 bytes make a file of
    // 40.
    EXPECT_EQ(std::filesystem::file_size(sealed), std::string("device state").size() + 28);
    EXPECT_EQ(mode(sealed), 0600u);
    EXPECT_EQ(mode(vault.folder()), 0700u);
    // The keyring account keeps the "/".
    const auto key = keychain.items->findBinary("Velmorin E2E test", account);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
    EXPECT_EQ(vault.load(account, "device"), bytesOf("device state"));
    // A kind that was never saved is absent, not an error.
    EXPECT_EQ(vault.load(account, "history"), std::nullopt);
    // A plain save leaves neither a lock file nor a temporary one.
    EXPECT_EQ(files(), (std::vector<std::filesystem::path>{"7@a_b.example.device"}));
}

// An independent AES-GCM opens the file with the keyring's key: nonce ‖ ciphertext ‖ tag, AD "name.kind".
TEST_F(VaultTest, AnIndependentImplementationOpensTheSealedFile) {
    const std::string account = "9@a/b.example";
    vault.save(bytesOf("state for the oracle"), account, "history");
    const auto key = *keychain.items->findBinary(vault.service(), account);
    std::string keyHex;
    // Two hex digits a byte, high half first: 0x5a gives "5a".
    for (const uint8_t byte : key) {
        keyHex += "0123456789abcdef"[byte >> 4];
        keyHex += "0123456789abcdef"[byte & 15];
    }
    // The associated data has the account as typed, with its "/", while the file name has "_";
    // mixing them up would make decryption fail. Needs python3 with the cryptography package.
    const std::string command =
        "python3 -c 'import sys; from cryptography.hazmat.primitives.ciphers.aead import AESGCM; "
        "d = open(sys.argv[2], \"rb\").read(); "
        "sys.stdout.write(AESGCM(bytes.fromhex(sys.argv[1])).decrypt(d[:12], d[12:], "
        "sys.argv[3].encode()).decode())' " +
        keyHex + " '" + vault.file(account, "history").string() + "' '" + account + ".history'";
    FILE* oracle = ::popen(command.c_str(), "r");
    ASSERT_NE(oracle, nullptr);
    char buffer[256] = {};
    // Read to the end before closing, as the child may still be writing.
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, oracle);
    // A wrong key, nonce or associated data raises an exception in Python, which shows here as a
    // nonzero exit status.
    EXPECT_EQ(::pclose(oracle), 0);
    EXPECT_EQ(std::string(buffer, got), "state for the oracle");
}

TEST_F(VaultTest, FilesMovedToAnotherAccountOrKindDoNotOpen) {
    vault.save(bytesOf("one"), "1@host", "device");
    vault.save(bytesOf("two"), "2@host", "device");
    // Give account 2 the same key, so only the associated data can tell the files apart.
    keychain.items->storeBinary(vault.service(), "2@host",
                                *keychain.items->findBinary(vault.service(), "1@host"));
    // Account 2's file exists already, and copy_file would fail without the overwrite option.
    std::filesystem::copy_file(vault.file("1@host", "device"), vault.file("2@host", "device"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(vault.file("1@host", "device"), vault.file("1@host", "history"));

    EXPECT_EQ(vault.load("2@host", "device"), std::nullopt);
    EXPECT_EQ(vault.load("1@host", "history"), std::nullopt);
    // The file in its own place still opens, so the failures above come from the move and not from
    // the key.
    EXPECT_EQ(vault.load("1@host", "device"), bytesOf("one"));
}

TEST_F(VaultTest, AKeyOfTheWrongLengthIsReplacedAtTheNextSave) {
    vault.save(bytesOf("old"), "1@host", "device");
    // 16 bytes would be a valid AES key, but the vault takes only 32.
    keychain.items->storeBinary(vault.service(), "1@host", std::vector<uint8_t>(16, 7));
    // A key of the wrong length counts as no key: the load gives nothing and does not throw.
    EXPECT_EQ(vault.load("1@host", "device"), std::nullopt);

    vault.save(bytesOf("new"), "1@host", "device");
    EXPECT_EQ(keychain.items->findBinary(vault.service(), "1@host")->size(), 32u);
    EXPECT_EQ(vault.load("1@host", "device"), bytesOf("new"));
}

TEST_F(VaultTest, ARemovedKeyLeavesEachFileUnreadableUntilItIsSavedAgain) {
    vault.save(bytesOf("d"), "1@host", "device");
    vault.save(bytesOf("h"), "1@host", "history");
    keychain.items->erase(vault.service(), "1@host");
    EXPECT_EQ(vault.load("1@host", "device"), std::nullopt);
    EXPECT_EQ(vault.load("1@host", "history"), std::nullopt);

    // This save makes a new key for the account. The history file is still sealed under the old
    // one, so it stays unreadable until it is saved too.
    vault.save(bytesOf("d2"), "1@host", "device");
    EXPECT_EQ(vault.load("1@host", "device"), bytesOf("d2"));
    EXPECT_EQ(vault.load("1@host", "history"), std::nullopt);
}

TEST_F(VaultTest, ALockedKeyringFailsAndNeitherWritesNorReplacesTheKey) {
    vault.save(bytesOf("kept"), "1@host", "device");
    const auto key = keychain.items->findBinary(vault.service(), "1@host");
    const auto before = PrivateFiles::read(vault.file("1@host", "device"));

    keychain.locked = true;
    EXPECT_THROW(vault.load("1@host", "device"), KeychainUnavailable);
    EXPECT_THROW(vault.save(bytesOf("lost"), "1@host", "device"), KeychainUnavailable);
    // Account 2 has no key yet. A locked keyring must not be taken for an empty one, or a new key
    // and file would be made here.
    EXPECT_THROW(vault.save(bytesOf("new"), "2@host", "device"), KeychainUnavailable);
    keychain.locked = false;

    EXPECT_EQ(keychain.items->findBinary(vault.service(), "1@host"), key);
    EXPECT_EQ(PrivateFiles::read(vault.file("1@host", "device")), before);
    EXPECT_EQ(vault.load("1@host", "device"), bytesOf("kept"));
    EXPECT_EQ(files(), (std::vector<std::filesystem::path>{"1@host.device"}));
}

TEST_F(VaultTest, AFileThatCannotBeReadIsAnErrorNotAnAbsentFile) {
    vault.save(bytesOf("x"), "1@host", "device");
    // A folder in the file's place cannot be read as a file even by root, whom permission bits
    // would not stop.
    std::filesystem::create_directory(vault.file("1@host", "history"));
    EXPECT_THROW(vault.load("1@host", "history"), std::system_error);
    // Nor can it be replaced: the save fails and the folder holds no stray temp file.
    EXPECT_THROW(vault.save(bytesOf("y"), "1@host", "history"), std::system_error);
    EXPECT_EQ(files(), (std::vector<std::filesystem::path>{"1@host.device", "1@host.history"}));
}

TEST_F(VaultTest, AFolderThatIsNoFullPathIsRefusedAndNothingLandsInTheCurrentFolder) {
    // As when a temporary folder could not be made and its path came back empty.
    const std::filesystem::path before = std::filesystem::current_path();
    // Moves into the temporary folder, so that anything written to a relative path would land
    // where the last check looks.
    std::filesystem::current_path(temp.path().toStdString());
    const E2EVault relative(std::filesystem::path() / "E2E", "Velmorin E2E test", keychain);
    EXPECT_THROW(relative.save(bytesOf("x"), "1@host", "device"), std::runtime_error);
    EXPECT_THROW(relative.locked("1@host", [] {}), std::runtime_error);
    EXPECT_THROW(relative.load("1@host", "device"), std::runtime_error);
    // Put back before the test ends, as the current folder belongs to the whole process and later
    // tests share it.
    std::filesystem::current_path(before);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(temp.path().toStdString()) / "E2E"));
}

TEST_F(VaultTest, EraseRemovesFilesAndKeyButKeepsTheLockFile) {
    // Saved under the lock so that the lock file exists; the save below does not make one.
    vault.locked("1@host", [&] { vault.save(bytesOf("x"), "1@host", "device"); });
    vault.save(bytesOf("y"), "1@host", "history");
    vault.erase("1@host");
    // The lock file has to stay: if it were removed while one process held it, another could make
    // and lock a new file of the same name, and both would go on.
    EXPECT_EQ(files(), (std::vector<std::filesystem::path>{"1@host.lock"}));
    EXPECT_EQ(mode(vault.lockFile("1@host")), 0600u);
    EXPECT_EQ(keychain.items->findBinary(vault.service(), "1@host"), std::nullopt);
}

// A flock belongs to the open file, not to the process, so opening the file again conflicts even
// with a lock held by this same process. The lock file must exist, since a failed open also counts
// as held. A lock gained here ends with the close.
bool heldElsewhere(const std::filesystem::path& lock) {
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return busy;
}

TEST_F(VaultTest, ABodyThatFailsReleasesTheLock) {
    EXPECT_THROW(vault.locked("1@host",
                              [&]() -> int {
                                  // Checked inside the body, to show that the lock was held before
                                  // it is shown to be released.
                                  EXPECT_TRUE(heldElsewhere(vault.lockFile("1@host")));
                                  throw std::runtime_error("body failed");
                              }),
                 std::runtime_error);
    EXPECT_FALSE(heldElsewhere(vault.lockFile("1@host")));
    // The account can be locked again, and the body's result is passed through.
    EXPECT_EQ(vault.locked("1@host", [] { return 5; }), 5);
}

TEST_F(VaultTest, ASaveKilledMidwayLeavesNothingBehindOnceTheAccountIsLoaded) {
    vault.save(bytesOf("kept"), "1@host", "device");
    // Another account whose name ends like one of the first account's files.
    vault.save(bytesOf("theirs"), "1@host.device", "device");
    const std::filesystem::path file = vault.file("1@host", "device");
    // Only a separate process can be killed in the middle of a write while the test goes on.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 64 MiB, enough to keep the write going while the parent looks for its temporary file.
        PrivateFiles::write(file, std::vector<uint8_t>(64 << 20, 7));
        ::_exit(0);
    }
    const auto leftovers = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& name : files()) {
            if (name.string().starts_with("1@host.device.tmp-")) {
                found.push_back(name);
            }
        }
        return found;
    };
    // Waits for the temporary file to appear, for at least ten seconds if it does not.
    for (int waited = 0; leftovers().empty() && waited < 10'000; waited += 1) {
        std::this_thread::sleep_for(1ms);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write ended before it could be killed";
    // Also fails if the wait ran out, when there would be nothing for the load to clear.
    ASSERT_EQ(leftovers().size(), 1U);

    // The kept bytes are whole because the write goes to the temporary file first. The load is
    // also what removes that leftover.
    EXPECT_EQ(vault.load("1@host", "device"), bytesOf("kept"));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(vault.load("1@host.device", "device"), bytesOf("theirs"));
}

TEST_F(VaultTest, ASecondProcessWaitsForTheFirstBody) {
    // The child writes to this pipe from inside its lock, so the parent goes on only once the lock
    // is held.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const auto marker = std::filesystem::path(temp.path().toStdString()) / "order";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, which runs no destructors; otherwise its copy of the temporary
    // folder object would delete the folder under the parent.
    if (child == 0) {
        vault.locked("1@host", [&] {
            if (::write(ready[1], "x", 1) != 1) {
                ::_exit(1);
            }
            // Gives the parent time to reach the same lock. Without the lock, "parent" would be
            // written first.
            std::this_thread::sleep_for(300ms);
            // The stream is closed at the end of the statement, so the line is in the file before
            // the lock is released.
            std::ofstream(marker, std::ios::app) << "child\n";
        });
        ::_exit(0);
    }
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    // Another account never contends.
    vault.locked("2@host", [] {});
    vault.locked("1@host", [&] { std::ofstream(marker, std::ios::app) << "parent\n"; });
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(marker);
    const std::string order((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(order, "child\nparent\n");
}

} // namespace
} // namespace velmorin::testing
