// The program ends within a second when a logout, a terminal or a service manager asks (SIGTERM, SIGINT,
// SIGHUP), whatever is open: here a challenge sheet, which only an answer closes and which used to hold
// the quit. What it keeps is written on the way: the settings file whole, the log line by line.
#include "app/frame/window_registry.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/shell/start_up_rules.hpp"
#include "app/shell/velmorin_app.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/logging/diagnostic_log.hpp"
#include "clientkit/platform/termination_signal.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/session_messages.hpp"
#include "testing/server/loopback_server.hpp"

#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThreadPool>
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

// The program as it runs for a member: its settings in a file, signed on as Ada to the loopback server,
// the ending signals wired as the program wires them.
class SignedOnProgram {
public:
    enum class Saving { noPassword, password };
    explicit SignedOnProgram(Saving saving)
        : server_(testing::LoopbackServerOptions::withCapabilities({"challenges"})) {
        server_.addAccount("Ada", "lovelace").buddies = {"Grace"};
        server_.addAccount("Grace", "hopper").buddies = {"Ada"};
        server_.apps().apps = std::vector<AppInfo>{chess};
        defaults_ = UserDefaults::atFile(QString::fromStdString(settingsFile().string()));
        defaults_->set("screenName", "Ada");
        defaults_->set("server", "127.0.0.1:" + std::to_string(server_.port()));
        defaults_->set("encrypted", false);
        defaults_->set("savePassword", saving == Saving::password);
        app_ = std::make_unique<VelmorinApp>(std::vector<std::string>{"velmorin"}, defaults_.get());
        termination_ = std::make_unique<TerminationSignal>([this] { app_->quit(); });
        app_->start();
    }

    void signOn() {
        QWidget* main = app_->windows().find("main");
        ASSERT_NE(main, nullptr);
        QTest::keyClicks(main->findChild<QLineEdit*>(QStringLiteral("password")), QStringLiteral("lovelace"));
        main->findChild<QPushButton*>(QStringLiteral("submit"))->click();
        ASSERT_TRUE(eventually([&] { return app_->client().state() == ChatClient::State::signedOn; }));
    }

    // SIGTERM, and the milliseconds until the program is over: its loop left, its windows, session and
    // stores gone, and the threads it would join at exit done. A program that does not end is ended by
    // the test after five seconds, with another status.
    qint64 endedBySIGTERM() {
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(5000);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(::kill(::getpid(), SIGTERM), 0);
        const int status = QApplication::exec();
        termination_.reset();
        app_.reset();
        // What QApplication's end and the keyring worker's wait for.
        QThreadPool::globalInstance()->waitForDone();
        KeychainQueue::sync([] {});
        const qint64 took = clock.elapsed();
        ChatClient::setQuitting(false);
        EXPECT_EQ(status, 0) << "still running after five seconds";
        return took;
    }

    // The settings file is whole JSON with what the run set, and the log ends with a whole line.
    void expectWhatItKeepsWritten() const {
        const auto settings = nlohmann::json::parse(contents(settingsFile()), nullptr, false);
        ASSERT_FALSE(settings.is_discarded()) << contents(settingsFile());
        EXPECT_EQ(settings.value("screenName", ""), "Ada");
        DiagnosticLog::shared().flush();
        const std::string log = contents(DiagnosticLog::shared().file());
        EXPECT_NE(log.find(StartUpRules::startLine(QSysInfo::prettyProductName().toStdString())),
                  std::string::npos);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), '\n');
    }

    testing::LoopbackServer& server() { return server_; }
    VelmorinApp& app() { return *app_; }

    inline static const AppInfo chess{.id = "chess",
                                      .name = "Chess Club",
                                      .url = "https://chess.example.net/",
                                      .games = std::vector<AppGame>{{.id = "blitz", .name = "Blitz"}}};

private:
    std::filesystem::path settingsFile() const {
        return home_.filePath(QStringLiteral("settings.json")).toStdString();
    }

    testing::LoopbackServer server_;
    QTemporaryDir home_;
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<VelmorinApp> app_;
    std::unique_ptr<TerminationSignal> termination_;
};

TEST(Termination, SIGTERMEndsTheProgramWithinASecondWhileAChallengeSheetIsOpen) {
    Keychain::setBackend(makeMemoryKeychain());
    SignedOnProgram program(SignedOnProgram::Saving::noPassword);
    ASSERT_NO_FATAL_FAILURE(program.signOn());
    QWidget* main = program.app().windows().find("main");

    // Grace challenges the member, whose buddy list brings up the sheet.
    auto graceDefaults = UserDefaults::inMemory();
    ChatClient grace(ChatClient::Environment{.defaults = graceDefaults.get()});
    grace.signOn(
        {.host = "127.0.0.1", .port = program.server().port(), .name = "Grace", .password = "hopper"});
    ASSERT_TRUE(eventually([&] { return grace.state() == ChatClient::State::signedOn; }));
    grace.apps().challenge("Ada", SignedOnProgram::chess, SignedOnProgram::chess.games->front(), false);
    ASSERT_TRUE(eventually([&] {
        const auto* sheet = main->findChild<ChallengeSheet*>();
        return sheet != nullptr && sheet->isVisible();
    }));

    EXPECT_LT(program.endedBySIGTERM(), 1000);
    program.expectWhatItKeepsWritten();
}

// Locks the keyring's default collection, as a member's keyring is until they unlock it.
void lockTheKeyring() {
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"),
                           QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
    const QDBusReply<QDBusObjectPath> collection =
        service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    ASSERT_TRUE(collection.isValid()) << collection.error().message().toStdString();
    const QDBusMessage locked =
        service.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection.value()}));
    ASSERT_NE(locked.type(), QDBusMessage::ErrorMessage) << locked.errorMessage().toStdString();
}

// Signed on with "Save password" to a locked keyring, whose unlock prompt nobody answers or the desktop
// can't show, then a flood of IMs: the program still ends within a second of SIGTERM, the keyring calls
// it left on the bus given up, the flood's lines written or journaled.
TEST(OnSessionBus, SIGTERMEndsTheProgramWithinASecondAfterAKeyringPromptAndAFlood) {
    if (!qEnvironmentVariableIsSet("VELMORIN_KEYRING_INNER")) {
        GTEST_SKIP() << "needs the scratch session bus and its keyring";
    }
    Keychain::setBackend(makeSecretServiceKeychain());
    // The collection exists once it holds an item.
    Keychain::save("earlier", Keychain::account("someone", "example.net"));
    ASSERT_NO_FATAL_FAILURE(lockTheKeyring());
    SignedOnProgram program(SignedOnProgram::Saving::password);
    ASSERT_NO_FATAL_FAILURE(program.signOn());
    constexpr int flood = 3000;
    for (int i = 0; i < flood; ++i) {
        program.server().send("Ada", server::Im{.from = "Grace",
                                                .text = "line " + std::to_string(i),
                                                .id = "flood-" + std::to_string(i)});
    }
    ASSERT_TRUE(eventually(
        [&] {
            const auto& conversations = program.app().client().conversations().conversations();
            const auto grace = conversations.find("grace");
            return grace != conversations.end() && !grace->second.empty() &&
                   OutsideText::bytes(grace->second.back().text) == "line " + std::to_string(flood - 1);
        },
        60'000));

    EXPECT_LT(program.endedBySIGTERM(), 1000);
    program.expectWhatItKeepsWritten();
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
