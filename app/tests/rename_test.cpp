// Moving an installation from the former product name: the server text, pins, saved passwords and
// folders, once; and the program file renamed beside itself.
#include "app/platform/rename.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/net/server_trust.hpp"

#include <QTemporaryDir>

namespace velmorin {
namespace {

// Tests the move from the former host and folder names at three levels: the mapping of a single
// server text, the whole migration across defaults, trust pins, keychain and folders, and the
// rename of a program file on disk. The migration tests seed those stores, run the migration
// against a temporary home, then read the same stores back. The pair below, former host first and
// current host second, feeds the server tests and the migrations alike.
const Rename::Hosts hosts{"chat.blimmet.example", "chat.velmorin.example"};

// A nullopt result means the text is left as it is. Matching trims spaces and ignores case, so "
// Chat.Blimmet.Example:5190 " gives "chat.velmorin.example:5190", and a colon with no port after
// it is dropped. The whole host must match: "chat.blimmet.example.evil" merely begins with the
// former name and is refused.
TEST(Rename, ServersNamingTheFormerHostMoveWithTheirPort) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"chat.blimmet.example", "chat.velmorin.example"},
        {"  Chat.Blimmet.Example:5190 ", "chat.velmorin.example:5190"},
        {"chat.blimmet.example:", "chat.velmorin.example"},
        {":5190", std::nullopt},
        {"", std::nullopt},
        {"other.example:5190", std::nullopt},
        {"chat.blimmet.example.evil:1", std::nullopt},
    };
    for (const auto& [server, renamed] : cases) {
        EXPECT_EQ(Rename::renamedServer(server, hosts), renamed) << server;
    }
    // With an empty pair of hosts nothing is renamed, not even a text that matched above.
    EXPECT_EQ(Rename::renamedServer("chat.blimmet.example", {"", ""}), std::nullopt);
}

class Migration : public testing::SessionFixture {
protected:
    // The parent of the logs folder comes first, then the data folder. Neither exists until
    // makeFolder creates something beneath it.
    Rename::Folders folders() const {
        return {home.filePath(QStringLiteral("Documents")).toStdString(),
                home.filePath(QStringLiteral("data")).toStdString()};
    }
    // mkpath creates missing parents too. A failed ASSERT here leaves only this helper; the test
    // body runs on with the failure recorded.
    void makeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(home.filePath(path))); }
    bool exists(const QString& path) const { return QFileInfo::exists(home.filePath(path)); }

    QTemporaryDir home;
};

TEST_F(Migration, MovesServerPinsPasswordsAndFoldersOnce) {
    defaults->set("server", "chat.blimmet.example:5190");
    // Port 5190 is pinned for the former host alone, so its "AA" is copied to the current host.
    // Port 443 is pinned for both, so "CC" must survive rather than be replaced by "BB". The
    // former entries stay, which makes four pins out of three.
    ServerTrust::setPinned(*defaults, {{"chat.blimmet.example:5190", "AA"},
                                       {"chat.blimmet.example:443", "BB"},
                                       {"chat.velmorin.example:443", "CC"}});
    // Passwords follow the same rule: ann has only a former entry, which is copied, while bob
    // already has a current one, which wins.
    Keychain::save("old-secret", "ann@chat.blimmet.example");
    Keychain::save("bob-old", "bob@chat.blimmet.example");
    Keychain::save("bob-new", "bob@chat.velmorin.example");
    makeFolder("Documents/Blimmet Logs/ann");
    makeFolder("data/Blimmet/Sound Packs/bells");

    // The last argument is in mixed case on purpose: it has to match the current host regardless
    // of case for the server text to move.
    Rename::migrate(*defaults, folders(), hosts, "Chat.Velmorin.Example");
    EXPECT_EQ(defaults->string("server"), "chat.velmorin.example:5190");
    EXPECT_EQ(ServerTrust::pinned(*defaults),
              (std::map<std::string, std::string>{{"chat.blimmet.example:443", "BB"},
                                                  {"chat.blimmet.example:5190", "AA"},
                                                  {"chat.velmorin.example:443", "CC"},
                                                  {"chat.velmorin.example:5190", "AA"}}));
    EXPECT_EQ(Keychain::password("ann@chat.velmorin.example"), "old-secret");
    EXPECT_EQ(Keychain::password("ann@chat.blimmet.example"), "old-secret");
    EXPECT_EQ(Keychain::password("bob@chat.velmorin.example"), "bob-new");
    // The inner "ann" folder shows that the contents travelled with the renamed folder.
    EXPECT_TRUE(exists("Documents/Velmorin Logs/ann"));
    EXPECT_FALSE(exists("Documents/Blimmet Logs"));
    EXPECT_TRUE(exists("data/Velmorin/Sound Packs/bells"));
    EXPECT_EQ(defaults->flag("renamedToVelmorin"), true);

    // A second start changes nothing, even with a former folder back in place.
    defaults->set("server", "chat.blimmet.example");
    makeFolder("Documents/Blimmet Logs");
    Rename::migrate(*defaults, folders(), hosts, "chat.velmorin.example");
    EXPECT_EQ(defaults->string("server"), "chat.blimmet.example");
    EXPECT_TRUE(exists("Documents/Blimmet Logs"));
}

// Each item stays for its own reason: the server because the default passed in is "localhost", the
// logs because a transcripts folder was already chosen, and the data because a Velmorin folder is
// there already. The flag is set all the same, so a run that moved nothing still counts as done.
TEST_F(Migration, OtherDefaultServersAndChosenFoldersAreLeftAlone) {
    defaults->set("server", "chat.blimmet.example");
    defaults->set("transcripts.folder", "/somewhere/else");
    makeFolder("Documents/Blimmet Logs");
    makeFolder("data/Blimmet/Sound Packs");
    makeFolder("data/Velmorin/Sound Packs");
    Rename::migrate(*defaults, folders(), hosts, "localhost");
    EXPECT_EQ(defaults->string("server"), "chat.blimmet.example");
    EXPECT_TRUE(exists("Documents/Blimmet Logs"));
    EXPECT_TRUE(exists("data/Blimmet/Sound Packs"));
    EXPECT_EQ(defaults->flag("renamedToVelmorin"), true);
}

// When the move is refused, the former path is written to transcripts.folder, so the logs already
// there remain the ones in use.
TEST_F(Migration, ALogsFolderThatCannotMoveStaysInUse) {
    makeFolder("Documents/Blimmet Logs");
    // A read-only Documents folder refuses the move (root ignores permissions, so skip there).
    QFile::setPermissions(home.filePath(QStringLiteral("Documents")), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(home.filePath(QStringLiteral("Documents"))).isWritable()) {
        GTEST_SKIP() << "permissions do not bind this user";
    }
    Rename::migrate(*defaults, folders(), hosts, "localhost");
    // Write permission comes back before the check, because the temporary home can't delete what
    // lies inside a read-only folder.
    QFile::setPermissions(home.filePath(QStringLiteral("Documents")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(defaults->string("transcripts.folder"),
              home.filePath(QStringLiteral("Documents/Blimmet Logs")).toStdString());
}

TEST(RenameProgram, OnlyTheFormerNameMovesAndNeverOverTheCurrentOne) {
    QTemporaryDir bin;
    const auto path = [&bin](const char* name) {
        return std::filesystem::path(bin.filePath(name).toStdString());
    };
    // The temporary QFile closes at the end of the statement and leaves an empty file, which is
    // enough for a rename.
    QFile(bin.filePath("velmorin")).open(QIODevice::WriteOnly);
    QFile(bin.filePath("blimmet")).open(QIODevice::WriteOnly);
    Rename::renameProgram(path("blimmet")); // the current name is taken: nothing moves, no relaunch
    EXPECT_TRUE(std::filesystem::exists(path("blimmet")));
    // A program that already bears the current name stays where it is.
    Rename::renameProgram(path("velmorin"));
    EXPECT_TRUE(std::filesystem::exists(path("velmorin")));
}

} // namespace
} // namespace velmorin
