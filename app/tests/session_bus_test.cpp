// The program on a private session bus with a real keyring daemon (run by the app.sessionBus test):
// its menu print-out, the hand-off of a link to a running copy, and passwords saved in the keyring.
// Outside that scratch environment these tests skip.
#include "app/frame/window_registry.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "testing/server/loopback_server.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace velmorin {
namespace {

using testing::eventually;

bool insideScratchBus() {
    return qEnvironmentVariableIsSet("VELMORIN_KEYRING_INNER");
}

QProcessEnvironment offscreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // What is asked here is the program's output and exit status; the sanitizers' leak report of the
    // desktop libraries it loads would change the status.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

TEST(OnSessionBus, PrintMenusWritesFourLinesAndExits) {
    if (!insideScratchBus()) {
        GTEST_SKIP() << "needs the scratch session bus";
    }
    QProcess program;
    program.setProcessEnvironment(offscreen());
    program.start(QStringLiteral(VELMORIN_PROGRAM), {QStringLiteral("--print-menus")});
    ASSERT_TRUE(program.waitForFinished(30'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QString::fromUtf8(
                            "Velmorin: About Velmorin | \u2014 | Settings\u2026 | \u2014 | Quit Velmorin"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Help: House Rules | Privacy")));
}

TEST(OnSessionBus, ASecondStartHandsItsLinkToTheFirst) {
    if (!insideScratchBus()) {
        GTEST_SKIP() << "needs the scratch session bus";
    }
    QProcess first;
    first.setProcessEnvironment(offscreen());
    const QString stateHome =
        qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state"));
    const QString logFile = stateHome + QStringLiteral("/Velmorin/Logs/Velmorin.log");
    auto logText = [&] {
        QFile file(logFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Earlier runs in this scratch home wrote the same log.
    const qsizetype startsBefore = logText().count(QStringLiteral(" started on "));
    const qsizetype handOffsBefore = logText().count(QStringLiteral("another start handed over 1 item(s)"));
    first.start(QStringLiteral(VELMORIN_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(eventually(
        [&] { return logText().count(QStringLiteral(" started on ")) == startsBefore + 1; }, 30'000));

    QProcess second;
    second.setProcessEnvironment(offscreen());
    second.start(QStringLiteral(VELMORIN_PROGRAM), {QStringLiteral("velmorin://add/Grace")});
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(eventually([&] {
        return logText().count(QStringLiteral("another start handed over 1 item(s)")) == handOffsBefore + 1;
    }));
    EXPECT_EQ(logText().count(QStringLiteral(" started on ")), startsBefore + 1)
        << "the second start never became a client";

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30'000));
    EXPECT_EQ(first.exitCode(), 0) << "SIGTERM takes the road of Quit";
}

// The real keyring in the scratch session, and Ada on the server in the form's settings.
std::unique_ptr<UserDefaults> keyringAndAda(testing::LoopbackServer& server) {
    Keychain::setBackend(makeSecretServiceKeychain());
    server.addAccount("Ada", "lovelace");
    auto defaults = UserDefaults::inMemory();
    defaults->set("screenName", "Ada");
    defaults->set("server", "127.0.0.1:" + std::to_string(server.port()));
    defaults->set("encrypted", false);
    return defaults;
}

TEST(OnSessionBus, ASavedPasswordReachesTheKeyringAndFillsTheForm) {
    if (!insideScratchBus()) {
        GTEST_SKIP() << "needs the scratch session bus";
    }
    testing::LoopbackServer server;
    auto defaults = keyringAndAda(server);
    {
        ChatClient client(ChatClient::Environment{.defaults = defaults.get()});
        WindowRegistry windows(client, *defaults);
        QWidget* main = windows.open("main");
        auto* password = main->findChild<QLineEdit*>("password");
        EXPECT_EQ(password->text(), "") << "nothing saved yet";
        QTest::keyClicks(password, "lovelace");
        main->findChild<QPushButton*>("submit")->click();
        ASSERT_TRUE(eventually([&] { return client.state() == ChatClient::State::signedOn; }));
    }
    // The welcome's save is made on the keyring's worker, in its turn.
    KeychainQueue::sync([] {});
    QProcess secretTool;
    secretTool.start(QStringLiteral("secret-tool"),
                     {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("account"),
                      QStringLiteral("ada@127.0.0.1")});
    ASSERT_TRUE(secretTool.waitForFinished());
    EXPECT_TRUE(QString::fromUtf8(secretTool.readAllStandardOutput() + secretTool.readAllStandardError())
                    .contains(QStringLiteral("secret = lovelace")));

    // A new form fills the saved password in, and typing another name empties it.
    ChatClient client(ChatClient::Environment{.defaults = defaults.get()});
    WindowRegistry windows(client, *defaults);
    QWidget* main = windows.open("main");
    auto* password = main->findChild<QLineEdit*>("password");
    EXPECT_TRUE(eventually([&] { return password->text() == "lovelace"; }))
        << "the keyring's answer never filled it";
    QTest::keyClicks(main->findChild<QLineEdit*>("name"), "x");
    EXPECT_EQ(password->text(), "");
    Keychain::setBackend(makeMemoryKeychain());
}

// The keyring refuses the saved password, as a real daemon does for an item another program wrote that
// holds no text: the form says why the password field is empty and what to do, and the password the
// member types signs on.
TEST(OnSessionBus, AKeyringThatCantGiveTheSavedPasswordSaysSoAndATypedOneSignsOn) {
    if (!insideScratchBus()) {
        GTEST_SKIP() << "needs the scratch session bus";
    }
    testing::LoopbackServer server;
    auto defaults = keyringAndAda(server);
    defaults->set("savePassword", false);
    QProcess secretTool;
    secretTool.start(QStringLiteral("secret-tool"),
                     {QStringLiteral("store"), QStringLiteral("--label=other"), QStringLiteral("service"),
                      QStringLiteral("Blimmet"), QStringLiteral("account"), QStringLiteral("ada@127.0.0.1")});
    secretTool.write(QByteArray("\xff\xfe not text", 11));
    secretTool.closeWriteChannel();
    ASSERT_TRUE(secretTool.waitForFinished());
    ASSERT_EQ(secretTool.exitCode(), 0) << secretTool.readAllStandardError().toStdString();

    ChatClient client(ChatClient::Environment{.defaults = defaults.get()});
    WindowRegistry windows(client, *defaults);
    QWidget* main = windows.open("main");
    auto* message = main->findChild<QLabel*>("message");
    ASSERT_NE(message, nullptr);
    const QString said = QStringLiteral(
        "Velmorin couldn't read your saved password (The keyring item is not text.). Type your password to "
        "sign on.");
    EXPECT_TRUE(eventually([&] { return message->isVisible() && message->text() == said; }))
        << message->text().toStdString();
    auto* password = main->findChild<QLineEdit*>("password");
    EXPECT_EQ(password->text(), "");
    QTest::keyClicks(password, "lovelace");
    EXPECT_FALSE(message->isVisible() && message->text() == said) << "the note outlives the typed password";
    auto* submit = main->findChild<QPushButton*>("submit");
    ASSERT_TRUE(submit->isEnabled());
    submit->click();
    EXPECT_TRUE(eventually([&] { return client.state() == ChatClient::State::signedOn; }));
    Keychain::setBackend(makeMemoryKeychain());
}

} // namespace
} // namespace velmorin
