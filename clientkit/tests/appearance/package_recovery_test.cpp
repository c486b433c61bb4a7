// A skin install killed (SIGKILL, in a child process) before or after each move of its final step leaves,
// once the next start has settled the folder, either the older skin or the new one whole, never both and
// never neither, and no hidden leftovers.
#include "clientkit/tests/appearance/appearance_fixtures.hpp"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace velmorin {
namespace {

namespace fs = std::filesystem;
using testing::skinJSON;

class PackageRecovery : public testing::SkinFixture {
protected:
    fs::path skinPackage(const QString& name) const {
        return zipSkin(name + QStringLiteral(".velskin"),
                       {{QStringLiteral("skin.json"), skinJSON(QStringLiteral("aurora"), name)}});
    }

    // Installs the package in a child process that kills itself at the given move (counted from 0), before
    // it or just after it; the status of the child.
    int installKilledAt(const fs::path& package, int move, bool after) const {
        const pid_t child = fork();
        if (child == 0) {
            int moves = 0;
            PackageFolders::useMove([&moves, move, after](const fs::path& from, const fs::path& to) {
                if (moves == move && !after) {
                    ::raise(SIGKILL);
                }
                fs::rename(from, to);
                if (moves++ == move && after) {
                    ::raise(SIGKILL);
                }
            });
            try {
                SkinStore::installFile(package, skins(), packs());
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }
};

TEST_F(PackageRecovery, AKillAtAnyStepLeavesTheOlderOrTheNewerSkinWhole) {
    const fs::path older = skinPackage(QStringLiteral("Aurora One"));
    const fs::path newer = skinPackage(QStringLiteral("Aurora Two"));
    // Three moves: the copy under another folder name aside, the skin's own folder aside, the new one in.
    struct Case {
        int move;
        bool after;
        const char* kept;
        std::vector<std::string> folders;
    };
    const std::vector<Case> cases{
        {0, false, "Aurora One", {"Aurora", "aurora"}},
        {1, false, "Aurora One", {"Aurora", "aurora"}},
        {2, false, "Aurora One", {"Aurora", "aurora"}},
        {2, true, "Aurora Two", {"aurora"}},
    };
    for (const Case& killed : cases) {
        SCOPED_TRACE(std::to_string(killed.move) + (killed.after ? " after" : " before"));
        fs::remove_all(skins());
        SkinStore::installFile(older, skins(), packs());
        // An older copy under another folder name, listed first, gives way too.
        fs::copy(skins() / "aurora", skins() / "Aurora");

        const int status = installKilledAt(newer, killed.move, killed.after);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        PackageFolders::recover(skins());

        EXPECT_EQ(namesIn(skins()), killed.folders);
        for (const std::string& name : killed.folders) {
            const auto manifest = PackageFolders::readIfAny(skins() / name / "skin.json");
            ASSERT_TRUE(manifest);
            EXPECT_NE(std::string(manifest->begin(), manifest->end()).find(killed.kept), std::string::npos);
            const fs::path kept = killed.kept == std::string("Aurora One") ? older : newer;
            EXPECT_EQ(PackageFolders::read(skins() / name / SkinStore::originalName),
                      PackageFolders::read(kept));
        }
        // Settling twice changes nothing.
        PackageFolders::recover(skins());
        EXPECT_EQ(namesIn(skins()), killed.folders);
    }
}

TEST_F(PackageRecovery, CopiesAFailedInstallCouldNotPutBackReturnAtTheNextStart) {
    const fs::path older = skinPackage(QStringLiteral("Aurora One"));
    SkinStore::installFile(older, skins(), packs());
    // Setting the skin aside works; every move into the skins folder (the final one, and putting the
    // set-aside folder back) fails.
    PackageFolders::useMove([](const fs::path& from, const fs::path& to) {
        if (to.parent_path().filename() == "Skins") {
            throw fs::filesystem_error("No room", from, to,
                                       std::make_error_code(std::errc::no_space_on_device));
        }
        fs::rename(from, to);
    });
    EXPECT_THROW(SkinStore::installFile(skinPackage(QStringLiteral("Aurora Two")), skins(), packs()),
                 fs::filesystem_error);
    PackageFolders::useMove({});
    EXPECT_TRUE(SkinStore::installed(skins()).empty());

    PackageFolders::recover(skins());
    EXPECT_EQ(namesIn(skins()), std::vector<std::string>{"aurora"});
    EXPECT_EQ(PackageFolders::read(skins() / "aurora" / SkinStore::originalName),
              PackageFolders::read(older));
}

} // namespace
} // namespace velmorin
