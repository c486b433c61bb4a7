// The desktop pieces that need the scratch session bus and home (run by the app.sessionBus test): the
// launch guard on the real program under strace, the migration against a real keyring, and the
// diagnostic export revealed through a file manager of the test's own. Elsewhere these tests skip.
#include "app/platform/desktop_calls.hpp"
#include "app/platform/rename.hpp"
#include "app/shell/diagnostic_export.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/logging/diagnostic_log.hpp"

#include <QDBusConnection>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>

namespace velmorin {
namespace {

using testing::eventually;

// Only the variable's presence counts, not its value. Each test here asks this first and skips
// without it, so an ordinary run never reaches a user's own bus or keyring.
bool insideScratchBus() {
    return qEnvironmentVariableIsSet("VELMORIN_KEYRING_INNER");
}

// Answers org.freedesktop.FileManager1.ShowItems and remembers what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Grows with each call and is never cleared, so its size tells whether a later reveal added
    // anything.
    QStringList shown;

public slots:
    // The slot's name and its two argument types form the D-Bus method that callers look up, so
    // the unused second string has to stay. Calls arrive through the event loop, so a test must
    // keep it turning to see them.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

struct TracedRun {
    // Just the program's own execve lines, each ended by a newline, so counting lines counts how
    // often it was executed.
    QString trace;
    // Threads the program started between its first exec and the next one.
    int threadsBeforeReExec;
    QString output;
    QString errors;
    // strace ends with the exit code of the program it traced, so this is the program's own
    // result.
    int status;
};

TracedRun runTraced(const QStringList& overrides) {
    QTemporaryDir folder;
    const QString trace = folder.filePath(QStringLiteral("trace"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // LeakSanitizer can't work in a process that is already being traced, and would fail a
    // sanitizer build here.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Inherited loader variables are dropped first, so a run without overrides starts with none of
    // these. This must come before the next loop, which may put LD_AUDIT back on purpose.
    for (const char* name : {"LD_PRELOAD", "LD_LIBRARY_PATH", "LD_AUDIT"}) {
        environment.remove(QString::fromLatin1(name));
    }
    for (const QString& name : overrides) {
        environment.insert(name, QString());
    }
    QProcess strace;
    strace.setProcessEnvironment(environment);
    // -v prints the whole environment in each execve line, where strace would otherwise give only
    // a count of variables; -s 256 keeps longer strings from being cut. -o sends the trace to its
    // own file, and -qq quiets strace's notices, leaving stderr to the program.
    strace.start(QStringLiteral("strace"),
                 {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-v"), QStringLiteral("-s"),
                  QStringLiteral("256"), QStringLiteral("-e"), QStringLiteral("trace=execve,clone,clone3"),
                  QStringLiteral("-o"), trace, QStringLiteral(VELMORIN_PROGRAM),
                  QStringLiteral("--print-menus")});
    EXPECT_TRUE(strace.waitForFinished(60'000));
    QFile file(trace);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString ownExecs;
    int threads = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.contains(QStringLiteral("execve(\"" VELMORIN_PROGRAM "\""))) {
            // The number of lines gathered so far is the state: at one, the program has started
            // but not yet replaced itself, so a CLONE_THREAD line counts; at two, counting stops.
            // Child processes lack that flag. Without a second exec the count runs to the end of
            // the trace.
            ownExecs += line + u'\n';
        } else if (ownExecs.count(u'\n') == 1 && line.contains(QStringLiteral("CLONE_THREAD"))) {
            ++threads;
        }
    }
    return {ownExecs, threads, QString::fromUtf8(strace.readAllStandardOutput()),
            QString::fromUtf8(strace.readAllStandardError()), strace.exitCode()};
}

TEST(OnSessionBus, TheProgramReExecutesItselfOnceWithoutOverrideVariables) {
    if (!insideScratchBus()) {
        GTEST_SKIP() << "needs the scratch session bus";
    }
    const TracedRun guarded = runTraced({QStringLiteral("DYLD_FRAMEWORK_PATH"), QStringLiteral("LD_AUDIT")});
    const QStringList execs = guarded.trace.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(execs.size(), 2) << guarded.trace.toStdString();
    // Replaced while it is one thread: nothing of it is cut off half done.
    EXPECT_EQ(guarded.threadsBeforeReExec, 0);
    for (const QString& exec : execs) {
        // Both execs must carry the same path and argument, so the relaunch loses nothing of the
        // command line.
        EXPECT_TRUE(exec.contains(QStringLiteral("[\"" VELMORIN_PROGRAM "\", \"--print-menus\"]")))
            << exec.toStdString();
    }
    // The first pattern opens with a quote to match a whole environment entry; the next two leave
    // it out, so the variables may not survive with any value.
    EXPECT_TRUE(execs[0].contains(QStringLiteral("\"LD_AUDIT=\"")));
    EXPECT_FALSE(execs[1].contains(QStringLiteral("LD_AUDIT=")));
    EXPECT_FALSE(execs[1].contains(QStringLiteral("DYLD_FRAMEWORK_PATH=")));
    EXPECT_EQ(
        guarded.errors.count(QStringLiteral(
            "Velmorin: relaunching without DYLD_FRAMEWORK_PATH, LD_AUDIT, which breaks image decoding.\n")),
        1)
        << guarded.errors.toStdString();
    // Four lines are what one pass prints, as the clean run below confirms. Had the first process
    // also printed before replacing itself, there would be more.
    EXPECT_EQ(guarded.output.split(u'\n', Qt::SkipEmptyParts).size(), 4);
    EXPECT_EQ(guarded.status, 0);

    const TracedRun clean = runTraced({});
    EXPECT_EQ(clean.trace.split(u'\n', Qt::SkipEmptyParts).size(), 1);
    EXPECT_FALSE(clean.errors.contains(QStringLiteral("relaunching")));
    EXPECT_EQ(clean.output.split(u'\n', Qt::SkipEmptyParts).size(), 4);
}

TEST(OnSessionBus, MigrationCopiesSavedPasswordsInTheKeyringOnce) {
    if (!insideScratchBus()) {
        GTEST_SKIP() << "needs the scratch session bus";
    }
    // The backend is shared by the whole process, so the last line of this test puts the memory
    // one back for those that follow.
    Keychain::setBackend(makeSecretServiceKeychain());
    const Rename::Hosts hosts{"chat.blimmet.example", "chat.velmorin.example"};
    // The mixed case is deliberate: the migration has to match the old host regardless of case.
    Keychain::save("sesame", "Ann@Chat.Blimmet.Example");
    auto defaults = UserDefaults::inMemory();
    QTemporaryDir home;
    const Rename::Folders folders{home.path().toStdString(), home.path().toStdString()};
    Rename::migrate(*defaults, folders, hosts, "chat.velmorin.example");
    // Looks from outside the process, so it proves what the keyring really holds. Both output
    // streams are joined, so the checks don't depend on which one carries the attributes or the
    // secret.
    const auto search = [] {
        QProcess secretTool;
        secretTool.start(QStringLiteral("secret-tool"),
                         {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("service"),
                          QStringLiteral("Blimmet")});
        EXPECT_TRUE(secretTool.waitForFinished());
        return QString::fromUtf8(secretTool.readAllStandardOutput() + secretTool.readAllStandardError());
    };
    const QString found = search();
    // The old item stays as it was written; the new one is filed under the lower-case account.
    EXPECT_TRUE(found.contains(QStringLiteral("account = Ann@Chat.Blimmet.Example"))) << found.toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("account = ann@chat.velmorin.example"))) << found.toStdString();
    EXPECT_EQ(found.count(QStringLiteral("secret = sesame")), 2);
    // A second migration with the same defaults must leave the new account alone; copying again
    // would bring back "sesame" over "changed".
    Keychain::save("changed", "ann@chat.velmorin.example");
    Rename::migrate(*defaults, folders, hosts, "chat.velmorin.example");
    EXPECT_EQ(Keychain::password("ann@chat.velmorin.example"), "changed");
    Keychain::remove("Ann@Chat.Blimmet.Example");
    Keychain::remove("ann@chat.velmorin.example");
    Keychain::setBackend(makeMemoryKeychain());
}

TEST(OnSessionBus, TheExportHoldsBothGenerationsAndIsShownInTheFileManager) {
    if (!insideScratchBus()) {
        GTEST_SKIP() << "needs the scratch session bus";
    }
    FakeFileManager fileManager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A bus name has one owner, so this fails if another file manager already holds it.
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots));
    DiagnosticLog& log = DiagnosticLog::shared();
    std::filesystem::create_directories(log.directory());
    // Each temporary stream is flushed and closed at the end of its statement, so both files are
    // complete before the export. The current log is appended to, keeping what it already holds.
    std::ofstream(log.previousFile()) << "an older line\n";
    std::ofstream(log.file(), std::ios::app) << "a newer line\n";

    QTemporaryDir folder;
    const QString destination = folder.filePath(QStringLiteral("export.txt"));
    bool busy = false;
    int busyChanges = 0;
    // The callback should run twice, busy then idle, which is why the wait below is for a count of
    // 2: busy alone is also false before anything starts.
    exportDiagnosticLog(std::nullopt, nullptr, [&](bool now) { busy = now, ++busyChanges; });
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(eventually([&panel] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("exportPanel") && window->isVisible()) {
                panel = qobject_cast<QFileDialog*>(window);
            }
        }
        return panel != nullptr;
    }));
    EXPECT_TRUE(
        panel->selectedFiles().value(0).endsWith(diagnosticExportName(QDateTime::currentDateTimeUtc())));
    panel->selectFile(destination);
    // QFileDialog makes accept() protected while QDialog has it public; the call is virtual, so
    // the cast still reaches the file dialog's version.
    static_cast<QDialog*>(panel)->accept(); // the panel's own accept, as its default button would
    ASSERT_TRUE(eventually([&] { return busyChanges == 2; }));
    EXPECT_FALSE(busy);
    QFile exported(destination);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(exported.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Velmorin diagnostic log\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Server: not signed on")));
    EXPECT_LT(text.indexOf(QStringLiteral("an older line")), text.indexOf(QStringLiteral("a newer line")));
    ASSERT_TRUE(eventually([&fileManager] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(destination).toString()});

    // A folder that is not there yet: nothing is asked of the file manager.
    DesktopCalls::revealItem(folder.filePath(QStringLiteral("missing/deeper")), nullptr, bus);
    // Turns the event loop for 200 ms, giving an unwanted call time to arrive; the size stays 1
    // from the export above.
    QTest::qWait(200);
    EXPECT_EQ(fileManager.shown.size(), 1);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
}

} // namespace
} // namespace velmorin

#include "desktop_session_bus_test.moc"
