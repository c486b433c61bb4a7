// The desktop calls that can fail, against this desktop as it is: with no browser or file manager on the
// search path nothing opens, and the window that asked says so; a handler of the test's own opens.
// File panels start in the member's home, then where the member last chose. Handed links wait for a
// sheet the member is in.
#include "app/frame/quiet_sheet.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/shell/handed_items.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/text/plain_text.hpp"

#include <QClipboard>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace velmorin {
namespace {

using testing::eventually;

class PageCatcher : public QObject {
    Q_OBJECT

public slots:
    void open(const QUrl& url) { opened.push_back(url); }

public:
    std::vector<QUrl> opened;
};

// A desktop with no web browser and no file manager: nothing on the search path, no browser named.
class BareDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = qgetenv("PATH");
        qputenv("PATH", empty_.path().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        window_.resize(300, 200);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    void TearDown() override {
        qputenv("PATH", path_);
        if (QMessageBox* alert = DesktopCalls::lastFailure()) {
            delete alert;
        }
        DesktopCalls::forgetFolder();
    }

    // The alert now up on the window, and what it says.
    QMessageBox* alertOnWindow() {
        QMessageBox* alert = nullptr;
        eventually([&] {
            alert = DesktopCalls::lastFailure();
            return alert != nullptr && alert->isVisible();
        });
        return alert != nullptr && alert->isVisible() && alert->parentWidget() == &window_ ? alert : nullptr;
    }

    QTemporaryDir empty_;
    QByteArray path_;
    QWidget window_;
};

// What Qt says while a test runs, kept.
std::vector<QString>& saidByQt() {
    static std::vector<QString> said;
    return said;
}

TEST_F(BareDesktop, APageNothingOpensIsSaidInTheWindowThatAskedWithItsAddressToCopy) {
    const QUrl rules(QStringLiteral("https://127.0.0.1/rules"));
    // An app's page carries the member's ticket: neither it nor a password in the address is shown, copied,
    // or said on the terminal by Qt as it finds no browser.
    saidByQt().clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { saidByQt().push_back(text); });
    EXPECT_FALSE(DesktopCalls::openPage(
        QUrl(QStringLiteral("https://someone:secret@127.0.0.1/rules#ticket=T0K")), &window_));
    qInstallMessageHandler(before);
    EXPECT_FALSE(saidByQt().empty()) << "Qt says which address it found no browser for";
    for (const QString& said : saidByQt()) {
        EXPECT_FALSE(said.contains(QStringLiteral("T0K")) || said.contains(QStringLiteral("secret")))
            << said.toStdString();
    }
    QMessageBox* alert = alertOnWindow();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(PlainText::sentText(*alert), QStringLiteral("Couldn't open the page"));
    EXPECT_EQ(PlainText::sentInformativeText(*alert),
              QStringLiteral("This computer has no web browser set up to open https://127.0.0.1/rules."));
    auto* copy = alert->findChild<QPushButton*>(QStringLiteral("copyAddress"));
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), rules.toString());
    // Escape closes it as Return does.
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_TRUE(eventually([&] { return DesktopCalls::lastFailure() == nullptr; }));

    // A handler the desktop has takes the page, and nothing is said.
    PageCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    EXPECT_TRUE(DesktopCalls::openPage(rules, &window_));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.opened, std::vector<QUrl>{rules});
    EXPECT_FALSE(DesktopCalls::lastFailure() != nullptr && DesktopCalls::lastFailure()->isVisible());
}

// A page the browser takes but whose host has nothing answering on its port (a server's pages on 443,
// which its owner may not have) is said in the window that asked; one that is served says nothing.
TEST_F(BareDesktop, APageWhereNothingAnswersIsSaidInTheWindowThatAsked) {
    PageCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTcpServer serving;
    ASSERT_TRUE(serving.listen(QHostAddress::LocalHost));
    quint16 nobody = 0;
    {
        QTcpServer had;
        ASSERT_TRUE(had.listen(QHostAddress::LocalHost));
        nobody = had.serverPort();
    }
    const auto page = [](quint16 port, const QString& rest) {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/rules%2").arg(port).arg(rest));
    };

    EXPECT_TRUE(DesktopCalls::openPage(page(serving.serverPort(), {}), &window_));
    ASSERT_TRUE(eventually([&] { return serving.hasPendingConnections(); }));
    // Its check ends once it connected, saying nothing.
    ASSERT_TRUE(eventually([&] { return window_.findChildren<QTcpSocket*>().isEmpty(); }));
    EXPECT_EQ(DesktopCalls::lastFailure(), nullptr);

    EXPECT_TRUE(DesktopCalls::openPage(page(nobody, QStringLiteral("#ticket=T0K")), &window_));
    QMessageBox* alert = alertOnWindow();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(catcher.opened.size(), 2U);
    EXPECT_EQ(PlainText::sentText(*alert), QStringLiteral("Couldn't reach the page"));
    const QString address = page(nobody, {}).toString();
    EXPECT_EQ(
        PlainText::sentInformativeText(*alert),
        QStringLiteral("Nothing answers at 127.0.0.1 on port %1, so the browser can't show %2. The server "
                       "doesn't serve its pages there.")
            .arg(nobody)
            .arg(address));
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_TRUE(eventually([&] { return DesktopCalls::lastFailure() == nullptr; }));
}

TEST_F(BareDesktop, AFolderNoFileManagerShowsAndOneThatIsntThereAreSaid) {
    struct Case {
        QString path;
        QString says;
    };
    const QString missing = empty_.filePath(QStringLiteral("gone/deeper"));
    const Case cases[] = {
        // An item is shown in the folder that holds it.
        {empty_.path(), QStringLiteral("This computer has no file manager set up to show %1.")
                            .arg(QDir::toNativeSeparators(QFileInfo(empty_.path()).absolutePath()))},
        {missing, QStringLiteral("%1 isn't there, so there is nothing to show.")
                      .arg(QDir::toNativeSeparators(empty_.filePath("gone")))},
    };
    // No session bus to ask the file manager on: the folder is opened, or not.
    const QDBusConnection noBus(QStringLiteral("no bus"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path.toStdString());
        DesktopCalls::revealItem(test.path, &window_, noBus);
        QMessageBox* alert = alertOnWindow();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(PlainText::sentText(*alert), QStringLiteral("Couldn't show the folder"));
        EXPECT_EQ(PlainText::sentInformativeText(*alert), test.says);
        delete alert;
    }
}

TEST_F(BareDesktop, PanelsStartAtHomeThenWhereTheMemberLastChose) {
    QDir::setCurrent(empty_.path());
    QTemporaryDir chosen;
    QPointer<QFileDialog> first =
        DesktopCalls::panel(&window_, QStringLiteral("Pick"), QFileDialog::ExistingFile);
    EXPECT_EQ(first->directory().absolutePath(), QDir::homePath());
    first->setOption(QFileDialog::DontUseNativeDialog);
    first->open();
    first->setDirectory(chosen.path());
    const QString picture = chosen.filePath(QStringLiteral("face.png"));
    QFile(picture).open(QIODevice::WriteOnly);
    first->selectFile(picture);
    static_cast<QDialog*>(first.data())->accept(); // the panel's own accept, as its default button would
    QPointer<QFileDialog> next =
        DesktopCalls::panel(&window_, QStringLiteral("Pick"), QFileDialog::Directory);
    EXPECT_EQ(next->directory().absolutePath(), chosen.path());
    EXPECT_EQ(next->windowModality(), Qt::WindowModal);
    delete first.data();
    delete next.data();
    // A folder chosen that has gone since: home again.
    DesktopCalls::rememberFolder(empty_.filePath(QStringLiteral("gone")));
    EXPECT_EQ(DesktopCalls::startFolder(), QDir::homePath());
}

TEST_F(BareDesktop, HandedLinksWaitForTheSheetTheMemberIsInAndComeOneAtATime) {
    std::vector<QString> shown;
    QPointer<QDialog> last;
    // Each link handed shows a sheet of its own, as an add link shows Add a Buddy.
    HandedItems handed(window_, [&](const QUrl& url) {
        shown.push_back(url.toString());
        last = new QDialog(&window_);
        last->setAttribute(Qt::WA_DeleteOnClose);
        last->open();
    });
    auto* mine = new QDialog(&window_);
    mine->setAttribute(Qt::WA_DeleteOnClose);
    mine->open();
    handed.hand(QUrl(QStringLiteral("velmorin://add/Zed")));
    handed.hand(QUrl(QStringLiteral("velmorin://add/Ann")));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(handed.waiting(), 2U);
    mine->reject();
    ASSERT_TRUE(eventually([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("velmorin://add/Zed")});
    QTest::qWait(50);
    EXPECT_EQ(shown.size(), 1U) << "the second waits for the first one's sheet";
    last->accept();
    ASSERT_TRUE(eventually([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.back(), QStringLiteral("velmorin://add/Ann"));
    last->reject();

    // A sheet that came up quietly and waits for the member holds nothing back.
    auto* quiet = new QDialog(&window_);
    quiet->setAttribute(Qt::WA_DeleteOnClose);
    QuietSheet::quieten(*quiet);
    quiet->open();
    handed.hand(QUrl(QStringLiteral("velmorin://add/Cy")));
    EXPECT_EQ(shown.size(), 3U);
    last->reject();
    quiet->reject();
}

} // namespace
} // namespace velmorin

#include "desktop_calls_test.moc"
