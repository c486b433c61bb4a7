// Every window and sheet drawn with sample data at 1x and 2x into screenshots/ under the build folder,
// for a person to look at.
#include "app/account/account_notices.hpp"
#include "app/frame/window_registry.hpp"
#include "app/shell/about_dialog.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/trust_sheet.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QLabel>

namespace velmorin {
namespace {

using testing::saveScreenshots;

// Puts sample state into the client, the defaults or the shared look, brings up a window or sheet,
// and hands it to saveScreenshots. The tests here assert nothing about the result, so a wrong
// layout shows only in the pictures. Main windows come from the registry, while sheets are built
// on the stack around a model or prompt. The registry holds on to the client and defaults it is
// given, which fixes the order of setup and teardown.
class RenderingTest : public testing::SessionFixture {
protected:
    // The base fixture goes first because it provides the defaults. The name and server are stored
    // before the client and registry exist, so whatever they read while being built is already
    // there.
    void SetUp() override {
        SessionFixture::SetUp();
        defaults->set("screenName", "Ada");
        defaults->set("server", "chat.example.org");
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
    }
    // The registry was built on the client, so it goes first. The look is shared by the whole
    // process and is reset here, or the ocean colorway would carry over into later tests.
    void TearDown() override {
        windows.reset();
        client.reset();
        LookSource::shared().setLook(Look{});
    }

    // For widgets that take their natural size. The 20 ms wait runs the event loop so that layout
    // and painting can settle before the picture.
    void show(QWidget& widget, const QString& name) {
        widget.adjustSize();
        widget.show();
        QTest::qWait(20);
        saveScreenshots(widget, name);
    }

    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
};

TEST_F(RenderingTest, SignOnForm) {
    QWidget* main = windows->open("main");
    QTest::qWait(20);
    saveScreenshots(*main, "main-sign-on");
    defaults->set("encrypted", false);
    main->close();
    // Opened again after the encrypted setting changed, and the pointer is fetched anew rather
    // than reused after close.
    main = windows->open("main");
    client->setLastError("Wrong screen name or password.");
    QTest::qWait(20);
    saveScreenshots(*main, "main-sign-on-unencrypted-error");
    // Cleared so that the error doesn't show in the register picture too.
    client->setLastError(std::nullopt);
    // Emits the label's signal directly, standing in for a click on the link.
    main->findChild<QLabel*>("modeLink")->linkActivated("#");
    QTest::qWait(20);
    saveScreenshots(*main, "main-sign-on-register");
}

TEST_F(RenderingTest, SignOnFormAtTheCodeStep) {
    // Set before the window opens, so the form comes up at the code step, here after a wrong code.
    client->setCodeRequest(CodeRequest{.name = "ada",
                                       .host = "chat.example.org",
                                       .message = "That code didn't work. Try again.",
                                       .wrong = true});
    QWidget* main = windows->open("main");
    QTest::qWait(20);
    saveScreenshots(*main, "main-sign-on-code");
}

TEST_F(RenderingTest, TrustSheets) {
    const std::string fingerprint =
        "3F:A1:9C:07:55:E2:4B:D8:10:6E:C3:92:7A:0F:B4:E1:28:9D:51:C6:0B:73:AE:44:F8:12:D9:6C:35:87:E0:2B";
    // No earlier fingerprint is given, unlike the changed sheet below, which gets a different one
    // to compare. The callback ignores its answer, as nobody responds to the sheet.
    TrustSheet first(TrustPrompt("chat.example.org:5190", fingerprint, std::nullopt, [](bool) {}));
    show(first, "trust-sheet");
    TrustSheet changed(TrustPrompt(
        "chat.example.org:5190", fingerprint,
        "9B:04:E7:61:2C:D0:38:FA:5E:A9:13:C4:70:8D:B2:46:1F:E5:97:0A:6B:D3:28:C1:74:5F:08:BE:93:2A:E6:51",
        [](bool) {}));
    show(changed, "trust-sheet-changed");
}

TEST_F(RenderingTest, AccountSheetsAndAbout) {
    // Two requests, one with an avatar and a long number and one without an avatar, placed in the
    // model before the sheet is built on it.
    client->buddyList().setBuddyRequests(
        {{.name = "Grace", .number = 1906, .avatar = "\U0001F916"}, {.name = "Linus", .number = 42}});
    BuddyRequestSheet request(client->buddyList());
    show(request, "buddy-request-sheet");
    client->operators().setOperatorNotice(
        "The server restarts tonight at 23:00 for an upgrade. It will be back within ten minutes.");
    OperatorNoticeSheet notice(client->operators());
    show(notice, "operator-notice-sheet");
    AboutDialog about("velmorind 2.4.1");
    show(about, "about");
}

TEST_F(RenderingTest, SettingsAndEmptyWindows) {
    saveScreenshots(*windows->open("settings"), "settings");
    saveScreenshots(*windows->open("find"), "find-people-empty");
}

TEST_F(RenderingTest, HeaderStripInAColorway) {
    LookSource::shared().setLook(Look{.colorway = Colorway::ocean()});
    HeaderStrip strip("Velmorin",
                      QStringLiteral("a subtitle long enough to be cut at the edge of the strip, surely"));
    // Sized by hand instead of through the fixture's show, whose adjustSize would undo the 280
    // width that forces the subtitle to be cut.
    strip.resize(280, strip.sizeHint().height());
    strip.show();
    saveScreenshots(strip, "header-strip-ocean");
}

} // namespace
} // namespace velmorin
