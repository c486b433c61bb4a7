// Signing on through the windows against the loopback server: plain and TLS, the trust sheet, refusals,
// the code step, registration, the reconnecting banner, live banners, the tour and a switch of accounts.
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/buddylist/buddy_sections.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/live_banner.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/frame/window_registry.hpp"
#include "app/shell/app_menus.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/trust_sheet.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/least_size_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/tests/shown_windows.hpp"
#include "app/tests/widget_work_count.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/net/server_trust.hpp"
#include "clientkit/platform/store_notices.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_messages.hpp"
#include "testing/demo/demo_world.hpp"
#include "testing/server/loopback_server.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <set>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;
using testing::LoopbackServer;
using testing::TestCertificates;
using State = ChatClient::State;

// The fingerprint as the openssl command prints it, the independent reading of the certificate.
std::string opensslFingerprint(const QSslCertificate& certificate) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(certificate.toPem());
    file.flush();
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                   QStringLiteral("-sha256"), QStringLiteral("-in"), file.fileName()});
    EXPECT_TRUE(openssl.waitForFinished());
    const QString line = QString::fromUtf8(openssl.readAllStandardOutput()).trimmed();
    return line.section(u'=', 1).toStdString();
}

class SignOnTest : public testing::SessionFixture {
protected:
    void open(const LoopbackServer& server, bool encrypted, uint16_t port = 0) {
        defaults->set("screenName", "Ada");
        defaults->set("server", "127.0.0.1:" + std::to_string(port != 0 ? port : server.port()));
        defaults->set("encrypted", encrypted);
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
        window = windows->open("main");
        main = window->findChild<MainWindow*>();
    }
    void TearDown() override {
        windows.reset();
        client.reset();
    }

    QWidget* form() const { return main->findChild<QWidget*>("signOnForm"); }
    void type(const char* field, const QString& text) {
        auto* edit = child<QLineEdit>(*form(), field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    QPushButton* submit() const { return child<QPushButton>(*form(), "submit"); }
    QString message() const {
        auto* label = child<QLabel>(*form(), "message");
        return label->isVisible() ? label->text() : QString();
    }
    bool showsBuddyList() const { return main->findChild<QWidget*>("buddyList") != nullptr; }
    void signOnPlain(LoopbackServer& server) {
        server.addAccount("Ada", "lovelace");
        open(server, false);
        type("password", "lovelace");
        submit()->click();
        ASSERT_TRUE(eventually([&] { return showsBuddyList(); }));
    }

    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
    QWidget* window = nullptr;
    MainWindow* main = nullptr;
};

// A server refusing again and again changes the form's message, not its faces: the avatar buttons are
// neither restyled nor laid out while the chosen face stays.
TEST_F(SignOnTest, RefusalsLeaveTheAvatarFacesAlone) {
    LoopbackServer server;
    open(server, false);
    auto* faces = child<QWidget>(*form(), "avatarPicker");
    QCoreApplication::processEvents();
    testing::WidgetWorkCount work(*faces);
    for (int i = 0; i < 5; ++i) {
        client->setLastError(Sentence::outside("Refused, time " + std::to_string(i)));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(message(), "Refused, time 4");
    EXPECT_EQ(work.restyles(), 0);
    EXPECT_EQ(work.layouts(), 0);
}

// A failure naming what the server sent keeps the form's words whole and after the name, however long
// the name and whatever it holds; a copy and the tooltip give the sentence as sent.
TEST_F(SignOnTest, AFailureNamingTheServersTextKeepsTheFormsWords) {
    LoopbackServer server;
    open(server, false);
    const std::string name = "Ev\u202Eil\u009C" + std::string(10'000, 'Q');
    const QString words = QStringLiteral(" didn't accept your buddy request.");
    client->setLastError(Sentence::outside(name) + " didn't accept your buddy request.");
    QCoreApplication::processEvents();
    auto* line = child<SentenceLabel>(*form(), "message");
    ASSERT_TRUE(line->isVisible());
    for (const int width : {240, 400}) {
        line->resize(width, line->heightForWidth(width));
        const QString drawn = line->drawnText();
        EXPECT_TRUE(drawn.endsWith(words)) << drawn.right(60).toStdString();
        EXPECT_EQ(drawn.count(QChar(0x2026)), 1);
    }
    EXPECT_EQ(PlainByDefault::sentText(*line).text, QString::fromStdString(name) + words);
    EXPECT_TRUE(line->toolTip().endsWith(words));
}

// A failure with a 2,000-character word in it, the server's words alone or the form's around it, shows a
// few lines on the form and the whole text in the tooltip where the pointer rests on it, as sent.
TEST_F(SignOnTest, AFailureWithALongWordHoldsItWholeInItsTooltip) {
    LoopbackServer server;
    open(server, false);
    const std::string word = "HXw" + std::string(1'997, 'w');
    const Sentence failures[] = {Sentence::outside(word),
                                 Sentence::outside("The name " + word + " is not allowed on this server."),
                                 Sentence::outside(word) + " didn't accept your buddy request."};
    for (const Sentence& failure : failures) {
        SCOPED_TRACE(failure.text.substr(failure.text.size() - 30));
        client->setLastError(failure);
        QCoreApplication::processEvents();
        auto* line = child<SentenceLabel>(*form(), "message");
        ASSERT_TRUE(line->isVisible());
        EXPECT_LT(line->drawnText().size(), 400);
        QLabel* tip = testing::hover(*line, line->rect().center());
        ASSERT_NE(tip, nullptr);
        EXPECT_FALSE(PlainByDefault::drawsMarkup(*tip));
        EXPECT_EQ(tip->text().remove(u'\n').toStdString(), failure.text);
    }
}

TEST_F(SignOnTest, PlainSignOnShowsTheWarningThenTheBuddyList) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    open(server, false);
    EXPECT_TRUE(child<QWidget>(*form(), "unencryptedWarning")->isVisible());
    EXPECT_FALSE(submit()->isEnabled()) << "no password yet";
    type("password", "lovelace");
    ASSERT_TRUE(submit()->isEnabled());
    EXPECT_EQ(submit()->text(), "Sign On");
    submit()->click();
    EXPECT_EQ(submit()->text(), QString::fromUtf8("Connecting\u2026"));
    EXPECT_FALSE(submit()->isEnabled());
    ASSERT_TRUE(eventually([&] { return showsBuddyList(); }));
    const auto signOns = server.receivedOf<client::SignOn>();
    ASSERT_EQ(signOns.size(), 1U);
    EXPECT_EQ(signOns[0].avatar, std::nullopt) << "no avatar was picked";
    EXPECT_EQ(defaults->string("avatar"), "\U0001F642") << "the account's avatar comes back for next time";
}

// A saved password belongs to its server: editing the Server field to another host clears it, and the
// form says why, while the password comes back with the host. A password the member typed stays theirs.
TEST_F(SignOnTest, EditingTheServerKeepsATypedPasswordAndSaysWhyASavedOneWent) {
    LoopbackServer server;
    Keychain::save("saved-pw", Keychain::account("Ada", "127.0.0.1"));
    open(server, false);
    auto* password = child<QLineEdit>(*form(), "password");
    auto* serverField = child<QLineEdit>(*form(), "server");
    ASSERT_TRUE(eventually([&] { return password->text() == QStringLiteral("saved-pw"); }));
    serverField->end(false);
    QTest::keyClicks(serverField, QStringLiteral("x"));
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(
        message(),
        QStringLiteral("The password saved for 127.0.0.1 goes only to that server, so it was cleared."));
    QTest::keyClick(serverField, Qt::Key_Backspace);
    EXPECT_TRUE(eventually([&] { return password->text() == QStringLiteral("saved-pw"); }));
    EXPECT_EQ(message(), QString());

    type("password", "typed-pw");
    serverField->end(false);
    QTest::keyClicks(serverField, QStringLiteral("x"));
    QTest::keyClick(serverField, Qt::Key_Backspace);
    EXPECT_EQ(password->text(), QStringLiteral("typed-pw"));
    EXPECT_EQ(message(), QString());
}

// Each link handed over (as a second start hands them on the session bus) that the app won't act on
// says why on the buddy list's line, once, its outside text shown cut and with marks for its controls;
// an add link for a buddy already listed says so instead of nothing.
TEST_F(SignOnTest, HandedLinksTheAppWontOpenSayWhyOnTheBuddyList) {
    LoopbackServer server;
    signOnPlain(server);
    server.send("Ada", server::BuddyGroups{.list = {{"Friends", {"Grace"}}}});
    server.send("Ada", server::Buddies{.list = {{.name = "Grace", .status = Status::online}}});
    ASSERT_TRUE(eventually([&] { return client->buddyList().buddies().contains("grace"); }));
    auto* list = main->findChild<QWidget*>("buddyList");
    auto* line = child<SentenceLabel>(*list, "errorText");
    const std::string huge(100'000, 'g');
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("velmorin://add/grace"), QStringLiteral("Grace is already your buddy.")},
        {QStringLiteral("javascript:alert(1)"),
         QStringLiteral("Velmorin can't open this link: javascript:alert(1) isn't a link Velmorin takes.")},
        {QStringLiteral("file:///tmp/notes.txt"),
         QStringLiteral("Velmorin can't open notes.txt: it isn't a sound pack or a skin.")},
        {QStringLiteral("velmorin://add/Ev%E2%80%AEil%07"), QStringLiteral(" isn't a screen name.")},
        {QString::fromStdString("velmorin://add/" + huge), QStringLiteral(" isn't a screen name.")},
    };
    for (const auto& [link, words] : cases) {
        SCOPED_TRACE(link.left(40).toStdString());
        client->setLastError(std::nullopt);
        main->openURL(QUrl(link));
        ASSERT_TRUE(eventually([&] { return child<QWidget>(*list, "errorStrip")->isVisible(); }));
        const QString drawn = line->drawnText();
        EXPECT_TRUE(drawn.endsWith(words)) << drawn.right(80).toStdString();
        // The name's controls show as marks, and a huge one is cut to a few lines.
        EXPECT_FALSE(drawn.contains(QChar(0x202E)));
        EXPECT_FALSE(drawn.contains(QChar(0x0007)));
        EXPECT_LT(drawn.size(), 1'000);
        EXPECT_EQ(main->sheet(), nullptr) << "no sheet for a link that does nothing";
    }
}

TEST_F(SignOnTest, ARefusalShowsTheSessionsSentence) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    open(server, false);
    child<QToolButton>(*form(), "avatar2")->click();
    type("password", "wrong");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message().toStdString(), client->lastError().value_or(""));
    EXPECT_EQ(server.receivedOf<client::SignOn>()[0].avatar, "\U0001F438") << "a picked avatar is sent";
    // Switching modes clears the session's error.
    child<QLabel>(*form(), "modeLink")->linkActivated("#");
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(client->lastError(), std::nullopt);
}

TEST_F(SignOnTest, TrustingTheServerPinsTheFingerprintOpensslReads) {
    const auto identity = TestCertificates::selfSigned();
    LoopbackServer server({.tls = identity});
    server.addAccount("Ada", "lovelace");
    open(server, true);
    EXPECT_FALSE(child<QWidget>(*form(), "unencryptedWarning")->isVisible());
    type("password", "lovelace");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return qobject_cast<TrustSheet*>(main->sheet()) != nullptr; }));
    auto* sheet = qobject_cast<TrustSheet*>(main->sheet());
    // The question is the session's: it waits for a pause in the member's typing.
    EXPECT_TRUE(eventually([&] { return sheet->isVisible(); }));
    const std::string shown = child<QPlainTextEdit>(*sheet, "fingerprint")->toPlainText().toStdString();
    EXPECT_EQ(shown, opensslFingerprint(identity.certificate));
    EXPECT_EQ(sheet->findChild<QWidget*>("previousFingerprint"), nullptr);
    child<QPushButton>(*sheet, "trust")->click();
    ASSERT_TRUE(eventually([&] { return showsBuddyList(); }));
    const std::string key = ServerTrust::key("127.0.0.1", server.port());
    EXPECT_EQ(ServerTrust::pinned(*defaults).at(key), shown);
    EXPECT_EQ(main->sheet(), nullptr);
}

// What showed on the screen as a window of its own while `step` ran, but the windows `expected` names as
// they show or once the step is over (a window the step opens is known to it only once opened).
QStringList strayWindows(const std::function<void()>& step, const std::function<bool(QWidget&)>& expected) {
    struct Seen {
        QPointer<QWidget> window;
        QString named;
        bool expected;
    };
    std::vector<Seen> seen;
    {
        const testing::ShownWindows shown([&](QWidget& window) {
            seen.push_back({&window,
                            window.metaObject()->className() + QStringLiteral(" \"") + window.objectName() +
                                QStringLiteral("\" ") + window.windowTitle(),
                            expected(window)});
        });
        step();
        // What the step left to the next turns of the loop shows by then too.
        QTest::qWait(100);
    }
    QStringList stray;
    for (const Seen& one : seen) {
        if (!one.expected && (one.window.isNull() || !expected(*one.window))) {
            stray << one.named;
        }
    }
    return stray;
}

// "Trust and Connect" takes a newcomer's form to the buddy list in the window there is, and opens the
// Lobby and the interests sheet: nothing else shows, not even for a moment.
TEST_F(SignOnTest, TrustingAndSigningOnShowsNoOtherWindow) {
    LoopbackServer server({.tls = TestCertificates::selfSigned()});
    server.addAccount("Ada", "lovelace");
    server.account("Ada")->firstSignOn = std::vector<std::string>{"chess"};
    open(server, true);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    type("password", "lovelace");
    const QStringList stray = strayWindows(
        [&] {
            submit()->click();
            ASSERT_TRUE(eventually([&] { return main->sheet() != nullptr && main->sheet()->isVisible(); }));
            child<QPushButton>(*main->sheet(), "trust")->click();
            ASSERT_TRUE(eventually([&] { return showsBuddyList(); }));
            ASSERT_TRUE(eventually([&] {
                const QWidget* lobby = windows->find("room", "the lobby");
                return lobby != nullptr && lobby->isVisible();
            }));
            QTest::qWait(KeyboardFocus::typingPauseMs);
        },
        [&](QWidget& shown) {
            return &shown == window || &shown == windows->find("room", "the lobby") ||
                   qobject_cast<TrustSheet*>(&shown) != nullptr || shown.objectName() == "interestsSheet";
        });
    EXPECT_TRUE(stray.isEmpty()) << stray.join(", ").toStdString();
}

// Every kind of window, opened once on a signed-on session, shows itself and nothing else as it opens.
TEST_F(SignOnTest, NoKindOfWindowShowsAnotherAsItOpens) {
    LoopbackServer server;
    signOnPlain(server);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const WindowKind& kind : WindowKind::all()) {
        SCOPED_TRACE(kind.id);
        QWidget* opened = nullptr;
        const QStringList stray = strayWindows(
            [&] {
                opened = windows->open(
                    kind.id, kind.shape == WindowKind::Shape::group ? std::optional("grace") : std::nullopt);
                ASSERT_NE(opened, nullptr);
                opened->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(opened));
            },
            [&](QWidget& shown) { return &shown == opened || &shown == window; });
        EXPECT_TRUE(stray.isEmpty()) << stray.join(", ").toStdString();
        if (opened != nullptr && opened != window) {
            opened->close();
        }
    }
}

TEST_F(SignOnTest, TrustingAfterTheServersHandshakeTimeOutSignsOnWithoutASecondClick) {
    using namespace std::chrono_literals;
    LoopbackServer server({.tls = TestCertificates::selfSigned(), .handshakeTimeout = 1s});
    server.addAccount("Ada", "lovelace");
    open(server, true);
    type("password", "lovelace");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return qobject_cast<TrustSheet*>(main->sheet()) != nullptr; }));
    // The member reads the fingerprint for longer than the server waits for the handshake.
    QTest::qWait(2'500);
    EXPECT_EQ(message(), QString());
    ASSERT_NE(main->sheet(), nullptr) << "the question stays open";
    child<QPushButton>(*main->sheet(), "trust")->click();
    ASSERT_TRUE(eventually([&] { return showsBuddyList(); })) << message().toStdString();
    EXPECT_EQ(client->lastError(), std::nullopt);
    EXPECT_EQ(server.receivedOf<client::SignOn>().size(), 1U);
    EXPECT_EQ(main->sheet(), nullptr);
}

TEST_F(SignOnTest, EscapeRefusesOnceAndTheFormShowsWhy) {
    LoopbackServer server({.tls = TestCertificates::selfSigned()});
    server.addAccount("Ada", "lovelace");
    open(server, true);
    type("password", "lovelace");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return main->sheet() != nullptr && main->sheet()->isVisible(); }));
    // What the question is about stays as it was sent while it waits: typing behind it changes nothing.
    QTest::keyClicks(child<QLineEdit>(*form(), "name"), "x");
    QTest::keyClicks(child<QLineEdit>(*form(), "password"), "x");
    EXPECT_EQ(child<QLineEdit>(*form(), "name")->text().toStdString(), "Ada");
    EXPECT_EQ(child<QLineEdit>(*form(), "password")->text().toStdString(), "lovelace");
    // Escape in the question's first moment could be a key meant for the form; after it, it answers.
    QTest::qWait(KeyboardFocus::firstMomentMs + 100);
    QTest::keyClick(main->sheet(), Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message().toStdString(), ChatClient::refusedCertificateText);
    // Answered, the form takes typing again.
    type("password", "lovelace!");
    EXPECT_EQ(child<QLineEdit>(*form(), "password")->text().toStdString(), "lovelace!");
    EXPECT_TRUE(ServerTrust::pinned(*defaults).empty());
    EXPECT_EQ(client->state(), State::signedOff);
    EXPECT_EQ(main->sheet(), nullptr);
}

// Behind the trust question the form is locked. Asked at once for the member's Sign On, the question
// is theirs, over the form, and Escape answers it. Asked after they clicked on, it waits beside the
// window: the locked field clicked says why, and Escape there goes to the question, whose own Escape
// then answers it.
TEST_F(SignOnTest, TheTrustQuestionHasTheKeysOverTheLockedForm) {
    LoopbackServer server({.tls = TestCertificates::selfSigned()});
    server.addAccount("Ada", "lovelace");
    open(server, true);
    const auto notYet = [this] { return child<QLabel>(*form(), "notYet")->text().toStdString(); };
    type("password", "lovelace");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return main->sheet() != nullptr && main->sheet()->isVisible(); }));
    EXPECT_EQ(main->sheet()->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(QuietSheet::waitsForMember(*main->sheet()));
    QTest::keyClick(main->sheet(), Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return client->state() == State::signedOff; }));
    EXPECT_EQ(message(), "Didn't connect: you chose not to trust this server.");

    submit()->click();
    auto* name = child<QLineEdit>(*form(), "name");
    ASSERT_TRUE(name->isReadOnly());
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_EQ(notYet(), "The form is locked while Velmorin connects.");
    ASSERT_TRUE(eventually([&] { return main->sheet() != nullptr && main->sheet()->isVisible(); }));
    QPointer<QDialog> sheet = main->sheet();
    EXPECT_TRUE(QuietSheet::waitsForMember(*sheet));
    EXPECT_NE(notYet().find("first answer whether to trust the server's certificate"), std::string::npos)
        << notYet();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(QuietSheet::waitsForMember(*sheet)) << "Escape in the locked form didn't go to it";
    EXPECT_EQ(client->state(), State::connecting);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return client->state() == State::signedOff; }));
    EXPECT_TRUE(ServerTrust::pinned(*defaults).empty());
}

TEST_F(SignOnTest, AChangedCertificateShowsBothFingerprints) {
    LoopbackServer server({.tls = TestCertificates::selfSigned()});
    server.addAccount("Ada", "lovelace");
    open(server, true);
    const std::string key = ServerTrust::key("127.0.0.1", server.port());
    const std::string old =
        "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";
    ServerTrust::setPinned(*defaults, {{key, old}});
    type("password", "lovelace");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return main->sheet() != nullptr; }));
    auto* sheet = main->sheet();
    EXPECT_EQ(child<QPlainTextEdit>(*sheet, "previousFingerprint")->toPlainText().toStdString(), old);
    EXPECT_EQ(child<QLabel>(*sheet, "trustTitle")->text(), "This server's certificate has changed");
    EXPECT_EQ(child<QPushButton>(*sheet, "trust")->text(), "Trust New Certificate");
    QTest::keyClick(sheet, Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_TRUE(client->trustPrompt().has_value()) << "Return does not trust a changed certificate";
    child<QPushButton>(*sheet, "dontConnect")->click();
    ASSERT_TRUE(eventually([&] { return client->state() == State::signedOff; }));
    EXPECT_EQ(ServerTrust::pinned(*defaults).at(key), old);
}

TEST_F(SignOnTest, TheCodeStepAsksForSixDigits) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace").code = "123456";
    open(server, false);
    type("password", "lovelace");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return client->codeRequest().has_value(); }));
    auto* code = child<QLineEdit>(*form(), "code");
    EXPECT_TRUE(code->isVisible());
    EXPECT_EQ(message(), "Enter the code from your authenticator app or password manager.");
    type("code", "12345");
    EXPECT_FALSE(submit()->isEnabled());
    type("code", "123 456");
    EXPECT_TRUE(submit()->isEnabled()) << "six digits in two groups";
    type("code", "123456");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return showsBuddyList(); }));
    EXPECT_EQ(server.receivedOf<client::SignOn>().back().code, "123456");
}

TEST_F(SignOnTest, RegisteringNeedsMatchingPasswordsAndTheAgreement) {
    LoopbackServer server;
    open(server, false);
    child<QLabel>(*form(), "modeLink")->linkActivated("#");
    EXPECT_TRUE(child<QWidget>(*form(), "confirm")->isVisible());
    EXPECT_TRUE(child<QWidget>(*form(), "rulesLinks")->isVisible());
    EXPECT_FALSE(child<QWidget>(*form(), "forgotLink")->isVisible());
    type("name", "Newbie");
    type("password", "secret1");
    type("confirm", "secret2");
    EXPECT_FALSE(submit()->isEnabled()) << "not yet agreed";
    child<QCheckBox>(*form(), "agreed")->click();
    EXPECT_EQ(submit()->text(), "Sign Up");
    submit()->click();
    EXPECT_EQ(message(), "Those passwords don't match.");
    EXPECT_TRUE(server.receivedOf<client::Register>().empty());
    type("confirm", "secret1");
    type("invite", "  ");
    submit()->click();
    ASSERT_TRUE(eventually([&] { return showsBuddyList(); }));
    const auto registered = server.receivedOf<client::Register>();
    ASSERT_EQ(registered.size(), 1U);
    EXPECT_EQ(registered[0].avatar, "\U0001F60E");
    EXPECT_EQ(registered[0].invite, std::nullopt);
    EXPECT_NE(server.account("Newbie"), nullptr);
}

// A grey Sign On or Sign Up says beside it what is still missing, as the member fills the form in, and
// says nothing once it works; it was grey with no word why.
TEST_F(SignOnTest, AGreyButtonSaysBesideItWhatIsMissing) {
    LoopbackServer server;
    defaults->set("screenName", "");
    client = makeClient();
    windows = std::make_unique<WindowRegistry>(*client, *defaults);
    window = windows->open("main");
    main = window->findChild<MainWindow*>();
    const auto said = [&] {
        auto* label = child<QLabel>(*form(), "notYet");
        return label->isVisibleTo(window) ? label->text() : QString();
    };
    EXPECT_FALSE(submit()->isEnabled());
    EXPECT_EQ(said(), "Type your name or # and your password to sign on.");
    QTest::keyClicks(child<QLineEdit>(*form(), "name"), QStringLiteral("Ada"));
    EXPECT_EQ(said(), "Type your password to sign on.");
    QTest::keyClicks(child<QLineEdit>(*form(), "password"), QStringLiteral("lovelace"));
    EXPECT_TRUE(submit()->isEnabled());
    EXPECT_EQ(said(), QString());
    child<QLabel>(*form(), "modeLink")->linkActivated("#");
    EXPECT_FALSE(submit()->isEnabled());
    EXPECT_EQ(said().toStdString(),
              "Tick \u201CI'm old enough and agree to the house rules\u201D to sign up.");
    child<QCheckBox>(*form(), "agreed")->click();
    EXPECT_TRUE(submit()->isEnabled());
    EXPECT_EQ(said(), QString());
}

// The main window taken to its least size in each page of the form, with and without the notice of a
// damaged settings file above it: every field, box and line of words has the room it asks for, inside
// the window. A least size fixed by number crushed the sign-up page's agreement and cut its boxes' words.
TEST_F(SignOnTest, AtItsLeastSizeTheMainWindowHoldsEveryPageWhole) {
    LoopbackServer server;
    open(server, false);
    const auto whole = [&](const char* page) {
        testing::atLeastSize(*window);
        EXPECT_EQ(testing::crushedOrCut(*window, *main), QStringList()) << page;
    };
    whole("sign on");
    child<QLabel>(*form(), "modeLink")->linkActivated("#");
    whole("get a screen name");
    StoreNotices::shared().setAsideAtStart(
        {.file = "/home/ada/.config/Velmorin/settings.json",
         .keptAs = "/home/ada/.config/Velmorin/settings.json.damaged-20261225-083000"});
    ASSERT_TRUE(eventually([&] {
        const auto* notice = main->findChild<QLabel*>("storeNoticeText");
        return notice != nullptr && notice->isVisibleTo(window);
    }));
    whole("get a screen name under the notice");
    child<QLabel>(*form(), "modeLink")->linkActivated("#");
    whole("sign on under the notice");
    testing::saveScreenshots(*window, QStringLiteral("main-least-size-notice"));
    StoreNotices::shared().dismiss(StoreNotices::Kind::setAside);
}

TEST_F(SignOnTest, ADroppedConnectionShowsTheBannerAndSignOffSendsNothing) {
    LoopbackServer server;
    signOnPlain(server);
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return main->findChild<QWidget*>("reconnectingBanner") != nullptr; }));
    auto* banner = main->findChild<QWidget*>("reconnectingBanner");
    EXPECT_EQ(child<QLabel>(*banner, "reconnectTitle")->text(), "Lost the connection to the server.");
    EXPECT_TRUE(showsBuddyList()) << "a reconnecting session keeps its list";
    const int accepted = server.connectionsAccepted();
    QTest::mouseClick(child<QPushButton>(*banner, "reconnectSignOff"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return form() != nullptr; }));
    EXPECT_EQ(client->state(), State::signedOff);
    QTest::qWait(2500);
    EXPECT_EQ(server.connectionsAccepted(), accepted) << "no further attempt";
    EXPECT_TRUE(server.receivedOf<client::SignOff>().empty());
}

// An announced restart counts down from two seconds, in a banner whose words stay whole at the window's
// least size.
TEST_F(SignOnTest, AnAnnouncedRestartCountsDownFromTwoSeconds) {
    LoopbackServer server;
    signOnPlain(server);
    server.announceRestart();
    ASSERT_TRUE(eventually([&] { return main->findChild<QWidget*>("reconnectingBanner") != nullptr; }));
    auto* banner = main->findChild<QWidget*>("reconnectingBanner");
    EXPECT_EQ(child<QLabel>(*banner, "reconnectTitle")->text(), "The server is restarting.");
    EXPECT_EQ(child<QLabel>(*banner, "reconnectDetail")->text(), "Trying again in 2s");
    // At the window's narrowest the reason wraps, and the banner is as tall as its lines.
    testing::atLeastSize(*window);
    EXPECT_EQ(testing::crushedOrCut(*window, *banner), QStringList());
    testing::saveScreenshots(*window, QStringLiteral("main-reconnecting"));
    ASSERT_TRUE(eventually([&] { return client->state() == State::signedOn; }));
    EXPECT_EQ(main->findChild<QWidget*>("reconnectingBanner"), nullptr);
}

TEST_F(SignOnTest, WatchingAStreamOffTheAppsOwnAddressSendsNoTicket) {
    LoopbackServer server;
    signOnPlain(server);
    client->apps().setApps({AppInfo{.id = "chess", .name = "Chess", .url = "https://chess.example/"}});
    const auto middle = LiveAlert::make(
        "Bob",
        Activity{.kind = "live", .title = "Blitz", .url = "https://evil.example/watch", .app = "chess"});
    client->apps().setLiveAlerts({LiveAlert::make("Cy", Activity{.title = "a"}), middle,
                                  LiveAlert::make("Di", Activity{.title = "b"})});
    const auto banners = main->findChildren<QWidget*>("liveBanner");
    ASSERT_EQ(banners.size(), 3);
    child<QPushButton>(*banners[1], "watch")->click();
    client->account().setAway("brb");
    // The away message arrives after anything the click sent.
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::SetStatus>().empty(); }));
    EXPECT_TRUE(server.receivedOf<client::GetTicket>().empty());
    // The address waits for the member in the link warning, and the session's copy is cleared.
    auto* warning = main->findChild<QMessageBox*>("linkWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), "Open evil.example?");
    EXPECT_FALSE(client->apps().pendingLink());
    ASSERT_EQ(client->apps().liveAlerts().size(), 2U);
    EXPECT_EQ(client->apps().liveAlerts()[0].name, "Cy");
    EXPECT_EQ(client->apps().liveAlerts()[1].name, "Di");
}

// A new live alert adds its banner and leaves those shown in place; an alert that goes takes only its own.
TEST_F(SignOnTest, LiveBannersComeAndGoOneByOne) {
    LoopbackServer server;
    signOnPlain(server);
    const auto cy = LiveAlert::make("Cy", Activity{.title = "a"});
    const auto di = LiveAlert::make("Di", Activity{.title = "b"});
    client->apps().setLiveAlerts({cy});
    const auto first = main->findChildren<QWidget*>("liveBanner");
    ASSERT_EQ(first.size(), 1);
    const QPointer<QWidget> cyBanner = first[0];
    client->apps().setLiveAlerts({cy, di});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(cyBanner);
    const auto both = main->findChildren<QWidget*>("liveBanner");
    ASSERT_EQ(both.size(), 2);
    const QPointer<QWidget> diBanner = both[0] == cyBanner ? both[1] : both[0];
    QCoreApplication::processEvents();
    EXPECT_LT(cyBanner->y(), diBanner->y()) << "banners stand in the alerts' order";
    client->apps().setLiveAlerts({di});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cyBanner);
    EXPECT_TRUE(diBanner);
}

// Buddies going live past the three banners push the oldest out: under the banners the window says how
// many went, and once the last banner is dismissed the count starts again.
TEST_F(SignOnTest, LiveAlertsPushedOutAreCountedUnderTheBanners) {
    LoopbackServer server;
    signOnPlain(server);
    auto* note = main->findChild<QLabel*>(QStringLiteral("liveAlertsLetGo"));
    ASSERT_NE(note, nullptr);
    const auto goLive = [&](const std::string& name) {
        server.send("Ada", server::BuddyLive{.name = name, .number = 2, .activity = Activity{.title = "t"}});
    };
    for (const std::string name : {"Cy", "Di", "Ed", "Cy"}) {
        goLive(name);
    }
    ASSERT_TRUE(eventually([&] { return client->apps().liveAlerts().size() == 3; }));
    // Cy's newer alert takes the place of its own: nothing went.
    EXPECT_FALSE(note->isVisibleTo(main));
    goLive("Fay");
    goLive("Gus");
    ASSERT_TRUE(eventually([&] { return client->apps().liveAlerts().back().name == "Gus"; }));
    EXPECT_TRUE(note->isVisibleTo(main));
    EXPECT_EQ(PlainByDefault::sentText(*note).text, QStringLiteral("and 2 more live alerts were let go"));

    while (!main->findChildren<LiveBanner*>("liveBanner").isEmpty()) {
        child<QToolButton>(*main->findChildren<LiveBanner*>("liveBanner").front(), "dismiss")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(note->isVisibleTo(main));
    goLive("Hal");
    ASSERT_TRUE(eventually([&] { return client->apps().liveAlerts().size() == 1; }));
    EXPECT_FALSE(note->isVisibleTo(main)) << "the count of alerts no longer shown stayed";
}

// A stream of buddies going live, each pushing out the oldest banner: the banners shown stay, each
// showing a newer alert in turn, and nothing new is made for the window to lay out.
TEST_F(SignOnTest, AStreamOfLiveAlertsChangesTheBannersInPlace) {
    LoopbackServer server;
    signOnPlain(server);
    std::vector<LiveAlert> alerts;
    for (int i = 0; i < 3; ++i) {
        alerts.push_back(LiveAlert::make("Early" + std::to_string(i),
                                         Activity{.title = "t", .url = "https://a.example/"}));
    }
    client->apps().setLiveAlerts(alerts);
    QCoreApplication::processEvents();
    const auto first = main->findChildren<LiveBanner*>("liveBanner");
    ASSERT_EQ(first.size(), 3);
    const std::set<LiveBanner*> banners(first.begin(), first.end());
    testing::WidgetWorkCount work(*main);
    for (int i = 0; i < 6; ++i) {
        alerts.erase(alerts.begin());
        alerts.push_back(LiveAlert::make("Later" + std::to_string(i),
                                         i % 2 == 0 ? Activity{.title = "t"}
                                                    : Activity{.title = "t", .url = "https://b.example/"}));
        client->apps().setLiveAlerts(alerts);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto now = main->findChildren<LiveBanner*>("liveBanner");
        ASSERT_EQ(std::set<LiveBanner*>(now.begin(), now.end()), banners) << i;
    }
    EXPECT_EQ(work.widgetsMade(), 0);
    QCoreApplication::processEvents();
    // In the alerts' order, top to bottom, each with its own name and a Watch button only with a link.
    auto shown = main->findChildren<LiveBanner*>("liveBanner");
    std::sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    ASSERT_EQ(shown.size(), 3);
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        const LiveBanner& banner = *shown[static_cast<qsizetype>(i)];
        EXPECT_EQ(banner.alertId(), alerts[i].id) << i;
        EXPECT_TRUE(child<QLabel>(banner, "liveHeadline")->text().contains(OutsideText::line(alerts[i].name)))
            << i;
        EXPECT_EQ(child<QPushButton>(banner, "watch")->isVisible(), alerts[i].activity.url.has_value()) << i;
    }
}

// Two banners, one for a buddy with a 10,000-character name live on a source that turns: each headline
// is within its banner, at most a screenful of lines, the long name cut after a piece of it, " is live
// on " whole and a piece of the source after it; a plain one reads whole. A copy gives what was sent.
TEST_F(SignOnTest, LiveBannerHeadlinesKeepTheirWordsWhateverTheNames) {
    LoopbackServer server;
    signOnPlain(server);
    const std::string longName(10000, 'M');
    client->apps().setLiveAlerts(
        {LiveAlert::make(longName, Activity{.title = "a", .source = "Stream\u202EApp"}),
         LiveAlert::make("Joan", Activity{.title = "b", .source = "StreamApp"})});
    QCoreApplication::processEvents();
    const auto banners = main->findChildren<LiveBanner*>("liveBanner");
    ASSERT_EQ(banners.size(), 2);
    for (const LiveBanner* banner : banners) {
        auto* headline = child<SentenceLabel>(*banner, "liveHeadline");
        const QString drawn = headline->drawnText();
        SCOPED_TRACE(drawn.left(60).toStdString());
        EXPECT_LE(headline->height(), SentenceLabel::everyLine * headline->fontMetrics().lineSpacing());
        EXPECT_LE(headline->geometry().right(), banner->width());
        EXPECT_LE(headline->geometry().bottom(), banner->height());
        EXPECT_FALSE(testing::leavesDirectionOpen(drawn));
        const std::string sent = PlainByDefault::sentText(*headline).text.toStdString();
        if (sent.starts_with("Joan")) {
            EXPECT_EQ(drawn, "Joan is live on StreamApp");
            continue;
        }
        EXPECT_EQ(sent, longName + " is live on Stream\u202EApp");
        EXPECT_TRUE(drawn.startsWith(QStringLiteral("MM"))) << "a piece of the name shows";
        const qsizetype words = drawn.indexOf(QStringLiteral("\u2026 is live on "));
        ASSERT_GT(words, 0);
        EXPECT_TRUE(drawn.mid(words + 13).remove(QChar(0x2068)).startsWith(QStringLiteral("St")))
            << "and of the source";
    }
    testing::saveScreenshots(*window, QStringLiteral("main-live-banners-long-name"));
}

// The name line is not limited: a buddy's 40-character name wraps whole within its banner, at the
// window's first width and at its least, and the banner grows to hold its lines; the stream's title,
// limited to two lines, is cut there and whole in its tooltip.
TEST_F(SignOnTest, ALongNameInALiveBannerWrapsWhole) {
    LoopbackServer server;
    signOnPlain(server);
    const std::string name = "xXx_TheVeryLongestStreamerNameEverSeen_x";
    ASSERT_EQ(name.size(), 40U);
    std::string title = "Any%";
    for (int word = 0; word < 9; ++word) {
        title += " glitchless";
    }
    title += " finale";
    client->apps().setLiveAlerts({LiveAlert::make(
        name, Activity{.title = title, .source = "Glimmer", .url = "https://glimmer.example/x"})});
    for (const bool least : {false, true}) {
        SCOPED_TRACE(least ? "least size" : "first size");
        if (least) {
            testing::atLeastSize(*window);
        }
        QCoreApplication::processEvents();
        auto* banner = main->findChild<LiveBanner*>("liveBanner");
        ASSERT_NE(banner, nullptr);
        auto* headline = child<SentenceLabel>(*banner, "liveHeadline");
        const QString drawn = headline->drawnText();
        EXPECT_TRUE(drawn.contains(QString::fromStdString(name) + QStringLiteral(" is live on ")))
            << drawn.toStdString();
        EXPECT_TRUE(drawn.contains(QStringLiteral("Glimmer"))) << drawn.toStdString();
        EXPECT_FALSE(drawn.contains(QChar(0x2026))) << "nothing cut";
        EXPECT_GE(headline->height(), 2 * headline->fontMetrics().lineSpacing()) << "it wraps";
        // The title is limited to two lines: cut, it is whole in the tooltip.
        EXPECT_TRUE(
            child<QWidget>(*banner, "liveDetail")->toolTip().contains(QStringLiteral("glitchless finale")));
        EXPECT_EQ(testing::crushedOrCut(*window, *banner), QStringList());
    }
    testing::saveScreenshots(*window, QStringLiteral("main-live-banner-wrapped-name"));
}

TEST_F(SignOnTest, TheTourWalksItsStepsAndLightsTheirTargets) {
    LoopbackServer server;
    signOnPlain(server);
    client->startTour();
    ASSERT_TRUE(eventually([&] { return main->findChild<QWidget*>("tourCard") != nullptr; }));
    EXPECT_EQ(child<QLabel>(*main, "tourCounter")->text(), "1 of 2");
    EXPECT_EQ(child<QPushButton>(*main, "nextStep")->text(), "Next");
    testing::saveScreenshots(*window, QStringLiteral("main-tour"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return child<QLabel>(*main, "tourCounter")->text() == "2 of 2"; }));
    EXPECT_EQ(child<QPushButton>(*main, "nextStep")->text(), "Done");
    child<QPushButton>(*main, "nextStep")->click();
    ASSERT_TRUE(eventually([&] { return main->findChild<QWidget*>("tourCard") == nullptr; }));
    EXPECT_EQ(defaults->flag("tour.done"), true);
    client->startTourIfNew();
    EXPECT_EQ(client->tourStep(), std::nullopt);
}

// The avatar the last server welcomed the member with is shown as its own characters, whatever it holds:
// its first character only, at an avatar's size.
TEST_F(SignOnTest, TheSavedAvatarIsShownAsItsOwnCharacters) {
    LoopbackServer server;
    const QString hostile = QStringLiteral("<img src=x width=300 height=300>");
    defaults->set("avatar", hostile.toStdString());
    open(server, false);
    auto* avatar = child<QLabel>(*form(), "avatar");
    ASSERT_TRUE(eventually([&] { return avatar->isVisible(); }));
    EXPECT_EQ(avatar->text(), hostile.left(1));
    EXPECT_FALSE(PlainByDefault::drawsMarkup(*avatar));
    EXPECT_LT(avatar->height(), 300) << "no picture frame fills the window";
}

// Signed on as the operator, whose list is empty but for the group chats' hint over two lines, then
// signed off and on as the demo member, whose list has buddies and, in time, an invitation: the group
// chats' row stays as tall as its section is at the list's width, as the list is built, as it changes
// and as the member widens the window (the hint on one line) and narrows it again.
TEST_F(SignOnTest, AfterAnAccountSwitchTheGroupChatsRowMeasuresAsItsSectionAtEveryWidth) {
    testing::DemoWorld world{testing::DemoWorld::options()};
    open(world.server(), true);
    const auto signOnAs = [&](const std::string& name, const std::string& password) {
        ASSERT_TRUE(eventually([&] { return form() != nullptr && form()->isVisible(); }));
        type("name", QString::fromStdString(name));
        type("password", QString::fromStdString(password));
        submit()->click();
        // The server's certificate is trusted the first time it is asked about.
        ASSERT_TRUE(eventually(
            [&] {
                if (auto* sheet = qobject_cast<TrustSheet*>(main->sheet());
                    sheet != nullptr && sheet->isVisible()) {
                    child<QPushButton>(*sheet, "trust")->click();
                }
                return showsBuddyList() && client->state() == State::signedOn;
            },
            10'000));
    };
    // The group chats' row as the list lays it out against the height its section needs at the list's
    // width, once what changed is laid out. The wait only gives a loaded machine time to turn the event
    // loop: nothing else measures the row again, so a row left at a stale height never comes to fit.
    const auto fits = [&](const char* when) {
        int shown = 0;
        int needed = 0;
        const bool fitted = eventually(
            [&] {
                auto* list = main->findChild<BuddyListWindow*>();
                auto* tree = list == nullptr ? nullptr : list->findChild<QTreeView*>("buddyTree");
                if (tree == nullptr) {
                    return false;
                }
                const QModelIndex index = list->model().sectionIndex(BuddySections::groupChatsKey);
                QWidget* section = tree->indexWidget(index);
                if (section == nullptr) {
                    return false;
                }
                shown = tree->visualRect(index).height();
                needed = section->heightForWidth(tree->viewport()->width());
                return shown == needed;
            },
            5'000);
        EXPECT_TRUE(fitted) << when << ": the row is " << shown << " px, its section needs " << needed;
    };
    ASSERT_NO_FATAL_FAILURE(signOnAs(testing::DemoWorld::operatorName, world.operatorPassword()));
    fits("the operator's list");
    testing::saveScreenshots(*window, "account-switch-operator");

    child<QToolButton>(*main, "signOff")->click();
    ASSERT_NO_FATAL_FAILURE(signOnAs(testing::DemoWorld::memberName, testing::DemoWorld::memberPassword));
    fits("the demo member's list");
    for (const int width : {440, 240, 280}) {
        window->resize(width, window->height());
        fits(qPrintable(QStringLiteral("%1 px wide").arg(width)));
    }
    ASSERT_TRUE(eventually([&] { return !client->groupChats().groupChatInvites().empty(); }, 15'000));
    fits("with the invitation");
    testing::saveScreenshots(*window, "account-switch-demo-invited");
}

} // namespace
} // namespace velmorin
