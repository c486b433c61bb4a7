// The outside networks' windows on real stores signed on to the loopback OSCAR and TOC servers: the
// Accounts pane and its sheet, the IM and info windows, and the main window's hook for incoming IMs.
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/outside/accounts_settings_view.hpp"
#include "app/outside/add_network_buddy_sheet.hpp"
#include "app/outside/network_account_sheet.hpp"
#include "app/outside/network_block_view.hpp"
#include "app/outside/network_im_window.hpp"
#include "app/outside/network_info_window.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "app/tests/light_and_dark.hpp"
#include "app/tests/outside/outside_test_support.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_direction.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "clientkit/platform/timers.hpp"
#include "oscar/oscar.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;

// Builds the one string that both the IM window and the info window take as their target: the
// account's id joined with the buddy's normalized name. "Bob Smith" goes in as "bobsmith", the
// same form that keys conversations() and buddies(), so tests may pass the spelling a person would
// type.
std::string targetFor(const testing::OutsideMember& member, const std::string& buddy) {
    return MainWindowRules::outsideConversation(member.id(), OSCAR::normalize(buddy));
}

// A row of the pane carries the account's id as its object name, which is how it is found here.
// Null means that the row, or the button in it, isn't there yet; callers wait for a non-null
// result before they click, since the pane may fill its rows after the call that changed the
// accounts.
QPushButton* rowButton(const AccountsSettingsView& pane, const NetworkAccount& account, const QString& name) {
    QWidget* row = pane.findChild<QWidget*>(QString::fromStdString(account.id));
    return row != nullptr ? row->findChild<QPushButton*>(name) : nullptr;
}

// A missing row or label gives an empty string instead of a crash, so a comparison inside
// eventually() just fails and is tried again.
QString rowStatus(const AccountsSettingsView& pane, const NetworkAccount& account) {
    QWidget* row = pane.findChild<QWidget*>(QString::fromStdString(account.id));
    QLabel* status = row != nullptr ? row->findChild<QLabel*>(QStringLiteral("accountStatus")) : nullptr;
    return status != nullptr ? status->text() : QString();
}

// Adds nothing to the fixture but the suite's name. Each test starts with a running OSCAR server
// that knows Ann Example and Bob Smith, each on the other's buddy list; the TOC tests start a
// second server of their own.
class OutsideWindows : public testing::OutsideWindowFixture {};

// What a window's header strip says, its lines joined by "|".
QString headerTexts(const QWidget& window) {
    QStringList texts;
    for (QLabel* label : window.findChild<HeaderStrip*>()->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts.join(u'|');
}

// Drives one account through the pane's own controls and checks both ends: what the row says and
// what the server or the store holds. The member is made but not signed on, because the row's
// button has to do that.
TEST_F(OutsideWindows, ThePaneSignsOnAndOffAndHidesItsAccountsWhenTurnedOff) {
    auto ann = member("Ann Example", "ann-pass");
    AccountsSettingsView pane(*ann->networks);
    pane.show();
    ASSERT_TRUE(eventually([&] { return rowButton(pane, ann->account, "signOnOff") != nullptr; }));
    EXPECT_EQ(rowStatus(pane, ann->account), "Signs on with Velmorin");
    // This pointer is kept through sign-on and sign-off, so the test also relies on the pane
    // updating the row in place. A pane that rebuilt its rows on each change of state would leave
    // it dangling.
    QPushButton* button = rowButton(pane, ann->account, "signOnOff");
    EXPECT_EQ(button->text(), "Sign On");
    button->click();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }))
        << ann->connection().state().text.sent();
    EXPECT_TRUE(eventually([&] { return rowStatus(pane, ann->account) == "Signed on"; }));
    EXPECT_EQ(button->text(), "Sign Off");
    button->click();
    // Signing off is complete for this test when the server has seen it, which takes a round trip
    // over the socket, hence the wait. The button's text is then read once, without one.
    EXPECT_TRUE(eventually([&] { return !oscar.isOnline("Ann Example"); }));
    EXPECT_EQ(button->text(), "Sign On");

    auto* enabled = child<QCheckBox>(pane, "aimEnabled");
    auto* accounts = child<QGroupBox>(pane, "AIM Accounts");
    EXPECT_TRUE(accounts->isVisible());
    // The checks after each click don't wait, so the setting and the group box's visibility have
    // to change within the click itself. The second click shows that hiding is reversible and that
    // the account didn't need to be entered again.
    enabled->click();
    EXPECT_FALSE(ann->networks->aimEnabled());
    EXPECT_FALSE(accounts->isVisible());
    EXPECT_EQ(ann->networks->accounts().size(), 1u) << "turned off, the accounts stay stored";
    enabled->click();
    EXPECT_TRUE(accounts->isVisible());
}

// Guards against a row that keeps a height measured in another font. The names differ in width on
// purpose: a short lower-case one, one with a space where it could break, and one of nothing but
// wide letters.
TEST_F(OutsideWindows, AShortNameKeepsOneLineInTheFontOfTheSettingsWindow) {
    // The window's look sets its font once the pane is in it, after the rows measured their names.
    Networks networks(*defaults, NetworkServices{});
    networks.setAimEnabled(true);
    const std::vector<std::string> names{"demoaim", "Ann Example", "MMMMMMMM"};
    for (const std::string& name : names) {
        NetworkAccount account = NetworkAccount::make(name);
        account.host = "127.0.0.1";
        networks.save(account, "pw");
    }
    auto client = makeClient();
    // The registry is handed the store with the three accounts, so the settings window it opens
    // lists them in its Accounts pane.
    WindowRegistry windows(*client, *defaults, networks);
    QWidget* window = windows.open("settings");
    window->findChild<SettingsWindow*>()->showPane(QStringLiteral("Accounts"));
    ASSERT_TRUE(eventually([&] {
        return window->findChildren<WrappingLabel*>(QStringLiteral("accountName")).size() ==
               static_cast<qsizetype>(names.size());
    }));
    // Runs the event loop for 20 ms after the labels exist, so that pending font and layout events
    // are handled before any height is read.
    QTest::qWait(20);
    for (const WrappingLabel* label : window->findChildren<WrappingLabel*>(QStringLiteral("accountName"))) {
        // Names the label in a failure, since the checks below run once for each account.
        SCOPED_TRACE(label->text().toStdString());
        // One line: as tall at its width as with all the room it could want.
        EXPECT_EQ(label->heightForWidth(label->width()), label->heightForWidth(10'000));
        // The check before this one asks what height the label would want; this one asks what the
        // layout gave it. A label still as tall as two lines from an earlier measurement would
        // pass the first and fail here.
        EXPECT_EQ(label->height(), label->heightForWidth(10'000));
    }
}

// Takes one account through its whole life by way of the sheet: typed in field by field, edited,
// signed on and removed. It starts from an empty Networks rather than a member(), which would have
// saved an account already.
TEST_F(OutsideWindows, TheSheetAddsEditsAndRemovesAnAccount) {
    Networks networks(*defaults, NetworkServices{});
    AccountsSettingsView pane(networks);
    pane.show();
    child<QPushButton>(pane, "addAccount")->click();
    NetworkAccountSheet* sheet = pane.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Add an AIM Account");
    auto* save = child<QPushButton>(*sheet, "save");
    EXPECT_EQ(save->text(), "Add");
    EXPECT_FALSE(save->isEnabled());
    // Grey, Add says beside it what it still needs, one thing at a time.
    auto* notYet = child<QLabel>(*sheet, "notYet");
    // Gives the reason only while its label is visible, and an empty string once it is hidden, so
    // one comparison covers both text and visibility. sentText() reads the words as they were set,
    // without any marks added for display.
    const auto why = [&] { return notYet->isVisible() ? PlainByDefault::sentText(*notYet).text : QString(); };
    EXPECT_EQ(why(), "Type the account's screen name.");
    // This build names no DEDE login host, so the sheet offers only another server.
    auto* server = child<QComboBox>(*sheet, "server");
    EXPECT_EQ(server->count(), 1);
    QTest::keyClicks(child<QLineEdit>(*sheet, "screenName"), "  Ann Example ");
    EXPECT_EQ(why(), "Type the account's password.");
    QTest::keyClicks(child<QLineEdit>(*sheet, "password"), "ann-pass");
    EXPECT_FALSE(save->isEnabled()) << "no host yet";
    EXPECT_EQ(why(), "Type the server's address.");
    QTest::keyClicks(child<QLineEdit>(*sheet, "host"), " 127.0.0.1 ");
    auto* port = child<QLineEdit>(*sheet, "port");
    EXPECT_EQ(port->text(), "5190");
    auto* protocol = child<QComboBox>(*sheet, "protocol");
    // Index 1 is TOC and index 0 is OSCAR. Changing the protocol replaces a default port with the
    // other protocol's default, here 5190 with 9898, and TOC brings its note into view.
    protocol->setCurrentIndex(1);
    EXPECT_EQ(port->text(), "9898");
    EXPECT_TRUE(child<QLabel>(*sheet, "tocNote")->isVisible());
    protocol->setCurrentIndex(0);
    // One more than 65535, the largest value a uint16_t port can hold. Were the number cut down to
    // 16 bits instead of checked, 65536 would become 0 and the sheet would give no reason.
    port->setText(QStringLiteral("65536"));
    EXPECT_EQ(why(), "Type the server's port, a number up to 65535.");
    // The loopback server picks its port at run time, so it is typed in last; with it the form is
    // complete, Add turns on and the reason goes away.
    port->setText(QString::number(oscar.port()));
    ASSERT_TRUE(save->isEnabled());
    EXPECT_EQ(why(), QString());
    save->click();
    ASSERT_EQ(networks.accounts().size(), 1u);
    // A copy, not a reference into the store: its keychainAccount() is still needed at the end of
    // the test, when the account itself has been removed.
    NetworkAccount stored = networks.accounts()[0];
    EXPECT_EQ(stored.screenName, "Ann Example");
    EXPECT_EQ(stored.host, "127.0.0.1");
    EXPECT_EQ(stored.port, oscar.port());
    // The password is looked up in the keychain under the key the account itself gives, which
    // shows that saving the sheet wrote it there.
    EXPECT_EQ(Keychain::password(stored.keychainAccount()), "ann-pass");
    ASSERT_TRUE(eventually([&] { return rowButton(pane, stored, "edit") != nullptr; }));

    // Editing with an empty password keeps the stored one; the account keeps its place and signs on.
    rowButton(pane, stored, "edit")->click();
    // The pointer from before belongs to the Add sheet, which is done with. The pane is asked
    // again for the sheet of this account, and the title tells the two uses of the class apart.
    sheet = pane.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "AIM Account");
    EXPECT_EQ(child<QLineEdit>(*sheet, "host")->text(), "127.0.0.1");
    child<QCheckBox>(*sheet, "autoSignOn")->setChecked(false);
    child<QPlainTextEdit>(*sheet, "profile")->setPlainText("Hello from Ann");
    child<QPushButton>(*sheet, "save")->click();
    // Read afresh from the store, because the earlier copy still holds the values from before the
    // edit.
    stored = networks.accounts()[0];
    EXPECT_FALSE(stored.autoSignOn);
    EXPECT_EQ(stored.profile, "Hello from Ann");
    EXPECT_EQ(Keychain::password(stored.keychainAccount()), "ann-pass");
    // The sheet has just turned autoSignOn off, so the test asks for the sign-on itself. It uses
    // the password in the keychain, and getting online proves that the empty password field didn't
    // overwrite it.
    networks.signOn(QUuid::fromString(QString::fromStdString(stored.id)));
    EXPECT_TRUE(eventually([&] { return oscar.isOnline("Ann Example"); })) << "the stored password signs on";

    // The row is looked up again instead of being kept from the first edit, since saving the
    // account may have changed the pane's rows.
    ASSERT_TRUE(eventually([&] { return rowButton(pane, stored, "edit") != nullptr; }));
    rowButton(pane, stored, "edit")->click();
    child<QPushButton>(*pane.sheet(), "removeAccount")->click();
    // The account and its keychain entry have to be gone as soon as the click returns. The server
    // learns of it over the socket, so its side alone is waited for.
    EXPECT_TRUE(networks.accounts().empty());
    EXPECT_EQ(Keychain::password(stored.keychainAccount()), std::nullopt);
    EXPECT_TRUE(eventually([&] { return !oscar.isOnline("Ann Example"); }));
}

// Ann's side is a window and Bob's is a bare connection from a second store, so each thing the
// window does can be checked by what reaches Bob through the server, and the other way round.
TEST_F(OutsideWindows, TheIMWindowSendsReceivesAndPassesTyping) {
    auto ann = member("Ann Example", "ann-pass");
    auto bob = member("Bob Smith", "bob-pass");
    ASSERT_TRUE(ann->signOn());
    ASSERT_TRUE(bob->signOn());
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *ann->networks);
    // Made with new because WA_DeleteOnClose has Qt delete it after close(). From then on neither
    // the window nor the child pointers taken from it below may be used, which is why the last
    // check looks at Bob's side alone.
    auto* window = new NetworkIMWindow(*ann->networks, client->conversations(), *defaults, windows,
                                       targetFor(*ann, "Bob Smith"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Showing the window is enough to start a conversation, before anything is sent. Its key is
    // the normalized name, while the title keeps the spelling of Ann's buddy list.
    EXPECT_TRUE(ann->connection().conversations().contains("bobsmith")) << "started on showing";
    EXPECT_EQ(window->windowTitle(), "Bob Smith — Instant Message (127.0.0.1)");

    auto* send = child<QPushButton>(*window, "send");
    EXPECT_FALSE(send->isEnabled());
    // Typing alone must send the typing notice, so Bob's side is checked before Return empties the
    // field. The blanks around the text are dropped on sending: "  hello bob " arrives as "hello
    // bob".
    QTest::keyClicks(&window->draft(), "  hello bob ");
    EXPECT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.typing().contains("annexample"); }));
    QTest::keyClick(&window->draft(), Qt::Key_Return);
    EXPECT_TRUE(window->draft().text().isEmpty());
    ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.conversations().contains("annexample"); }));
    EXPECT_EQ(bob->connection().conversations().at("annexample")[0].text, "hello bob");
    // The window's log shows the line Ann sent herself, so it holds one row now and two after
    // Bob's answer.
    EXPECT_TRUE(eventually([&] { return window->log()->model().rowCount() == 1; }));

    bob->connection().setTyping("annexample", true);
    auto* typing = child<QLabel>(*window, "typingLabel");
    EXPECT_TRUE(eventually([&] { return typing->isVisible(); }));
    EXPECT_EQ(typing->text(), "Bob Smith is typing…");
    // Bob sends without first taking back his typing notice. The arrival of the IM has to hide the
    // label by itself, or it would go on saying that he types beside the text he has already sent.
    bob->connection().sendIM("annexample", "<b>hi</b> ann");
    EXPECT_TRUE(eventually([&] { return window->log()->model().rowCount() == 2; }));
    EXPECT_FALSE(typing->isVisible());

    // Closing with text in the field ends the typing notice.
    QTest::keyClicks(&window->draft(), "half a thought");
    // The notice must be seen to be there before the window closes; otherwise its absence
    // afterwards would prove nothing.
    ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.typing().contains("annexample"); }));
    window->close();
    EXPECT_TRUE(bob->waitFor([](NetworkConnection& c) { return !c.typing().contains("annexample"); }));
}

// Keeps an IM window and an info window open on the same buddy while the account signs off, signs
// on again and is removed. Neither window is reopened, so each change of text has to come from its
// following the store.
TEST_F(OutsideWindows, TheIMWindowFollowsSignOffAndAGoneAccount) {
    auto ann = member("Ann Example", "ann-pass");
    ASSERT_TRUE(ann->signOn());
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *ann->networks);
    NetworkIMWindow window(*ann->networks, client->conversations(), *defaults, windows,
                           targetFor(*ann, "Bob Smith"));
    window.show();
    NetworkInfoWindow info(*ann->networks, windows, targetFor(*ann, "Bob Smith"));
    info.show();
    auto* draft = &window.draft();
    auto* send = child<QPushButton>(window, "send");
    auto* why = child<QLabel>(window, "composeRefusal");
    QTest::keyClicks(draft, "/buzz");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_TRUE(why->isHidden());
    // Goes through the store and not through the window, as a sign-off from any other place in the
    // app would. The window has to notice the change by itself.
    ann->networks->signOff(ann->id());
    // Signed off, the draft stays the member's to edit; Send is grey and the line under it says why.
    EXPECT_TRUE(eventually([&] { return !send->isEnabled(); }));
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(PlainByDefault::sentText(*why).text, "You're not signed on to 127.0.0.1.");
    EXPECT_TRUE(draft->isEnabled());
    QTest::keyClicks(draft, " me");
    // Return is a second way to send beside the button, so it has to be refused as well. The text
    // shows that it was: "/buzz" with " me" typed after it is still "/buzz me", neither sent nor
    // cleared.
    QTest::keyClick(draft, Qt::Key_Return);
    EXPECT_EQ(draft->text(), "/buzz me");
    EXPECT_FALSE(send->isEnabled());
    // The account is said once, and the buddy keeps the spelling the list gave, though the list is gone.
    EXPECT_EQ(headerTexts(window), "Bob Smith|You're signed off · AIM on 127.0.0.1");
    EXPECT_EQ(window.windowTitle(), "Bob Smith — Instant Message (127.0.0.1)");
    // The info window's header names just the account; that the account is signed off is said in
    // the IM window's header alone.
    EXPECT_EQ(headerTexts(info), "Bob Smith|AIM on 127.0.0.1");
    EXPECT_EQ(info.windowTitle(), "Bob Smith: Info (127.0.0.1)");

    // Removed while the info it asked for again is still on its way, the account answers nothing more:
    // the spinner gives way to the words that say so.
    oscar.keepSilent({.info = true});
    // The server was told to keep silent before this, because the info window asks again by itself
    // once the account is back. With no answer coming, the spinner is certain to be still showing
    // when the account is removed.
    ASSERT_TRUE(ann->signOn());
    // The stack's pages, as the tests here use them: 0 is the spinner, 1 is "No Profile" with its
    // reason, 2 is the profile.
    auto* pages = child<QStackedWidget>(info, "infoPages");
    ASSERT_TRUE(eventually([&] { return pages->currentIndex() == 0; }));
    ann->networks->remove(ann->id());
    const QString goneWords = QStringLiteral("That AIM account isn't in Settings → Accounts anymore.");
    // Checked without a wait, so removing the account has to reach both windows before remove()
    // returns. After it the two headers, the info page and the line under the draft all give the
    // same sentence.
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(PlainByDefault::sentText(*child<QLabel>(info, "unavailableText")).text, goneWords);
    EXPECT_EQ(headerTexts(info), goneWords);
    EXPECT_EQ(headerTexts(window), goneWords);
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(PlainByDefault::sentText(*why).text, goneWords);

    // A window can also be asked for with a target that leads to no account from the start, here
    // one with a stray slash in front. It has to come up with the gone text instead of reaching
    // for a connection that isn't there.
    NetworkIMWindow gone(*ann->networks, client->conversations(), *defaults, windows,
                         "/" + targetFor(*ann, "Bob Smith"));
    EXPECT_EQ(child<QLabel>(gone, "goneText")->text(),
              "That AIM account isn't in Settings → Accounts anymore.");
    // The same for the info window, with a first part that can't be read as a UUID at all.
    NetworkInfoWindow goneInfo(*ann->networks, windows, "not-a-uuid/bobsmith");
    EXPECT_NE(goneInfo.findChild<QLabel*>("goneText"), nullptr);
}

// Follows one info window through an answer, a refresh, a refusal while signed off and the return
// of the account, with the profile set on Bob's own account and fetched through the server.
TEST_F(OutsideWindows, TheInfoWindowShowsTheOtherAccountsProfile) {
    auto ann = member("Ann Example", "ann-pass");
    auto bob = member("Bob Smith", "bob-pass");
    // A profile saved with the account goes to the server as part of the sign-on.
    bob->account.profile = "<img src=\"file:///etc/passwd\"> Bob's profile";
    // With std::nullopt as the password the stored one stays, so Bob can still sign on below. The
    // save has to come before that sign-on, since that is when the profile is sent.
    bob->networks->save(bob->account, std::nullopt);
    ASSERT_TRUE(ann->signOn());
    ASSERT_TRUE(bob->signOn());
    // Bob being online on his own connection doesn't mean that Ann's has heard of it yet. Waiting
    // for her buddy list keeps the request below from racing with that news.
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) {
        return c.buddies().contains("bobsmith") && c.buddies().at("bobsmith").online;
    }));
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *ann->networks);
    NetworkInfoWindow window(*ann->networks, windows, targetFor(*ann, "Bob Smith"));
    window.show();
    auto* pages = child<QStackedWidget>(window, "infoPages");
    // The label named "profile" doesn't exist until an answer has come, so finding it is the sign
    // to wait for. If it doesn't come, the message prints the reason the window gave.
    ASSERT_TRUE(eventually([&] { return window.findChild<QLabel*>("profile") != nullptr; }))
        << child<QLabel>(window, "unavailableText")->text().toStdString();
    auto* profile = child<QLabel>(window, "profile");
    // The text was written by another member, so it is shown as plain text: the image tag stays
    // readable characters and Qt doesn't try to load the file it names.
    EXPECT_EQ(profile->textFormat(), Qt::PlainText);
    EXPECT_EQ(profile->text(), "<img src=\"file:///etc/passwd\"> Bob's profile");
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(window.windowTitle(), "Bob Smith: Info (127.0.0.1)");

    // Refresh turns the panel into the spinner until the answer comes again.
    child<QPushButton>(window, "refresh")->click();
    // Read straight after the click, before the event loop has had a turn to take in the answer,
    // so the spinner can't be missed however fast the server is.
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(eventually([&] { return pages->currentIndex() == 2; }));

    // Signed off, the connection cannot ask: "No Profile" with its reason.
    ann->networks->signOff(ann->id());
    // A request on a connection that is off is refused at once, without going to the server, so
    // the page and its reason are checked with no wait.
    child<QPushButton>(window, "refresh")->click();
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(PlainByDefault::sentText(*child<QLabel>(window, "unavailableText")).text,
              QStringLiteral("You're not signed on to 127.0.0.1."));

    // Back on, the window asks again by itself rather than keep saying the account is off.
    ASSERT_TRUE(ann->signOn());
    // Nothing clicks Refresh here. The page can get back to 2 only if the window asks again when
    // its connection comes online.
    EXPECT_TRUE(eventually([&] { return pages->currentIndex() == 2; }))
        << PlainByDefault::sentText(*child<QLabel>(window, "unavailableText")).text.toStdString();
    EXPECT_EQ(child<QLabel>(window, "profile")->text(), "<img src=\"file:///etc/passwd\"> Bob's profile");
}

// The test creates no IM window: the main window has to react to the incoming IM and have the
// registry open one. It therefore has to exist before Bob sends.
TEST_F(OutsideWindows, AnIncomingIMOpensItsWindowThroughTheMainWindow) {
    auto ann = member("Ann Example", "ann-pass");
    auto bob = member("Bob Smith", "bob-pass");
    ASSERT_TRUE(ann->signOn());
    ASSERT_TRUE(bob->signOn());
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *ann->networks);
    MainWindow main(SessionModels::mainWindow(*client), *defaults, windows);
    main.show();
    bob->connection().sendIM("annexample", "knock knock");
    const std::string target = targetFor(*ann, "Bob Smith");
    // find() gives null until a window of that kind and target is open, so it can be polled
    // without opening one itself.
    ASSERT_TRUE(eventually([&] { return windows.find("aim", target) != nullptr; }));
    // What the registry holds is the outer window; the NetworkIMWindow is looked up as a child
    // inside it.
    auto* window = windows.find("aim", target)->findChild<NetworkIMWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->target(), target);
    // The info button opens the info window for the same target, and a second opening raises it.
    child<QToolButton>(*window, "getInfo")->click();
    QWidget* info = windows.find("aiminfo", target);
    ASSERT_NE(info, nullptr);
    // One window for each kind and target: asking for the same pair again must give back the same
    // widget, not a second one.
    EXPECT_EQ(windows.open("aiminfo", target), info);
    // These windows were opened through the registry and not by the test, so they are closed here,
    // while the registry, the client and Ann's store are still alive.
    for (QWidget* open : windows.windows()) {
        open->close();
    }
}

// Covers the sheet twice: once through to a buddy that the server has accepted, and once with the
// account going off while the sheet is open.
TEST_F(OutsideWindows, AddBuddyLandsInTheServersBuddyList) {
    auto ann = member("Ann Example", "ann-pass");
    ASSERT_TRUE(ann->signOn());
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return !c.groups().empty(); }));
    // A plain visible widget to be the sheets' parent, standing in for the buddy list window. It
    // lives to the end of the test, longer than either sheet is needed.
    QWidget host;
    host.show();
    auto* sheet = new AddNetworkBuddySheet(ann->connection(), std::string("Family"), &host);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    auto* group = child<QComboBox>(*sheet, "group");
    // The server's list has one group, "Buddies". "Family" isn't on it, but as the group the sheet
    // was asked to start with it is offered too and preselected, which makes two.
    ASSERT_EQ(group->count(), 2);
    EXPECT_EQ(group->itemText(0), "Buddies");
    EXPECT_EQ(group->currentText(), "Family");
    auto* add = child<QPushButton>(*sheet, "add");
    auto* notYet = child<QLabel>(*sheet, "notYet");
    // Blanks alone don't count as a name, so Add stays grey and the sheet still asks for one.
    QTest::keyClicks(child<QLineEdit>(*sheet, "screenName"), " \t");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(notYet->isVisible());
    EXPECT_EQ(PlainByDefault::sentText(*notYet).text, "Type the buddy's screen name.");
    // Takes the blanks out again, so that the name typed next starts in an empty field.
    child<QLineEdit>(*sheet, "screenName")->clear();
    QTest::keyClicks(child<QLineEdit>(*sheet, "screenName"), "Cy Press");
    // Qt emits activated() when the user picks an entry, not when code sets the index. The test
    // emits it by hand and then sets the index, so the sheet sees what a real choice of "Buddies"
    // would give it.
    group->activated(0);
    group->setCurrentIndex(0);
    EXPECT_EQ(sheet->group(), "Buddies");
    add->click();
    // Waits for the list on Ann's connection to hold the new name: the group "Buddies" had Bob
    // Smith, and with Cy Press it has two.
    ASSERT_TRUE(ann->waitFor(
        [](NetworkConnection& c) { return !c.groups().empty() && c.groups()[0].buddies.size() == 2; }));
    EXPECT_EQ(ann->connection().problem(), std::nullopt);

    // The account goes off while a sheet is up: Add says why and the sheet stays, the name in it.
    auto* late = new AddNetworkBuddySheet(ann->connection(), std::nullopt, &host);
    late->setAttribute(Qt::WA_DeleteOnClose);
    late->open();
    QTest::keyClicks(child<QLineEdit>(*late, "screenName"), "Di Late");
    ann->networks->signOff(ann->id());
    // The connection has to be off before Return is pressed, or the request might still go out and
    // the sheet would close with success.
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return !c.isOnline(); }));
    // Return in the name field stands for a click on Add.
    QTest::keyClick(child<QLineEdit>(*late, "screenName"), Qt::Key_Return);
    EXPECT_TRUE(late->isVisible());
    auto* failure = child<QLabel>(*late, "addFailure");
    EXPECT_TRUE(failure->isVisible());
    // The sheet shows the connection's own reason, in the same words the IM and info windows use
    // for an account that is off.
    EXPECT_EQ(PlainByDefault::sentText(*failure).text, QStringLiteral("You're not signed on to 127.0.0.1."));
    EXPECT_EQ(child<QLineEdit>(*late, "screenName")->text(), QStringLiteral("Di Late"));
    late->close();
}

// An offline buddy's header on OSCAR promises delivery, but not for a buddy the server refused to keep an
// IM for: a name with no account on the server can't be kept for.
TEST_F(OutsideWindows, AnOfflineBuddysHeaderPromisesDeliveryOnlyWhileTheServerKeepsIMs) {
    // Dee has two buddies, neither of them online. Kept Buddy has an account on the server and
    // Ghost Buddy has none, which is the whole difference between the two windows below.
    oscar.addAccount("Dee Offline", "dee-pass", {{"Pals", {"Kept Buddy", "Ghost Buddy"}}});
    oscar.addAccount("Kept Buddy", "kept-pass", {{"Pals", {"Dee Offline"}}});
    auto dee = member("Dee Offline", "dee-pass");
    ASSERT_TRUE(dee->signOn());
    // Waits for the buddy list itself and not just for the sign-on, because the windows' headers
    // are worked out from it.
    ASSERT_TRUE(dee->waitFor([](NetworkConnection& c) { return c.buddies().contains("ghostbuddy"); }));
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *dee->networks);
    const auto subtitleOf = [](const NetworkIMWindow& window) {
        QStringList texts;
        for (QLabel* label : window.findChild<HeaderStrip*>()->findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts.join(u'|');
    };
    // Neither wording contains the other, since after "Offline · " one goes on with "AIM" and the
    // other with "messages". A contains() check therefore tells them apart.
    const QString offline = QStringLiteral("Offline · AIM on 127.0.0.1");
    const QString promised =
        QStringLiteral("Offline · messages will be delivered when they sign on · AIM on 127.0.0.1");
    NetworkIMWindow kept(*dee->networks, client->conversations(), *defaults, windows,
                         targetFor(*dee, "Kept Buddy"));
    kept.show();
    EXPECT_TRUE(eventually([&] { return subtitleOf(kept).contains(promised); }))
        << subtitleOf(kept).toStdString();
    QTest::keyClicks(&kept.draft(), "for later");
    QTest::keyClick(&kept.draft(), Qt::Key_Return);
    // The server's own count shows that the IM was kept for later, so the promise in the header is
    // true and has to stay.
    EXPECT_TRUE(eventually([&] { return oscar.storedFor("Kept Buddy") == 1U; }));
    EXPECT_TRUE(subtitleOf(kept).contains(promised)) << subtitleOf(kept).toStdString();

    NetworkIMWindow ghost(*dee->networks, client->conversations(), *defaults, windows,
                          targetFor(*dee, "Ghost Buddy"));
    ghost.show();
    // Ghost Buddy's window starts with the same promise, since nothing has told the client yet
    // that the server won't keep an IM for that name. It learns so from the refusal of the first
    // one sent.
    EXPECT_TRUE(subtitleOf(ghost).contains(promised)) << subtitleOf(ghost).toStdString();
    QTest::keyClicks(&ghost.draft(), "hello?");
    QTest::keyClick(&ghost.draft(), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return subtitleOf(ghost).contains(offline); }))
        << subtitleOf(ghost).toStdString();
    EXPECT_TRUE(subtitleOf(kept).contains(promised)) << "a refusal for one buddy is that buddy's";
    // The refusal has to be visible in two places: in the header, for what might be sent next, and
    // on the line "hello?" itself, the last one of this conversation.
    const auto& lines = dee->connection().conversations().at("ghostbuddy");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().delivery.state(), ChatLine::Delivery::State::failed)
        << "and the line says it wasn't delivered";
}

// The counterpart of the OSCAR test above: on TOC an offline buddy's header makes no promise of
// later delivery. The test then brings the buddy online and reads his profile over the same
// protocol.
TEST_F(OutsideWindows, ATOCBuddyWhoIsOfflineReadsOfflineAlone) {
    aimtest::LoopbackTOCServer toc;
    ASSERT_TRUE(toc.start());
    toc.addAccount("Tia Toc", "tia-pass", {{"Pals", {"Ron Toc"}}});
    toc.addAccount("Ron Toc", "ron-pass", {{"Pals", {"Tia Toc"}}}, "Ron's TOC profile");
    // Built directly and not with member(), which fills in the port of the fixture's OSCAR server.
    testing::OutsideMember tia("Tia Toc", AIMProtocol::toc, toc.port(), "tia-pass");
    ASSERT_TRUE(tia.signOn()) << tia.connection().state().text.sent();
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *tia.networks);
    NetworkIMWindow im(*tia.networks, client->conversations(), *defaults, windows, targetFor(tia, "Ron Toc"));
    im.show();
    // Compares a label's whole text. A header that said "Offline" and went on with a promise about
    // delivery would fail here, where a search for part of the text could let it through.
    const auto subtitleShows = [&](const QString& text) {
        for (QLabel* label : im.findChild<HeaderStrip*>()->findChildren<QLabel*>()) {
            if (label->text() == text) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(eventually([&] { return subtitleShows("Offline · AIM on 127.0.0.1"); }));
    // Ron's side is made only now, so the header was first seen with him offline. His sign-on then
    // has to change the open window.
    testing::OutsideMember ron("Ron Toc", AIMProtocol::toc, toc.port(), "ron-pass");
    ASSERT_TRUE(ron.signOn());
    EXPECT_TRUE(eventually([&] { return subtitleShows("Online · AIM on 127.0.0.1"); }));
    NetworkInfoWindow info(*tia.networks, windows, targetFor(tia, "Ron Toc"));
    info.show();
    ASSERT_TRUE(eventually([&] { return info.findChild<QLabel*>("profile") != nullptr; }));
    // Asks only that the profile's words are in the label, and leaves open what else the label's
    // text may hold around them.
    EXPECT_TRUE(child<QLabel>(info, "profile")->text().contains("Ron's TOC profile"))
        << child<QLabel>(info, "profile")->text().toStdString();
}

// TOC says nothing of an IM that went through, only of one it refuses, after its line already shows it
// sent: the refusal reaches that line, in a window open when it came and in one opened after it; the
// refusal of a profile asked of the same name is the profile's, and none is a problem of the list.
TEST_F(OutsideWindows, ATOCRefusalMarksItsLineNotDeliveredWhetherItsWindowIsOpenOrNot) {
    // Ron has an account on this server but doesn't sign on in this test, so whatever is asked of
    // his name, an IM or a profile, is refused.
    aimtest::LoopbackTOCServer toc;
    ASSERT_TRUE(toc.start());
    toc.addAccount("Tia Toc", "tia-pass", {{"Pals", {"Ron Toc"}}});
    toc.addAccount("Ron Toc", "ron-pass", {{"Pals", {"Tia Toc"}}});
    testing::OutsideMember tia("Tia Toc", AIMProtocol::toc, toc.port(), "tia-pass");
    ASSERT_TRUE(tia.signOn()) << tia.connection().state().text.sent();
    ASSERT_TRUE(tia.waitFor([](NetworkConnection& c) { return c.buddies().contains("rontoc"); }));
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *tia.networks);
    const std::string target = targetFor(tia, "Ron Toc");
    // Reads the text of the document the log draws for a row. The refusal is part of that
    // document, after the message, so the checks use endsWith().
    const auto rowText = [](const NetworkIMWindow& im, int row) {
        return im.log()->rowFor(row).document->toPlainText();
    };
    const QString refused = QStringLiteral("Not delivered: Ron Toc isn't signed on.");
    const auto send = [](NetworkIMWindow& im, const char* text) {
        QTest::keyClicks(&im.draft(), text);
        QTest::keyClick(&im.draft(), Qt::Key_Return);
    };

    // Held by a unique_ptr so that the test can destroy the window at a chosen moment, between
    // sending a line and the arrival of its refusal.
    auto open =
        std::make_unique<NetworkIMWindow>(*tia.networks, client->conversations(), *defaults, windows, target);
    open->show();
    send(*open, "are you there?");
    EXPECT_TRUE(eventually([&] { return rowText(*open, 0).endsWith(refused); }))
        << rowText(*open, 0).toStdString();

    // Sent and closed at once: the refusal comes while no window shows the line.
    send(*open, "call me");
    // From here no window shows the line, so the refusal can be recorded in the conversation
    // alone. The wait below looks there, at the delivery state of the last line.
    open.reset();
    ASSERT_TRUE(tia.waitFor([](NetworkConnection& c) {
        return c.conversations().at("rontoc").back().delivery.state() == ChatLine::Delivery::State::failed;
    }));
    NetworkIMWindow later(*tia.networks, client->conversations(), *defaults, windows, target);
    later.show();
    // Both lines come from the conversation that the connection keeps, not from the closed window.
    // Row 1 is "call me", with the refusal that came while nothing was open.
    ASSERT_EQ(later.log()->model().rowCount(), 2);
    EXPECT_TRUE(rowText(later, 1).endsWith(refused)) << rowText(later, 1).toStdString();

    // A profile asked of the same name after them takes its own refusal.
    NetworkInfoWindow info(*tia.networks, windows, target);
    info.show();
    ASSERT_TRUE(eventually([&] { return child<QStackedWidget>(info, "infoPages")->currentIndex() == 1; }));
    EXPECT_EQ(PlainByDefault::sentText(*child<QLabel>(info, "unavailableText")).text,
              QStringLiteral("Ron Toc isn't signed on."));
    // Three refusals have come by now and each went to what had caused it, so none may be left as
    // a problem line in the buddy list.
    EXPECT_EQ(tia.connection().problem(), std::nullopt);
}

// A server that takes Get Info and never answers: the spinner turns for a minute, then the window says
// the network gave no answer, and Refresh asks again.
TEST_F(OutsideWindows, AnInfoTheServerNeverAnswersEndsInTheWindowWithWhy) {
    // Uses a clock moved by hand, so a minute's wait takes no time and both sides of the limit can
    // be checked exactly.
    aimtest::LoopbackTOCServer toc;
    ASSERT_TRUE(toc.start());
    toc.addAccount("Tia Toc", "tia-pass", {{"Pals", {"Ron Toc"}}});
    toc.addAccount("Ron Toc", "ron-pass", {{"Pals", {"Tia Toc"}}}, "Ron's TOC profile");
    toc.answerInfoWith([](const std::string&) { return std::nullopt; });
    // Declared before Tia's store, which holds a pointer to it, so that it is destroyed after the
    // store.
    ManualTimers timers;
    // Ron is signed on, so the server has no ground to refuse the request as it would for someone
    // offline. Silence is the only outcome left. He keeps the ordinary timers, as only Tia's clock
    // matters.
    testing::OutsideMember ron("Ron Toc", AIMProtocol::toc, toc.port(), "ron-pass");
    ASSERT_TRUE(ron.signOn());
    testing::OutsideMember tia("Tia Toc", AIMProtocol::toc, toc.port(), "tia-pass", {.timers = &timers});
    ASSERT_TRUE(tia.signOn()) << tia.connection().state().text.sent();
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *tia.networks);
    NetworkInfoWindow info(*tia.networks, windows, targetFor(tia, "Ron Toc"));
    info.show();
    auto* pages = child<QStackedWidget>(info, "infoPages");
    // Waits until the server has recorded the command. Moving the clock any earlier might find no
    // request under way to time out.
    ASSERT_TRUE(eventually(
        [&] { return std::count(toc.commands().begin(), toc.commands().end(), "toc_get_info") == 1; }));
    EXPECT_EQ(pages->currentIndex(), 0) << "the spinner, while the request waits";
    // No wait is needed after this: advance() runs the timers that are due, and the page has
    // changed when it returns.
    timers.advance(NetworkConnection::answerTimeout);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(child<QLabel>(info, "noProfile")->text(), QStringLiteral("No Profile"));
    EXPECT_EQ(PlainByDefault::sentText(*child<QLabel>(info, "unavailableText")).text,
              QStringLiteral("No answer from 127.0.0.1 in 60 seconds."));

    // "No Profile" keeps Refresh, as the member clicks it: it asks again, and ends again unanswered.
    auto* refresh = child<QPushButton>(info, "refresh");
    ASSERT_TRUE(refresh->isVisible());
    // A real mouse click at the button's place, not click(), so it has to be visible and reachable
    // on this page as well.
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 0);
    ASSERT_TRUE(eventually(
        [&] { return std::count(toc.commands().begin(), toc.commands().end(), "toc_get_info") == 2; }));
    // Stops one second short of the limit: after 59 seconds the spinner is still there, and the
    // one second added next makes 60 and ends the request. A limit still counted from the first
    // request would have run out already.
    timers.advance(NetworkConnection::answerTimeout - std::chrono::seconds(1));
    EXPECT_EQ(pages->currentIndex(), 0) << "a new request has its own minute";
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(PlainByDefault::sentText(*child<QLabel>(info, "unavailableText")).text,
              QStringLiteral("No answer from 127.0.0.1 in 60 seconds."));

    // Shown again, it asks again, of a server that answers now.
    toc.answerInfoWith({});
    // The empty function takes the silence away again, so the server answers with Ron's stored
    // profile. Hiding and showing the window is all that happens here, and that alone has to start
    // a new request.
    info.hide();
    info.show();
    EXPECT_EQ(pages->currentIndex(), 0);
    ASSERT_TRUE(eventually([&] { return info.findChild<QLabel*>("profile") != nullptr; }));
    EXPECT_TRUE(child<QLabel>(info, "profile")->text().contains("Ron's TOC profile"));
    EXPECT_TRUE(refresh->isVisible()) << "beside the profile too";
}

// A sentence an engine wrote around a name, as a label shows it: the name where it stands (isolated,
// when it reads right to left), the app's words after it, the whole in the app's direction, a control
// shown as a mark; a copy gives what was sent.
void expectNameBeforeWords(const QLabel& label, const QString& name, const QString& shownName) {
    // Takes the name twice: as the server sent it, for the copied text, and as the label should
    // show it just before the app's words. The two differ when the name is isolated or has a
    // control character in it.
    const QString words = QStringLiteral(" isn't signed on.");
    const QString shown = label.text();
    EXPECT_TRUE(shown.endsWith(shownName + words)) << shown.toStdString();
    // The first character with a direction of its own decides how the whole line is laid out. It
    // has to count as left to right even when the sentence begins with a right-to-left name, which
    // is what the isolate around the name achieves.
    EXPECT_EQ(TextDirection::firstStrong(shown), Qt::LeftToRight) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QChar(0x01))) << shown.toStdString();
    EXPECT_EQ(PlainByDefault::sentText(label).text, name + words);
}

// The engines' problem and refusal lines carry the server's name as a piece of their sentence: a
// right-to-left name can't turn "isn't signed on." around, through TOC's problem line in the buddy
// list and OSCAR's "No Profile" alike.
TEST_F(OutsideWindows, AnEnginesSentenceKeepsTheAppsWordsAroundARightToLeftName) {
    // Hebrew letters, which have a strong right-to-left direction. The expected display puts them
    // between U+2068 and U+2069, the Unicode marks that open and close an isolate, so their
    // direction doesn't reach the words after them.
    const QString rtl = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD");
    const QString isolated = QChar(0x2068) + rtl + QChar(0x2069);

    aimtest::LoopbackTOCServer toc;
    ASSERT_TRUE(toc.start());
    toc.addAccount("Tia Toc", "tia-pass", {{"Pals", {"Ron Toc"}}});
    testing::OutsideMember tia("Tia Toc", AIMProtocol::toc, toc.port(), "tia-pass");
    ASSERT_TRUE(tia.signOn()) << tia.connection().state().text.sent();
    auto client = makeClient();
    WindowRegistry windows(*client, *defaults);
    BuddyListWindow list(SessionModels::buddyListWindow(*client), *tia.networks, *defaults, windows);
    list.resize(300, 520);
    list.show();
    // Looks through the rows of the list for a block with a problem line, and gives null while
    // there is none. It is called afresh each time and its result isn't kept, because a new
    // problem may come with a new view.
    const auto problemLabel = [&]() -> QLabel* {
        auto* tree = list.findChild<QTreeView*>("buddyTree");
        BuddyListModel& model = list.model();
        for (int i = 0; i < model.rowCount(); ++i) {
            if (auto* view = qobject_cast<NetworkBlockView*>(tree->indexWidget(model.index(i, 0)))) {
                if (auto* label = view->findChild<QLabel*>("networkProblem")) {
                    return label;
                }
            }
        }
        return nullptr;
    };
    // A control character shows as a mark, so its name ends with the letter after it.
    for (const auto& [name, shownEnd] :
         {std::pair{rtl, isolated}, {QStringLiteral("Zed\x01x"), QStringLiteral("x")}}) {
        // Has the server send an error line for the name, which the engine turns into "<name>
        // isn't signed on." In the second name the escape ends before the letter x, so it is
        // "Zed", the control character 0x01 and "x".
        toc.inject("Tia Toc", "ERROR:901:" + name.toStdString());
        ASSERT_TRUE(eventually([&] {
            QLabel* label = problemLabel();
            // Waiting for this very name matters on the second pass, when the line from the first
            // may still be showing.
            return label != nullptr && PlainByDefault::sentText(*label).text.startsWith(name);
        }));
        expectNameBeforeWords(*problemLabel(), name, shownEnd);
    }

    auto ann = member("Ann Example", "ann-pass");
    ASSERT_TRUE(ann->signOn());
    WindowRegistry annWindows(*client, *defaults, *ann->networks);
    // Ann's server has no account by this name, so the OSCAR side gives its own refusal, and the
    // same check is made on the page with the reason.
    NetworkInfoWindow info(*ann->networks, annWindows, targetFor(*ann, rtl.toStdString()));
    info.show();
    auto* pages = child<QStackedWidget>(info, "infoPages");
    ASSERT_TRUE(eventually([&] { return pages->currentIndex() == 1; }));
    expectNameBeforeWords(*child<QLabel>(info, "unavailableText"), rtl, isolated);
}

// A TOC server that sends strangers' IMs ahead of the buddy list opens their windows while the account
// is still signing on: the window says so, never that the member is signed off, and takes the reply once
// the sign-on is done.
TEST_F(OutsideWindows, AStrangersWindowDuringATOCSignOnSaysItIsSigningOn) {
    // Holds a sign-on halfway, looks at a stranger's window in that state, then lets the sign-on
    // finish and sends a reply from the same window.
    aimtest::LoopbackTOCServer toc;
    ASSERT_TRUE(toc.start());
    toc.addAccount("Tia Toc", "tia-pass", {{"Pals", {"Ron Toc"}}});
    toc.addAnsweringBuddy("Sam Stranger", [](const std::string& text) { return "got " + text; });
    // Two hundred numbered IMs from one sender, given to the server to send ahead of its buddy
    // list. The count returns twice below, on the connection and in the window, so a lost line
    // would show.
    std::vector<std::string> early;
    for (int i = 0; i < 200; ++i) {
        early.push_back("IM_IN2:Sam Stranger:F:F:early line " + std::to_string(i));
    }
    toc.sendBeforeConfig(std::move(early));
    toc.holdConfig();
    testing::OutsideMember tia("Tia Toc", AIMProtocol::toc, toc.port(), "tia-pass");
    // Asks the store directly, because tia.signOn() would wait for the account to be online, and
    // that can't happen while the server holds back the buddy list.
    tia.networks->signOn(tia.id());
    ASSERT_TRUE(tia.waitFor([](NetworkConnection& c) {
        return c.conversations().contains("samstranger") && c.conversations().at("samstranger").size() == 200;
    }));
    // Makes sure that the state under test is really there: all the IMs have arrived and the
    // account still isn't online.
    ASSERT_EQ(tia.connection().state().kind, NetworkConnection::State::Kind::connecting);

    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *tia.networks);
    NetworkIMWindow im(*tia.networks, client->conversations(), *defaults, windows,
                       targetFor(tia, "Sam Stranger"));
    im.show();
    const auto subtitle = [&] {
        QStringList shown;
        for (QLabel* label : im.findChild<HeaderStrip*>()->findChildren<QLabel*>()) {
            shown << label->text();
        }
        return shown.join(QStringLiteral("|"));
    };
    EXPECT_TRUE(subtitle().contains(QStringLiteral("Signing on… · AIM on 127.0.0.1")))
        << subtitle().toStdString();
    EXPECT_FALSE(subtitle().contains(QStringLiteral("signed off"))) << subtitle().toStdString();
    auto* why = child<QLabel>(im, "composeRefusal");
    // A reply can't be sent yet, so the line under the draft gives the reason. It has to go away
    // by itself once the account is online.
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(im.log()->model().rowCount(), 200);
    testing::saveLightAndDarkScreenshots(im, QStringLiteral("outside-im-signing-on"));

    toc.releaseConfig();
    ASSERT_TRUE(tia.waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    // Now that the buddy list has come, the window can tell that Sam isn't on it, and its header
    // changes from the sign-on to that.
    EXPECT_TRUE(eventually([&] {
        return subtitle().contains(QStringLiteral("Not on your buddy list · AIM on 127.0.0.1"));
    })) << subtitle().toStdString();
    ASSERT_TRUE(eventually([&] { return why->isHidden(); }));
    QTest::keyClicks(&im.draft(), "hi sam");
    QTest::keyClick(&im.draft(), Qt::Key_Return);
    // The 200 early lines, the reply "hi sam" and the answer "got hi sam" from the server's
    // answering buddy make 202.
    EXPECT_TRUE(eventually([&] { return im.log()->model().rowCount() == 202; }))
        << im.log()->model().rowCount();
}

} // namespace
} // namespace velmorin
