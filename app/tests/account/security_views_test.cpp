// Sign-in codes, recovery codes and the classic-client password on a real session against the
// loopback server: the server checks codes by RFC 6238, oathtool makes them from the key the sheet
// put on the clipboard, and zbarimg reads the link back from the drawn key step.
#include "app/account/classic_password_views.hpp"
#include "app/account/password_sheets.hpp"
#include "app/account/privacy_settings_pane.hpp"
#include "app/account/recovery_views.hpp"
#include "app/account/two_factor_views.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/account/account_test_support.hpp"
#include "app/widgets/controls/sign_in_code_field.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/tests/two_way_wait.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace velmorin {
namespace {

using testing::child;
using testing::shows;
using testing::soon;
using testing::type;

// Stands in for the desktop while a test presses controls that open links: open() appends each URL
// to opened, so the test can count and compare them, and the other calls do nothing. It takes
// effect only between Platform::setCurrent and the reset in TearDown.
class RecordingPlatform : public ClientPlatform {
public:
    void play(SoundEvent, const std::string&) override {}
    void open(const QUrl& url) override { opened.push_back(url); }
    void requestAttention() override {}
    void activate() override {}
    std::vector<QUrl> opened;
};

// What a real tool prints, or nothing when it is not installed.
std::optional<QString> run(const QString& program, const QStringList& arguments) {
    // Looking the program up first makes a missing tool an empty optional, which the callers
    // report by the tool's name.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(program, arguments);
    // False both when the process fails to start and when it runs longer than 20 seconds; either
    // way there is no output to compare.
    if (!process.waitForFinished(20'000)) {
        return std::nullopt;
    }
    // The exit code isn't read: a tool that starts and then fails gives whatever it printed,
    // perhaps an empty string, and the caller's comparison has to catch that. Trimming takes off
    // the newline that command-line tools end with.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Makes the code that is valid now for a base32 key, which is what -b tells oathtool to expect. A
// missing tool is an EXPECT because ASSERT can't return from a function with a value; the caller
// then goes on with an empty string.
std::string codeFor(const QString& key) {
    const auto code = run(QStringLiteral("oathtool"), {QStringLiteral("--totp"), QStringLiteral("-b"), key});
    EXPECT_TRUE(code.has_value()) << "oathtool is missing (tools/packages.txt)";
    return code.value_or(QString()).toStdString();
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

class SecurityViews : public testing::AccountViewTest {
protected:
    // The current platform outlives a test, so it is reset here and not at the end of the test
    // body: TearDown also runs after an ASSERT has ended the body early. Tests that never set a
    // platform pass through the same reset.
    void TearDown() override {
        Platform::setCurrent(nullptr);
        AccountViewTest::TearDown();
    }
};

TEST_F(SecurityViews, SignInCodesGoOnWithAnAuthenticatorsCodeAndOffAgain) {
    signOn();
    PrivacySettingsPane pane(SessionModels::privacySettings(*client));
    pane.show();
    auto* section = pane.findChild<TwoFactorSection*>();
    ASSERT_NE(section, nullptr);
    // An ASSERT, because the click below uses the button's pointer without another check.
    ASSERT_TRUE(soon([&] { return section->findChild<QPushButton*>("turnOnCodes") != nullptr; }));
    EXPECT_TRUE(soon([&] { return shows(*section, "Off: your password is all it takes to sign on."); }));
    QTest::mouseClick(section->findChild<QPushButton*>("turnOnCodes"), Qt::LeftButton);
    // A QPointer turns null when its object is deleted. That is how the test sees further down
    // that the sheet has closed and gone, and it keeps the checks inside soon() from touching a
    // dead pointer.
    QPointer<QDialog> sheet = section->sheet();
    ASSERT_FALSE(sheet.isNull());
    // A wrong password keeps the first step, with the server's words.
    type(child<QLineEdit>(*sheet, "password"), "wrong");
    QTest::mouseClick(child<QPushButton>(*sheet, "continue"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return shows(*sheet, "That isn't your password."); }));
    type(child<QLineEdit>(*sheet, "password"), "lovelace");
    // Return in the field has to do the same as the Continue button, so the wrong password went by
    // the button and the right one goes by the key.
    QTest::keyClick(child<QLineEdit>(*sheet, "password"), Qt::Key_Return);
    ASSERT_TRUE(soon([&] { return sheet->findChild<QWidget*>("keyStep") != nullptr; }));
    EXPECT_FALSE(shows(*sheet, "That isn't your password."));

    // The key is taken from the server's own record, not from the sheet. The picture, the label,
    // the opened link and the clipboard are all compared with what the server holds until the code
    // is confirmed.
    const std::string key = *server.account(member)->pendingCodeKey;
    const std::string link = "otpauth://totp/Velmorin:Ada?secret=" + key + "&issuer=Velmorin";
    testing::saveScreenshots(*sheet, "turn_on_sign_in_codes_key");
    // The drawn code has to be readable at both scales, so the plain and the @2x picture are each
    // given to zbarimg. The files exist only once saveScreenshots above has written them.
    for (const QString& file : {QStringLiteral("turn_on_sign_in_codes_key.png"),
                                QStringLiteral("turn_on_sign_in_codes_key@2x.png")}) {
        const auto read = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                          testing::screenshotFolder() + u'/' + file});
        ASSERT_TRUE(read.has_value()) << "zbarimg is missing (tools/packages.txt)";
        EXPECT_EQ(read->toStdString(), link) << file.toStdString();
    }
    // The label shows the key in groups with spaces between them, so the spaces come out before
    // the comparison: "JBSW Y3DP" counts as "JBSWY3DP".
    EXPECT_EQ(child<QLabel>(*sheet, "setupKey")->text().remove(u' ').toStdString(), key);

    // The recorder has to be in place before the press below, or the link would go elsewhere. The
    // test keeps its own shared pointer to read opened afterwards.
    auto platform = std::make_shared<RecordingPlatform>();
    Platform::setCurrent(platform);
    QTest::mouseClick(child<QPushButton>(*sheet, "openSetupLink"), Qt::LeftButton);
    ASSERT_EQ(platform->opened.size(), 1U);
    EXPECT_EQ(platform->opened.front().toString().toStdString(), link);

    QTest::mouseClick(child<QPushButton>(*sheet, "copyKey"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>(*sheet, "copyKey")->text(), "Copied");
    // The code typed below is made from this copied text, so the server's acceptance also proves
    // that the clipboard holds a usable key.
    const QString copied = clipboardText();
    EXPECT_EQ(copied.toStdString(), key);
    // Marked so that clipboard managers keep no copy.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(SecretClipboard::hintFormat));

    // The button follows the entry: five digits leave it off, and six digits turn it on even with
    // a blank after them.
    auto* turnOn = child<QPushButton>(*sheet, "turnOn");
    type(sheet->findChild<SignInCodeField*>(), "12345");
    EXPECT_FALSE(turnOn->isEnabled());
    // Made just before it is typed, because a time-based code is good for a short step only, 30
    // seconds by oathtool's default.
    const std::string code = codeFor(copied);
    ASSERT_EQ(code.size(), 6U);
    // With the placeholder's space and a blank at the end: the request trims only the ends.
    type(sheet->findChild<SignInCodeField*>(), QString::fromStdString(code + " "));
    ASSERT_TRUE(turnOn->isEnabled());
    QTest::mouseClick(turnOn, Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return sheet->findChild<QWidget*>("confirmedStep") != nullptr; }));
    EXPECT_EQ(server.receivedOf<client::ConfirmTwoFactor>().back().code, code);
    EXPECT_TRUE(soon([&] {
        return shows(
            *sheet,
            "This computer is remembered. Your other devices ask for a code the next time they sign on.");
    }));
    testing::saveScreenshots(*sheet, "turn_on_sign_in_codes_done");
    QTest::mouseClick(child<QPushButton>(*sheet, "done"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return sheet.isNull(); }));

    ASSERT_TRUE(soon([&] { return section->findChild<QPushButton*>("turnOffCodes") != nullptr; }));
    EXPECT_TRUE(soon([&] { return shows(*section, "Velmorin for Linux (this computer)"); }));
    EXPECT_TRUE(client->account().needsCode());
    // Opened while codes are on and kept open to the end of the test, to show that a sheet already
    // on screen follows the account: its code field is visible now and has to hide once codes are
    // turned off.
    ChangePasswordSheet change(client->account());
    change.show();
    EXPECT_TRUE(change.findChild<SignInCodeField*>()->isVisible());

    QTest::mouseClick(section->findChild<QPushButton*>("turnOffCodes"), Qt::LeftButton);
    // The pointer became null when the first sheet was deleted, so it can now follow the sheet
    // that turns codes off.
    sheet = section->sheet();
    ASSERT_FALSE(sheet.isNull());
    type(child<QLineEdit>(*sheet, "password"), "lovelace");
    // The key confirmed above stays the account's key, so a fresh code from it goes with the
    // password.
    type(sheet->findChild<SignInCodeField*>(), QString::fromStdString(codeFor(QString::fromStdString(key))));
    testing::saveScreenshots(*sheet, "turn_off_sign_in_codes");
    QTest::mouseClick(child<QPushButton>(*sheet, "turnOff"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return sheet.isNull(); }));
    ASSERT_TRUE(soon([&] { return section->findChild<QPushButton*>("turnOnCodes") != nullptr; }));
    EXPECT_FALSE(change.findChild<SignInCodeField*>()->isVisible());
}

TEST_F(SecurityViews, OnlyAnOtpauthLinkGetsTheOpenControl) {
    signOn();
    // Given a setup, the sheet starts at its key step, with no password typed and no answer from
    // the server. The link here has the https scheme, so the sheet must not offer to open it.
    const TwoFactorSetup sample{.secret = "JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI",
                                .link = "https://example.test/setup?secret=x"};
    TurnOnTwoFactorSheet sheet(client->account(), sample);
    sheet.show();
    EXPECT_NE(sheet.findChild<QWidget*>("keyStep"), nullptr);
    EXPECT_EQ(sheet.findChild<QPushButton*>("openSetupLink"), nullptr);
    // The QR code stays: it is only a picture of the text.
    EXPECT_NE(sheet.findChild<QWidget*>("setupCode"), nullptr);
    // The 32 characters are shown as eight groups of four.
    EXPECT_EQ(child<QLabel>(sheet, "setupKey")->text(), "JBSW Y3DP EHPK 3PXP JBSW Y3DP EHPK 3PXP");
}

// Where the key step puts the code's entry: beside the code when the room under the key holds it,
// which keeps the sheet within screenshot mode's 420 × 420 scene; under it beside a long link's larger code.
TEST_F(SecurityViews, TheKeyStepKeepsItsWidthAndPutsTheEntryBesideTheCodeWhereItFits) {
    signOn();
    const std::string key = "JBSWY3DPEHPK3PXPMFRGGZDFMZTWQ2LK";
    const std::string sample = "otpauth://totp/Velmorin:sk8rgrrl?secret=" + key + "&issuer=Velmorin";
    struct Case {
        std::string link;
        bool beside;
    };
    // The first link is 88 characters long. The second adds 28 characters of image parameter and
    // 240 of filler, 356 in all, which needs a QR code with more modules and so a larger picture.
    for (const Case& c :
         {Case{sample, true}, Case{sample + "&image=https://example.test/" + std::string(240, 'x'), false}}) {
        TurnOnTwoFactorSheet sheet(client->account(), TwoFactorSetup{.secret = key, .link = c.link});
        sheet.show();
        // A failure then names its case by the link's length, 88 or 356.
        SCOPED_TRACE(c.link.size());
        EXPECT_EQ(sheet.width(), 420);
        // The widgets may sit in different parents, so each position is mapped to the sheet's
        // coordinates before any two are compared.
        const QRect code(child<QWidget>(sheet, "setupCode")->mapTo(&sheet, QPoint()),
                         child<QWidget>(sheet, "setupCode")->size());
        const auto placed = [&](const QWidget* widget) {
            return QRect(widget->mapTo(&sheet, QPoint()), widget->size());
        };
        const QRect field = placed(sheet.findChild<SignInCodeField*>());
        // QRect::right() is the last column inside the rectangle, left + width - 1. A code at 20
        // that is 200 wide ends at 219, and a field at 220 already counts as beside it. The next
        // check is the opposite one, so the entry is either beside the code or under it, never
        // both.
        EXPECT_EQ(field.left() > code.right(), c.beside);
        EXPECT_EQ(field.top() > code.bottom(), !c.beside);
        // In both layouts the controls have to lie wholly inside the sheet, so the larger code may
        // not push one past the edge.
        for (const char* name : {"openSetupLink", "copyKey", "turnOn", "cancel"}) {
            EXPECT_TRUE(sheet.rect().contains(placed(child<QWidget>(sheet, name)))) << name;
        }
        if (c.beside) {
            EXPECT_GT(placed(child<QWidget>(sheet, "openSetupLink")).left(), code.right());
            EXPECT_LE(sheet.height(), 420);
        }
    }
}

TEST_F(SecurityViews, TheSectionListsDevicesInTheServersOrderAndForgetsOnlyThroughTheServer) {
    signOn();
    // Before the server's answer: the sign-on's own may have come already.
    client->account().setTwoFactor(std::nullopt);
    TwoFactorSection section(client->account());
    EXPECT_TRUE(shows(section, "Loading…"));
    // Id "b" comes before "a", both were last used at the same moment and the current device is
    // second. Sorting by id or putting this computer first would therefore show up as a changed
    // order.
    client->account().setTwoFactor(TwoFactorInfo{
        .on = true,
        .devices = {{.id = "b", .name = testing::longName, .lastUsed = 1'700'000'000'000},
                    {.id = "a", .name = "Desk", .lastUsed = 1'700'000'000'000, .current = true}}});
    section.show();
    const auto rows = section.findChildren<QLabel*>("deviceName");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->text().toStdString(), testing::longName);
    EXPECT_EQ(rows[1]->text(), "Desk (this computer)");
    // The first Forget button belongs to the first row, so the request has to carry the id "b".
    QTest::mouseClick(section.findChildren<QPushButton*>("forget").front(), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return !server.receivedOf<client::ForgetDevice>().empty(); }));
    EXPECT_EQ(server.receivedOf<client::ForgetDevice>().front().id, "b");
    testing::saveScreenshots(section, "sign_in_codes_section");
}

TEST_F(SecurityViews, ARecoveryCodeIsShownOnceAndSavingItEndsTheNudge) {
    signOn();
    // Set on the session's model directly, so the nudge doesn't depend on what the server says
    // about this account.
    client->account().setRecoveryNeeded(true);
    RecoveryNudge nudge(client->account());
    nudge.resize(320, 60);
    nudge.show();
    testing::saveScreenshots(nudge, "recovery_nudge");
    QTest::mouseClick(child<QPushButton>(nudge, "makeOne"), Qt::LeftButton);
    QPointer<QDialog> sheet = nudge.sheet();
    ASSERT_FALSE(sheet.isNull());
    auto* make = child<QPushButton>(*sheet, "makeCode");
    EXPECT_FALSE(make->isEnabled());
    type(child<QLineEdit>(*sheet, "password"), "wrong");
    QTest::mouseClick(make, Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return shows(*sheet, "That isn't your password."); }));
    testing::saveScreenshots(*sheet, "new_recovery_code_sheet");
    type(child<QLineEdit>(*sheet, "password"), "lovelace");
    QTest::mouseClick(make, Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return sheet->findChild<QLabel*>("recoveryCode") != nullptr; }));
    EXPECT_FALSE(shows(*sheet, "That isn't your password."));
    // Sign-in codes are off for this member, so the request goes out with the password and no
    // code.
    EXPECT_FALSE(server.receivedOf<client::MakeRecoveryCode>().back().code.has_value());
    const QString code = child<QLabel>(*sheet, "recoveryCode")->text();
    EXPECT_EQ(code.size(), 14);
    // By now the session has let go of the code, and the test can read it only from the sheet's
    // label.
    EXPECT_EQ(client->account().recoveryCodeToShow(), std::nullopt);
    QTest::mouseClick(child<QPushButton>(*sheet, "copy"), Qt::LeftButton);
    EXPECT_EQ(clipboardText(), code);
    EXPECT_EQ(child<QPushButton>(*sheet, "copy")->text(), "Copied");
    testing::saveScreenshots(*sheet, "new_recovery_code_shown");
    // Closing through this button is what ends the nudge: the sheet goes, and the account no
    // longer asks for a recovery code.
    QTest::mouseClick(child<QPushButton>(*sheet, "saved"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return sheet.isNull(); }));
    EXPECT_FALSE(client->account().recoveryNeeded());
}

TEST_F(SecurityViews, NotNowDismissesTheNudge) {
    signOn();
    client->account().setRecoveryNeeded(true);
    RecoveryNudge nudge(client->account());
    nudge.show();
    // The check below doesn't wait, so the dismissal has to change the account during the click
    // itself.
    QTest::mouseClick(nudge.findChild<QAbstractButton*>("notNow"), Qt::LeftButton);
    EXPECT_FALSE(client->account().recoveryNeeded());
    // This sheet is built from a string alone, without the account, and is here for its picture
    // only.
    RecoveryCodeSheet unasked(testing::longName);
    unasked.show();
    testing::saveScreenshots(unasked, "recovery_code_sheet");
}

TEST_F(SecurityViews, AClassicPasswordIsShownOnceAndTheSessionKeepsNoCopy) {
    signOn();
    ClassicPasswordSection section(client->account(), client->connectionStatus());
    section.show();
    ASSERT_TRUE(soon([&] { return shows(section, "Off: classic clients can't sign on as you."); }));
    // The control to turn classic sign-on off exists only while a classic password does.
    EXPECT_EQ(section.findChild<QPushButton*>("turnOffClassic"), nullptr);
    QTest::mouseClick(child<QPushButton>(section, "makeClassicPassword"), Qt::LeftButton);
    QPointer<QDialog> sheet = section.sheet();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(shows(*sheet, "Enter your Velmorin password to make a classic password."));
    type(child<QLineEdit>(*sheet, "password"), "lovelace");
    QTest::mouseClick(child<QPushButton>(*sheet, "makeOne"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return sheet->findChild<QLabel*>("classicPassword") != nullptr; }));
    ASSERT_TRUE(client->account().classicPassword().has_value());
    // The session keeps when the password was made, which the section's status needs, but not the
    // password itself. From here on the test has it only from the sheet.
    EXPECT_FALSE(client->account().classicPassword()->password.has_value());
    EXPECT_TRUE(client->account().classicPassword()->made.has_value());
    EXPECT_EQ(client->account().classicPassword()->oscarPort, 5190);
    QTest::mouseClick(child<QPushButton>(*sheet, "copy"), Qt::LeftButton);
    EXPECT_EQ(clipboardText().size(), 12);
    // The label is rich text that closes a span after the eighth of the twelve characters. A
    // password "abcdefghijkl" has to appear in it as "abcdefgh</span>ijkl", while the clipboard
    // gets it without markup.
    EXPECT_TRUE(child<QLabel>(*sheet, "classicPassword")
                    ->text()
                    .contains(clipboardText().left(8) + "</span>" + clipboardText().mid(8)));
    EXPECT_NE(child<QLabel>(*sheet, "instructions")
                  ->text()
                  .indexOf("your Vel # (" + QString::number(number) + "), and ICQ takes only "),
              -1);
    testing::saveScreenshots(*sheet, "new_classic_password_shown");
    QTest::mouseClick(child<QPushButton>(*sheet, "done"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return section.findChild<QPushButton*>("turnOffClassic") != nullptr; }));
    EXPECT_TRUE(child<QLabel>(section, "classicStatus")->text().startsWith("On since "));
    testing::saveScreenshots(section, "classic_clients_section");
    // Turning it off takes this one press, with no password typed, and the section goes back to
    // its first text.
    QTest::mouseClick(child<QPushButton>(section, "turnOffClassic"), Qt::LeftButton);
    EXPECT_TRUE(soon([&] { return shows(section, "Off: classic clients can't sign on as you."); }));
}

TEST_F(SecurityViews, WithCodesOnTheClassicSheetWaitsForACode) {
    signOn();
    // Codes are turned on in the session's model only. That is enough here, because the test looks
    // at when the button comes on and never sends the request.
    client->account().setTwoFactor(TwoFactorInfo{.on = true});
    NewClassicPasswordSheet sheet(client->account(), client->connectionStatus());
    sheet.show();
    type(child<QLineEdit>(sheet, "password"), "lovelace");
    EXPECT_FALSE(child<QPushButton>(sheet, "makeOne")->isEnabled());
    // Any six digits will do for the button; whether they are right is for the server to say.
    type(sheet.findChild<SignInCodeField*>(), "123456");
    EXPECT_TRUE(child<QPushButton>(sheet, "makeOne")->isEnabled());
    testing::saveScreenshots(sheet, "new_classic_password_sheet");
}

TEST_F(SecurityViews, PaneWithEverySectionPicture) {
    signOn();
    // Gives the sign-in codes section a device to list, so that the picture shows it filled in.
    client->account().setTwoFactor(TwoFactorInfo{
        .on = true,
        .devices = {
            {.id = "a", .name = "Velmorin for Linux", .lastUsed = 1'700'000'000'000, .current = true}}});
    PrivacySettingsPane pane(SessionModels::privacySettings(*client));
    pane.show();
    // The picture has to wait for both: the pane's own settings and the answer that the
    // classic-client section shows.
    ASSERT_TRUE(soon([&] { return pane.loaded() && client->account().classicPassword().has_value(); }));
    testing::settle(*client, server);
    testing::saveScreenshots(pane, "privacy_pane_all_sections");
}

} // namespace
} // namespace velmorin
