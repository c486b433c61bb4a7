// The "Privacy & Account" pane and its password and deletion sheets on a real session signed on to
// the loopback server: what they show, what they send and when.
#include "app/account/account_rules.hpp"
#include "app/account/blocked_list.hpp"
#include "app/account/password_sheets.hpp"
#include "app/account/privacy_settings_pane.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/account/account_test_support.hpp"
#include "app/widgets/controls/sign_in_code_field.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/tests/two_way_wait.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>

namespace velmorin {
namespace {

using testing::child;
using testing::shows;
using testing::soon;
using testing::type;

// Drives the privacy pane, the password sheet and the deletion sheet with a real client against a
// loopback server, checking both what the widgets show and which messages the server received. A
// test typically signs on, works child widgets found by name, then polls with soon until the
// answer has come round. Where nothing may have been sent, it usually settles client and server
// first, so that a count of zero means more than "not yet". Stalling the server leaves a request
// unanswered, so the test can look at the waiting state or send its own refusal under the
// request's tag. Account data a test depends on is put on the server before the pane asks for it.
class PrivacyPane : public testing::AccountViewTest {
protected:
    // Null until open() runs, so the helpers below may only be used after it.
    std::unique_ptr<PrivacySettingsPane> pane;

    // Works before or after signOn(): the pane is built from the client's models and follows them,
    // and the tests use both orders.
    void open() {
        pane = std::make_unique<PrivacySettingsPane>(SessionModels::privacySettings(*client));
        pane->show();
    }
    // The pane goes before the base tears down, because it was built from the client's models.
    // Fixture members are destroyed only after TearDown, so without the reset the pane would still
    // be alive while the base cleans up.
    void TearDown() override {
        pane.reset();
        AccountViewTest::TearDown();
    }
    QGroupBox* privacy() const { return child<QGroupBox>(*pane, QStringLiteral("Privacy")); }
    QListView* list() const { return child<QListView>(*pane, "blockedList"); }
    QModelIndex row(int at) const { return list()->model()->index(at, 0); }
    // Reads the names through the model rather than from the screen, so rows scrolled out of view
    // count too.
    QStringList rows() const {
        QStringList names;
        for (int at = 0; at < list()->model()->rowCount(); ++at) {
            names << row(at).data().toString();
        }
        return names;
    }
    // Empty when no row is selected and also when several are, so a match with a name proves that
    // exactly one row is chosen.
    QString chosen() const {
        const QModelIndexList selected = list()->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.front().data().toString() : QString();
    }
    // The sentence the pane shows in place of the list while no one is blocked; the tests use its
    // coming and going as the sign of an empty list.
    static inline const QString nobody =
        QStringLiteral("Nobody. Blocked people see you as offline, and their messages never reach you.");
};

TEST_F(PrivacyPane, SignedOffShowsOnlyTheSignOnLineAndAsksNothing) {
    open();
    EXPECT_TRUE(child<QLabel>(*pane, "signedOffLine")->isVisible());
    EXPECT_FALSE(privacy()->isVisible());
    // findChildren counts hidden widgets as well: the five sections are already built while signed
    // off and only kept out of sight.
    EXPECT_EQ(pane->findChildren<QGroupBox*>().size(), 5);
    signOn();
    // Signing on shows the form and asks once for the member's own profile.
    EXPECT_TRUE(soon([&] { return privacy()->isVisible() && pane->loaded(); }));
    EXPECT_FALSE(child<QLabel>(*pane, "signedOffLine")->isVisible());
    // Counted over the whole test, so opening while signed off and then signing on come to one
    // request together.
    EXPECT_EQ(sent<client::GetProfile>(), 1U);
}

TEST_F(PrivacyPane, FillingFromTheProfileSavesNothingAndAChangeSavesBoth) {
    // Both values differ from an untouched form, whose picker would stand at its first entry with
    // the box unticked. The checks below can therefore pass only if the profile really filled the
    // controls.
    server.account(member)->messagesFrom = MessagePolicy::buddies;
    server.account(member)->requireAuthorization = true;
    signOn();
    open();
    // Checked straight after opening, before the answer is in: the choices are visible but
    // disabled until the profile has filled them, so a member can't change a value that was never
    // loaded.
    EXPECT_FALSE(privacy()->isEnabled());
    ASSERT_TRUE(soon([&] { return privacy()->isEnabled(); }));
    EXPECT_EQ(sent<client::GetProfile>(), 1U);
    auto* picker = child<QComboBox>(*pane, "messagesFrom");
    auto* ask = child<QCheckBox>(*pane, "requireAuthorization");
    EXPECT_EQ(picker->currentText(), "Only my buddies");
    EXPECT_TRUE(ask->isChecked());
    // A ping answered proves the server has read everything sent before it.
    testing::settle(*client, server);
    EXPECT_EQ(sent<client::SetProfile>(), 0U);

    // setCurrentIndex emits currentIndexChanged for changes made by code too, and the pane saves
    // on this one. That is why filling the form from a profile has to be kept apart from a choice,
    // or each load would send a save.
    picker->setCurrentIndex(0);
    // Read without waiting: the footer changes within the same call, before the server can answer.
    EXPECT_EQ(child<QLabel>(*pane, "privacyFooter")->text(), "Saving\u2026");
    ASSERT_TRUE(soon([&] { return child<QLabel>(*pane, "privacyFooter")->text() == "Saved."; }));
    ASSERT_EQ(sent<client::SetProfile>(), 1U);
    const client::SetProfile saved = server.receivedOf<client::SetProfile>().front();
    // One control changed, yet the save carries both privacy choices: the new "everyone" and the
    // unchanged true. The about text is left unset, so this save says nothing of it.
    EXPECT_EQ(saved.messagesFrom, MessagePolicy::everyone);
    EXPECT_EQ(saved.requireAuthorization, true);
    EXPECT_FALSE(saved.about.has_value());
    // The answer's profile comes back into the controls and saves nothing more.
    testing::settle(*client, server);
    EXPECT_EQ(sent<client::SetProfile>(), 1U);
    EXPECT_TRUE(privacy()->isEnabled());
}

// The server's words are its own: plain ones show as they came, and an override or a control in them is
// shown in its shape (isolated, marked) rather than turning the footer around, while a copy gives them
// as sent. The refused choice doesn't stay shown: the box goes back to what the server holds.
TEST_F(PrivacyPane, ARefusedSaveShowsTheServersWordsInTheirShape) {
    signOn();
    open();
    ASSERT_TRUE(soon([&] { return privacy()->isEnabled(); }));
    // A stalled server still records what arrives but doesn't answer, which leaves the test free
    // to send its own refusal.
    server.setStalled(true);
    for (const std::string refusal :
         {"Profiles are read-only today.", "Server says \u202Eno way\u0085, try later"}) {
        SCOPED_TRACE(refusal);
        // The fixture counts from the start of the test, so each round compares with its own
        // starting point: 0 to 1 for the first refusal, 1 to 2 for the second.
        const std::size_t before = sent<client::SetProfile>();
        // In the second round this sends a save only because the first refusal put the box back.
        // Ticking a box that is already ticked emits no signal, and the wait below would run out.
        child<QCheckBox>(*pane, "requireAuthorization")->setChecked(true);
        ASSERT_TRUE(soon([&] { return sent<client::SetProfile>() == before + 1; }));
        // The save was the last message in, so its tag is the one the error must carry to be taken
        // as the answer to it.
        const auto tag = server.received().back().tag;
        server.sendToNewest(server::Error{.message = refusal}, tag);
        auto* footer = child<QLabel>(*pane, "privacyFooter");
        // The expected text goes through the same function that shapes outside text for display;
        // the check after the loop shows that this function does change the second refusal.
        const QString shown = OutsideText::cutParagraph(qs(refusal));
        EXPECT_TRUE(soon([&] { return footer->text() == shown; })) << footer->text().toStdString();
        EXPECT_EQ(PlainByDefault::sentText(*footer).text, QString::fromStdString(refusal));
        EXPECT_FALSE(child<QCheckBox>(*pane, "requireAuthorization")->isChecked());
        EXPECT_EQ(sent<client::SetProfile>(), before + 1) << "putting it back saved it again";
        // Painting the label runs the drawing code on the marked text as well; the picture itself
        // isn't compared.
        footer->grab();
    }
    // Without this, a cutParagraph that returned its input untouched would still satisfy the
    // comparison in the loop.
    EXPECT_NE(OutsideText::cutParagraph(qs("Server says \u202Eno way\u0085, try later")),
              QStringLiteral("Server says \u202Eno way\u0085, try later"));
}

// The member's own profile refused: the choices stay grey, and the footer says why rather than nothing.
TEST_F(PrivacyPane, ARefusedProfileSaysWhyTheChoicesAreGrey) {
    signOn();
    // Stalled after signing on but before opening, so the sign-on completes and the pane's profile
    // request is the one left waiting.
    server.setStalled(true);
    open();
    ASSERT_TRUE(soon([&] { return sent<client::GetProfile>() == 1U; }));
    server.sendToNewest(server::Error{.message = "Profiles are resting."}, server.received().back().tag);
    auto* footer = child<QLabel>(*pane, "privacyFooter");
    EXPECT_TRUE(soon([&] { return PlainByDefault::sentText(*footer).text == "Profiles are resting."; }))
        << footer->text().toStdString();
    EXPECT_TRUE(footer->isVisible());
    EXPECT_FALSE(privacy()->isEnabled());
}

TEST_F(PrivacyPane, BlockedRowsFollowTheServersListOnly) {
    server.addAccount("Grace", "hopper");
    server.addAccount("Linus", "torvalds");
    server.addAccount(testing::longName, "x");
    signOn();
    open();
    EXPECT_TRUE(shows(*pane, nobody));
    EXPECT_FALSE(list()->isVisible());
    for (const std::string& name : std::vector<std::string>{"Grace", "Linus", testing::longName}) {
        // Blocked through the client's model, not through the pane, so the rows can only come from
        // the pane following the list.
        client->buddyList().block(name);
    }
    ASSERT_TRUE(soon([&] { return rows() == QStringList{"Grace", "Linus", qs(testing::longName)}; }));
    EXPECT_FALSE(shows(*pane, nobody));
    // The visible row holds the name alone; the member number is added for screen readers.
    EXPECT_EQ(row(0).data(Qt::AccessibleTextRole).toString(),
              "Grace #" + QString::number(server.account("Grace")->number));
    auto* unblock = child<QPushButton>(*pane, "unblock");
    // Nothing is chosen yet: the button has no row to act on.
    EXPECT_FALSE(unblock->isEnabled());
    // An item view takes mouse input on its viewport, and visualRect is given in the viewport's
    // coordinates, so the click has to go there and not to the list itself.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(row(0)).center());
    ASSERT_TRUE(unblock->isEnabled());
    // Stalling here holds the moment between the request and the new list, in which the row must
    // still be shown.
    server.setStalled(true);
    QTest::mouseClick(unblock, Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return sent<client::Unblock>() == 1U; }));
    EXPECT_EQ(server.receivedOf<client::Unblock>().front().name, "Grace");
    // Still there: only the server's new list takes it away.
    EXPECT_EQ(rows().size(), 3);
    server.setStalled(false);
    client->buddyList().unblock("Linus");
    // The stalled server never took Grace's unblock; Linus's comes back as a list of two, Grace still chosen.
    ASSERT_TRUE(soon([&] { return rows() == QStringList{"Grace", qs(testing::longName)}; }));
    EXPECT_EQ(chosen(), "Grace");
}

TEST_F(PrivacyPane, TenThousandBlockedNamesAreListedAtTheCostOfTheRowsOnShow) {
    signOn();
    open();
    // Waits for the profile first, so that its answer doesn't fall into the time measured below.
    ASSERT_TRUE(soon([&] { return pane->loaded(); }));
    // 10,000 names as short as they can be, so that the line (259 KB) stays within what the client reads.
    std::vector<BlockedMember> many{{.name = "Hedy", .number = 1005}};
    for (int at = 0; at < 10'000; ++at) {
        // Counting from 36 in base 36 gives distinct names of two or three characters: 0 becomes
        // "10" and 9,999 becomes "7qr". The numbers repeat from 0 to 9, so reaching 10,001 rows
        // also shows that rows aren't merged by number.
        many.push_back({.name = QString::number(at + 36, 36).toStdString(), .number = at % 10});
    }
    // Taken before the list arrives and compared afterwards: equal counts mean that no widget was
    // created per name.
    const auto widgets = pane->findChildren<QWidget*>().size();
    // From the server's send to the pane drawn with the list, 259 KB on the wire.
    QElapsedTimer clock;
    clock.start();
    server.send(member, server::Blocked{.list = many});
    ASSERT_TRUE(soon([&] { return list()->isVisible() && list()->model()->rowCount() == 10'001; }));
    // grab() paints at once, so the time read next includes drawing the list and not just filling
    // its model.
    pane->grab();
    // A widget per name took minutes; the list's rows are drawn, not built.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(pane->findChildren<QWidget*>().size(), widgets);
    // The list stops growing at a fixed number of rows, with one row's height allowed for the
    // frame; the other names are reached by scrolling.
    EXPECT_LE(list()->height(), (BlockedList::shownRows + 1) * list()->sizeHintForRow(0));

    // Times the other way in: a new pane opened when the client already holds the long list.
    clock.restart();
    PrivacySettingsPane again(SessionModels::privacySettings(*client));
    again.show();
    again.grab();
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(PrivacyPane, OneRowPerNameWhateverItsCaseAndKeysUnblockTheChosenOne) {
    server.addAccount("Mallory", "x");
    signOn();
    // Hedy's spellings as a hostile server might list them, and Mallory.
    server.account(member)->blocked = {{.name = "Hedy", .number = 1005},
                                       {.name = "hedy", .number = 9001},
                                       {.name = "HEDY", .number = 9002},
                                       {.name = "Hedy", .number = 1005},
                                       {.name = "Mallory", .number = server.account("Mallory")->number}};
    // The list is stored on the account as well as sent, so that the lists the server sends after
    // the unblocks below start from these same five entries.
    server.send(member, server::Blocked{.list = server.account(member)->blocked});
    // The client's model keeps all five entries. Merging the spellings into two rows happens
    // further on, in what the pane lists.
    ASSERT_TRUE(soon([&] { return client->buddyList().blocked().size() == 5; }));
    open();
    // Key presses below are sent to the focus window, so the pane has to be the active one first.
    pane->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    ASSERT_EQ(rows(), (QStringList{"Hedy", "Mallory"}));
    // Of the four entries for Hedy the first supplies both the spelling and the number; 9001 and
    // 9002 don't appear.
    EXPECT_EQ(row(0).data(Qt::AccessibleTextRole).toString(), "Hedy #1005");

    // The member tabs to the list: the row the focus lands on is the chosen one, and Delete unblocks it.
    for (int presses = 0; presses < 12 && QApplication::focusWidget() != list(); ++presses) {
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), list());
    EXPECT_EQ(chosen(), "Hedy");
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Delete);
    ASSERT_TRUE(soon([&] { return rows() == QStringList{"Mallory"}; }));
    // A single request took away all four spellings, so the pane doesn't send one per entry.
    ASSERT_EQ(sent<client::Unblock>(), 1U);
    EXPECT_EQ(server.receivedOf<client::Unblock>().front().name, "Hedy");
    // The row now in its place is chosen: the menu key opens its menu, whose Unblock lifts Mallory's block.
    EXPECT_EQ(chosen(), "Mallory");
    // The menu key, as the window system hands it over: a keyboard menu event to the focused widget.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(QApplication::focusWidget(), &menuKey);
    QMenu* menu = nullptr;
    // The popup is looked up anew on each poll and kept in menu by the assignment inside the
    // condition, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(
        soon([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    EXPECT_EQ(menu->objectName(), "blockedMenu");
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(soon([&] { return shows(*pane, nobody); }));
    EXPECT_EQ(server.receivedOf<client::Unblock>().back().name, "Mallory");
}

TEST_F(PrivacyPane, TheAccountRowAndTheSectionsFollowTheServersOffer) {
    signOn();
    open();
    // The label has two spaces between the name and the number, and the comparison is exact.
    EXPECT_EQ(PlainByDefault::sentText(*child<QLabel>(*pane, "signedOnAs")).text,
              "Ada  #" + QString::number(number));
    EXPECT_TRUE(child<QPushButton>(*pane, "recoveryCode")->isVisible());
    // Changed in the client's model alone. The label follows at once, so no wait is needed, and
    // without a number only the bare sign remains.
    client->account().setAccountNumber(std::nullopt);
    EXPECT_EQ(PlainByDefault::sentText(*child<QLabel>(*pane, "signedOnAs")).text, "Ada  #");
}

class PrivacyPaneWithoutExtras : public testing::AccountViewTest {
protected:
    // The empty argument replaces the base's default, with which the recovery button is visible in
    // the test above.
    PrivacyPaneWithoutExtras() : AccountViewTest({}) {}
};

TEST_F(PrivacyPaneWithoutExtras, ShowsNoRecoveryButton) {
    signOn();
    PrivacySettingsPane pane(SessionModels::privacySettings(*client));
    pane.show();
    // The button is still built and can be found by name; it is only hidden.
    EXPECT_FALSE(child<QPushButton>(pane, "recoveryCode")->isVisible());
}

// Adds nothing to the base. Each test builds its sheet after signing on, from the client's account
// model.
class PasswordSheets : public testing::AccountViewTest {};

// Takes one sheet through three attempts: a mismatch stopped before sending, a wrong password
// refused by the server, and a success. Only the last two reach the server, hence the count of 2
// near the end.
TEST_F(PasswordSheets, MismatchSendsNothingAndASuccessIsUsedByTheNextReconnect) {
    signOn();
    ChangePasswordSheet sheet(client->account());
    sheet.show();
    auto* action = child<QPushButton>(sheet, "changePassword");
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(sheet.findChild<SignInCodeField*>()->isVisible());
    type(child<QLineEdit>(sheet, "currentPassword"), "lovelace");
    type(child<QLineEdit>(sheet, "newPassword"), "engine1");
    type(child<QLineEdit>(sheet, "confirmPassword"), "engine2");
    // The button doesn't wait for the two new passwords to agree; they are compared when it is
    // pressed.
    ASSERT_TRUE(action->isEnabled());
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_TRUE(shows(sheet, "The new passwords don't match."));
    // Gives a wrongly sent request time to arrive before the count is read.
    testing::settle(*client, server);
    EXPECT_EQ(sent<client::ChangePassword>(), 0U);

    // type replaces what a field holds, so this leaves "wrong" and not "lovelacewrong".
    type(child<QLineEdit>(sheet, "currentPassword"), "wrong");
    type(child<QLineEdit>(sheet, "confirmPassword"), "engine1");
    QTest::mouseClick(action, Qt::LeftButton);
    // Disabled while the request is under way, so a second click can't send another.
    EXPECT_FALSE(action->isEnabled());
    // The old error stays until the answer.
    EXPECT_TRUE(shows(sheet, "The new passwords don't match."));
    ASSERT_TRUE(soon([&] { return shows(sheet, "That isn't your password."); }));
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(sheet.focusWidget(), child<QLineEdit>(sheet, "currentPassword"));

    type(child<QLineEdit>(sheet, "currentPassword"), "lovelace");
    // Return in a field submits this sheet, unlike the deletion sheet below.
    QTest::keyClick(child<QLineEdit>(sheet, "currentPassword"), Qt::Key_Return);
    ASSERT_TRUE(soon([&] { return shows(sheet, "Your password has been changed."); }));
    ASSERT_EQ(sent<client::ChangePassword>(), 2U);
    EXPECT_FALSE(server.receivedOf<client::ChangePassword>().back().code.has_value());
    EXPECT_EQ(server.account(member)->password, "engine1");

    // Cutting the connection makes the client sign on again by itself with the password it holds,
    // which shows whether the change reached that copy too.
    server.dropConnections();
    // The state is still signedOn just after the cut. Waiting for signedOn alone would succeed at
    // once, before the client had noticed anything.
    ASSERT_TRUE(soon([&] { return client->state() == ChatClient::State::reconnecting; }));
    ASSERT_TRUE(soon([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_EQ(server.receivedOf<client::SignOn>().back().password, "engine1");
}

TEST_F(PasswordSheets, ACompletionAfterTheSheetClosedFindsItGone) {
    signOn();
    auto* sheet = new ChangePasswordSheet(client->account());
    sheet->show();
    type(child<QLineEdit>(*sheet, "currentPassword"), "lovelace");
    type(child<QLineEdit>(*sheet, "newPassword"), "engine1");
    type(child<QLineEdit>(*sheet, "confirmPassword"), "engine1");
    QTest::mouseClick(child<QPushButton>(*sheet, "changePassword"), Qt::LeftButton);
    // Deleted while the request is still unanswered, so the answer arrives with no sheet left to
    // receive it.
    delete sheet;
    ASSERT_TRUE(soon([&] { return server.account(member)->password == "engine1"; }));
    // The new password on the server shows that the request was handled; settling then lets the
    // answer reach the client. The test passes if nothing touches the deleted sheet on the way.
    testing::settle(*client, server);
}

TEST_F(PasswordSheets, DeletionWaitsForTheToggleAndARefusalKeepsTheMemberSignedOn) {
    signOn();
    auto* sheet = new DeleteAccountSheet(client->account());
    // Turns null when the sheet is destroyed, which is how the end of the test sees it go.
    QPointer<DeleteAccountSheet> alive(sheet);
    sheet->show();
    auto* action = child<QPushButton>(*sheet, "deleteAccount");
    auto* notYet = child<QLabel>(*sheet, "notYet");
    // Gives an empty string while the hint is hidden, so one comparison covers both its text and
    // its visibility.
    const auto why = [&] { return notYet->isVisible() ? PlainByDefault::sentText(*notYet).text : QString(); };
    EXPECT_FALSE(action->isDefault());
    // Grey, the button says beside it what it waits for.
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(why().toStdString(), AccountRules::notUnderstoodText);
    QTest::mouseClick(child<QCheckBox>(*sheet, "understood"), Qt::LeftButton);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(why().toStdString(), AccountRules::noPasswordText);
    // A second click takes the tick away again, so that the next step has a password without the
    // tick. With that, each combination of the two conditions is checked: the missing tick is
    // named first, and the missing password only once the box is ticked.
    QTest::mouseClick(child<QCheckBox>(*sheet, "understood"), Qt::LeftButton);
    type(child<QLineEdit>(*sheet, "password"), "wrong");
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(why().toStdString(), AccountRules::notUnderstoodText);
    child<QCheckBox>(*sheet, "understood")->setChecked(true);
    ASSERT_TRUE(action->isEnabled());
    EXPECT_EQ(why(), QString());
    // Return never deletes an account.
    QTest::keyClick(child<QLineEdit>(*sheet, "password"), Qt::Key_Return);
    testing::settle(*client, server);
    EXPECT_EQ(sent<client::DeleteAccount>(), 0U);
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return shows(*sheet, "That isn't your password."); }));
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
    // The keys are back in the password to retype, not on the box the member already ticked.
    EXPECT_EQ(sheet->focusWidget(), child<QLineEdit>(*sheet, "password"));
    EXPECT_EQ(child<QLineEdit>(*sheet, "password")->selectedText().toStdString(), "wrong");

    // deleteLater, not delete, because the sheet is still running its own code when it emits
    // accepted; the event loop removes it afterwards.
    QObject::connect(sheet, &QDialog::accepted, sheet, &QObject::deleteLater);
    type(child<QLineEdit>(*sheet, "password"), "lovelace");
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return alive.isNull(); }));
    // Deletion ends the session as well: the client is signed off, and the farewell is kept as its
    // last error.
    EXPECT_EQ(client->state(), ChatClient::State::signedOff);
    EXPECT_EQ(client->lastError(), "Your account has been deleted.");
    EXPECT_EQ(server.account(member), nullptr);
}

TEST_F(PasswordSheets, WithCodesOnBothSheetsWaitForACode) {
    signOn();
    // Set in the client's model only; the server isn't told, and the sheet reads the model.
    client->account().setTwoFactor(TwoFactorInfo{.on = true});
    ChangePasswordSheet change(client->account());
    change.show();
    type(child<QLineEdit>(change, "currentPassword"), "lovelace");
    type(child<QLineEdit>(change, "newPassword"), "engine1");
    EXPECT_TRUE(change.findChild<SignInCodeField*>()->isVisible());
    EXPECT_FALSE(child<QPushButton>(change, "changePassword")->isEnabled());
    type(change.findChild<SignInCodeField*>(), "1");
    // One character of code is enough to enable the button, and the confirmation is still empty:
    // neither the code's length nor the repeated password is checked at this point.
    EXPECT_TRUE(child<QPushButton>(change, "changePassword")->isEnabled());
    client->account().setTwoFactor(TwoFactorInfo{.on = false});
    // The open sheet follows the model, so turning codes off takes the field away at once.
    EXPECT_FALSE(change.findChild<SignInCodeField*>()->isVisible());
}

// Saves screenshots and compares none of them; the waits only make sure that each widget has
// reached the state to be pictured.
TEST_F(PasswordSheets, Pictures) {
    server.addAccount(testing::longName, "x");
    signOn();
    client->account().setScreenName(testing::longName);
    client->buddyList().block(testing::longName);
    ASSERT_TRUE(soon([&] { return client->buddyList().blocked().size() == 1; }));
    client->account().setScreenName(member);
    PrivacySettingsPane pane(SessionModels::privacySettings(*client));
    pane.show();
    ASSERT_TRUE(soon([&] { return pane.loaded(); }));
    testing::saveScreenshots(pane, "privacy_pane");
    // The long name and the code field are switched on together, so the sheet is pictured with
    // both in place.
    client->account().setScreenName(testing::longName);
    client->account().setTwoFactor(TwoFactorInfo{.on = true});
    ChangePasswordSheet change(client->account());
    change.show();
    type(child<QLineEdit>(change, "newPassword"), "abc");
    type(child<QLineEdit>(change, "confirmPassword"), "abd");
    type(child<QLineEdit>(change, "currentPassword"), "x");
    type(change.findChild<SignInCodeField*>(), "123456");
    // "abc" against "abd" is a mismatch, so the picture includes the error line and no password is
    // changed.
    QTest::mouseClick(child<QPushButton>(change, "changePassword"), Qt::LeftButton);
    testing::saveScreenshots(change, "change_password_sheet");
    DeleteAccountSheet remove(client->account());
    remove.show();
    testing::saveScreenshots(remove, "delete_account_sheet");
}

} // namespace
} // namespace velmorin
