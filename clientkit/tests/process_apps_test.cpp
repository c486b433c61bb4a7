/*
 * Checks how a desktop entry's text is parsed and how running programs are recognised as apps, the
 * latter with real processes. The fixture lays out a scratch folder with two copies of `sleep`,
 * and the test starts them and compares what ProcessApps reports with their process ids. Polling
 * runs on ManualTimers, so the test advances the clock to have a change noticed, while starting
 * and killing take real time and have to be waited for.
 */
#include "clientkit/nowplaying/process_apps.hpp"

#include "clientkit/nowplaying/now_playing.hpp"
#include "clientkit/tests/qt_application.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(DesktopEntries, ParsesTheMainGroup) {
    const char* text = "# comment\n"
                       "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Tile Game\n"
                       "Name[de]=Kachelspiel\n"
                       "Exec=env GAME_MODE=1 \"/opt/tile game/tile\" %U\n"
                       "Categories=Game;PuzzleGame;\n"
                       "[Desktop Action New]\n"
                       "Name=New Window\n"
                       "NoDisplay=true\n";
    // No line exists for de_CH, so the name falls back to Name[de]. The program is what remains of
    // Exec once env, its assignment, the quotes and %U are gone. The action group's NoDisplay must
    // not reach the entry, so hidden stays false.
    const auto entry = DesktopEntries::parse(text, "org.example.Tile", "de_CH");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Kachelspiel");
    EXPECT_EQ(entry->program, "/opt/tile game/tile");
    EXPECT_EQ(entry->categories, (std::vector<std::string>{"Game", "PuzzleGame"}));
    EXPECT_FALSE(entry->hidden);
    EXPECT_EQ(DesktopEntries::parse(text, "x", "en_US")->name, "Tile Game");

    // Nothing comes back for a link, or for an application described under another group.
    EXPECT_FALSE(DesktopEntries::parse("[Desktop Entry]\nType=Link\nName=Site\nURL=https://x/\n", "x", "en"));
    EXPECT_FALSE(DesktopEntries::parse("[Other]\nType=Application\nName=X\n", "x", "en"));
    const auto helper =
        DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=H\nExec=helper\nTryExec=/usr/"
                              "lib/h\nNoDisplay=true\n",
                              "h", "en");
    ASSERT_TRUE(helper);
    // With both keys present the program is TryExec's full path, not Exec's bare "helper".
    EXPECT_EQ(helper->program, "/usr/lib/h");
    EXPECT_TRUE(helper->hidden);
}

// Real programs started from a scratch folder: a copy of `sleep` that a desktop entry lists as a
// game, and one lying in a store's library folder.
class ProcessAppsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        // A fatal failure here ends SetUp, and the test body is then skipped, though TearDown
        // still runs.
        ASSERT_FALSE(sleep.isEmpty());
        const QString applications = dir.filePath(QStringLiteral("applications"));
        const QString library = dir.filePath(QStringLiteral("lib/steamapps/common/Star Quest"));
        ASSERT_TRUE(QDir().mkpath(applications));
        ASSERT_TRUE(QDir().mkpath(library));
        tileGame = dir.filePath(QStringLiteral("tilegame"));
        storeGame = library + QStringLiteral("/quest.bin");
        ASSERT_TRUE(QFile::copy(sleep, tileGame));
        ASSERT_TRUE(QFile::copy(sleep, storeGame));
        QFile entry(applications + QStringLiteral("/org.example.Tile.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=Tile Game\nExec=" + tileGame.toStdString() +
                     " %U\nCategories=Game;\n")
                        .c_str());
        entries = DesktopEntries(QStringList{applications});
    }

    // Runs before the members are destroyed, so no copy is still running when its folder is
    // removed. The list also holds processes the test has killed itself; they only need deleting.
    void TearDown() override {
        for (QProcess* process : processes) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
    }

    // The process sleeps for 30 seconds, which outlasts the test and bounds a leftover. Waiting
    // for the start makes processId() valid for the caller. The fixture owns the result, so a test
    // may kill it but must not delete it.
    QProcess* start(const QString& program) {
        auto* process = new QProcess;
        process->start(program, {QStringLiteral("30")});
        EXPECT_TRUE(process->waitForStarted());
        processes.push_back(process);
        return process;
    }

    QTemporaryDir dir;
    QString tileGame;
    QString storeGame;
    DesktopEntries entries;
    std::vector<QProcess*> processes;
    ManualTimers timers;
};

TEST_F(ProcessAppsTest, ReportsGamesAsTheyStartAndEnd) {
    // Started before ProcessApps exists, so it has to be found by running() without any change
    // being announced.
    QProcess* tile = start(tileGame);
    ProcessApps apps(timers, entries);
    const auto running = apps.running();
    // Exactly one, although the machine runs many other processes: those matching no app are left
    // out.
    ASSERT_EQ(running.size(), 1U);
    EXPECT_EQ(running[0].pid, tile->processId());
    EXPECT_EQ(running[0].name, "Tile Game");
    // The id is the desktop file's name without its suffix.
    EXPECT_EQ(running[0].appId, "org.example.Tile");
    EXPECT_TRUE(NowPlaying::isGame(running[0], apps.ownExecutable()));

    std::vector<std::pair<RunningApp, bool>> heard;
    QObject::connect(&apps, &RunningApps::changed,
                     [&](const RunningApp& app, bool quit) { heard.emplace_back(app, quit); });
    QProcess* quest = start(storeGame);
    timers.advance(ProcessApps::pollInterval);
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0].first.pid, quest->processId());
    // No desktop entry names this program, so its name is that of the folder below
    // steamapps/common, not quest.bin.
    EXPECT_EQ(heard[0].first.name, "Star Quest");
    EXPECT_FALSE(heard[0].second);
    EXPECT_TRUE(NowPlaying::isGame(heard[0].first, apps.ownExecutable()));

    const RunningApp tileApp = running[0];
    EXPECT_FALSE(apps.isTerminated(tileApp));
    tile->kill();
    tile->waitForFinished();
    // The end is seen at once by asking, while the change signal comes with the next poll.
    EXPECT_TRUE(apps.isTerminated(tileApp));
    timers.advance(ProcessApps::pollInterval);
    ASSERT_EQ(heard.size(), 2U);
    EXPECT_EQ(heard[1].first.pid, tileApp.pid);
    EXPECT_TRUE(heard[1].second);
    EXPECT_EQ(apps.running().size(), 1U);
}

} // namespace
} // namespace velmorin
