/*
 * Checks how the host recorded for each account number is kept in accounts.json in the vault's
 * folder. Tests write through E2ENotification::remember, then parse the file from disk, so they
 * compare what was stored. The last test writes from two processes to the same file.
 */
#include "clientkit/e2e/store/e2e_accounts_file.hpp"
#include "clientkit/e2e/store/private_files.hpp"
#include "clientkit/tests/e2e_store/vault_fixture.hpp"

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

namespace velmorin::testing {
namespace {

class AccountsFileTest : public VaultTest {
protected:
    std::filesystem::path file() const { return vault.folder() / "accounts.json"; }
    // An absent file gives null JSON, which fails a comparison instead of throwing in the parser.
    nlohmann::json accounts() const {
        const auto bytes = PrivateFiles::read(file());
        return bytes ? nlohmann::json::parse(bytes->begin(), bytes->end()) : nlohmann::json();
    }
};

TEST_F(AccountsFileTest, RecordsHostsInLowerCaseAndRewritesOnlyOnChange) {
    E2ENotification::remember(42, "Chat.Example.NET", vault);
    EXPECT_EQ(accounts(), nlohmann::json({{"42", "chat.example.net"}}));
    EXPECT_EQ(mode(file()), 0600u);

    // A file replaced by rename gets a new inode, so an equal one shows no such replacement.
    const auto inode = [&] {
        struct stat info {};
        ::stat(file().c_str(), &info);
        return info.st_ino;
    };
    const auto first = inode();
    E2ENotification::remember(42, "chat.example.net", vault);
    EXPECT_EQ(inode(), first);

    E2ENotification::remember(7, "other.example", vault);
    E2ENotification::remember(42, "new.example", vault);
    EXPECT_EQ(accounts(), nlohmann::json({{"42", "new.example"}, {"7", "other.example"}}));
}

TEST_F(AccountsFileTest, AMalformedFileIsReplacedByTheNewEntry) {
    // Broken syntax, an array instead of an object, and a host that isn't a string; the old entry
    // 1 goes too.
    for (const std::string bad : {"{not json", "[1,2]", R"({"1": 5})"}) {
        PrivateFiles::makeFolder(vault.folder());
        PrivateFiles::write(file(), bytesOf(bad));
        E2ENotification::remember(3, "h", vault);
        EXPECT_EQ(accounts(), nlohmann::json({{"3", "h"}})) << bad;
    }
}

TEST_F(AccountsFileTest, AnUnwritableFolderIsSwallowed) {
    // Only the parent is made, so a plain file can take the folder's path.
    std::filesystem::create_directories(vault.folder().parent_path());
    PrivateFiles::write(vault.folder(), bytesOf("a file where the folder should be"));
    EXPECT_NO_THROW(E2ENotification::remember(3, "h", vault));
}

TEST_F(AccountsFileTest, TwoProcessesRecordingAtOnceLoseNoEntry) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Separate ranges, 1000 to 1049 and 2000 to 2049, make 100 distinct keys; an overwritten
    // update would leave fewer.
    const int base = child == 0 ? 1000 : 2000;
    for (int i = 0; i < 50; ++i) {
        E2ENotification::remember(base + i, "h", vault);
    }
    // _exit keeps the child from returning into the test runner or running exit handlers.
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(accounts().size(), 100u);
}

} // namespace
} // namespace velmorin::testing
