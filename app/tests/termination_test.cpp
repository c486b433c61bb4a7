// The program ends within a second when a logout, a terminal or a service manager asks (SIGTERM, SIGINT,
// SIGHUP), whatever is open: here a challenge sheet, which only an answer closes and which used to hold
// the quit. What it keeps is written on the way: the settings file whole, the log line by line.
#include "app/frame/window_registry.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/shell/start_up_rules.hpp"
#include "app/shell/velmorin_app.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/logging/diagnostic_log.hpp"
#include "clientkit/platform/termination_signal.hpp"
#include "clientkit/session/models/apps.hpp"
#include "testing/server/loopback_server.hpp"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace velmorin {
namespace {

using testing::eventually;

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Termination, SIGTERMEndsTheProgramWithinASecondWhileAChallengeSheetIsOpen) {
    Keychain::setBackend(makeMemoryKeychain());
    testing::LoopbackServer server{testing::LoopbackServerOptions::withCapabilities({"challenges"})};
    server.addAccount("Ada", "lovelace").buddies = {"Grace"};
    server.addAccount("Grace", "hopper").buddies = {"Ada"};
    const AppInfo chess{.id = "chess",
                        .name = "Chess Club",
                        .url = "https://chess.example.net/",
                        .games = std::vector<AppGame>{{.id = "blitz", .name = "Blitz"}}};
    server.apps().apps = std::vector<AppInfo>{chess};

    // The member's settings in a file, as the program keeps them.
    QTemporaryDir home;
    const std::filesystem::path settingsFile = home.filePath(QStringLiteral("settings.json")).toStdString();
    auto defaults = UserDefaults::atFile(QString::fromStdString(settingsFile.string()));
    defaults->set("screenName", "Ada");
    defaults->set("server", "127.0.0.1:" + std::to_string(server.port()));
    defaults->set("encrypted", false);
    auto app = std::make_unique<VelmorinApp>(std::vector<std::string>{"velmorin"}, defaults.get());
    // As the program wires it.
    TerminationSignal termination([&app] { app->quit(); });
    app->start();
    QWidget* main = app->windows().find("main");
    ASSERT_NE(main, nullptr);
    QTest::keyClicks(main->findChild<QLineEdit*>(QStringLiteral("password")), QStringLiteral("lovelace"));
    main->findChild<QPushButton*>(QStringLiteral("submit"))->click();
    ASSERT_TRUE(eventually([&] { return app->client().state() == ChatClient::State::signedOn; }));

    // Grace challenges the member, whose buddy list brings up the sheet.
    auto graceDefaults = UserDefaults::inMemory();
    ChatClient grace(ChatClient::Environment{.defaults = graceDefaults.get()});
    grace.signOn({.host = "127.0.0.1", .port = server.port(), .name = "Grace", .password = "hopper"});
    ASSERT_TRUE(eventually([&] { return grace.state() == ChatClient::State::signedOn; }));
    grace.apps().challenge("Ada", chess, chess.games->front(), false);
    ASSERT_TRUE(eventually([&] {
        const auto* sheet = main->findChild<ChallengeSheet*>();
        return sheet != nullptr && sheet->isVisible();
    }));

    // A program that does not end is ended by the test after five seconds, with another status.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(5000);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    const int status = QApplication::exec();
    app.reset();
    const qint64 took = clock.elapsed();
    ChatClient::setQuitting(false);
    EXPECT_EQ(status, 0) << "still running after five seconds";
    EXPECT_LT(took, 1000);

    // The settings file is whole JSON with what the run set, and the log ends with a whole line.
    const auto settings = nlohmann::json::parse(contents(settingsFile), nullptr, false);
    ASSERT_FALSE(settings.is_discarded()) << contents(settingsFile);
    EXPECT_EQ(settings.value("screenName", ""), "Ada");
    DiagnosticLog::shared().flush();
    const std::string log = contents(DiagnosticLog::shared().file());
    EXPECT_NE(log.find(StartUpRules::startLine(QSysInfo::prettyProductName().toStdString())),
              std::string::npos);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
}

// A logout sends SIGTERM and, a moment later, SIGHUP: the second lands while the program ends, after
// the quit was taken, and must not kill it there. A program started after that still ends on SIGTERM.
TEST(Termination, AnotherEndingSignalWhileTheProgramEndsIsLetGo) {
    {
        bool quit = false;
        TerminationSignal termination([&quit] { quit = true; });
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        ASSERT_TRUE(eventually([&] { return quit; }));
    }
    for (const int late : {SIGHUP, SIGTERM, SIGINT}) {
        ASSERT_EQ(::kill(::getpid(), late), 0);
    }
    QTest::qWait(50);
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    child.terminate();
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

} // namespace
} // namespace velmorin
