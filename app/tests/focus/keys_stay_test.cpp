// Where the member's keys go, under a real window manager on a private X server (the offscreen platform
// activates every window it shows, so there these tests skip): a sentence typed while an IM, a buzz
// or a prop offer arrives lands where it was being typed; sheets and windows for typing start in their
// field; the buddy list is worked with arrows and Return. Keys go to the window the window manager
// gave the keyboard, as a member's would.
#include "app/account/icon_crop_view.hpp"
#include "app/admin/admin_models.hpp"
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/member_detail_sheet.hpp"
#include "app/admin/members_pane.hpp"
#include "app/buddylist/avatar_picker.hpp"
#include "app/buddylist/buddy_list_command.hpp"
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chat_window.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/im_window.hpp"
#include "app/rooms/people_column.hpp"
#include "app/rooms/room_window.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/tests/focus/another_program.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/light_and_dark.hpp"
#include "app/tests/outside/outside_test_support.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

namespace velmorin {
namespace {

using testing::draftOf;
using testing::eventually;
using testing::hasKeys;
using testing::Member;
using testing::pressWhereFocused;
using testing::settle;
using testing::shown;
using testing::typeWhereFocused;
using testing::UnderWindowManager;

TEST_F(UnderWindowManager, AnIncomingIMOrBuzzComesForwardWithoutTakingTheKeys) {
    QWidget* toAda = opened("im", "ada");
    typeWhereFocused("See you at ");

    linus->conversations().sendIM("Grace", "psst", {});
    ASSERT_TRUE(eventually([&] { return shown(windows->find("im", "linus")); }));
    QWidget* fromLinus = windows->find("im", "linus");
    settle();
    typeWhereFocused("noon");
    EXPECT_EQ(draftOf(toAda), "See you at noon");
    EXPECT_EQ(draftOf(fromLinus), "");
    EXPECT_TRUE(toAda->isActiveWindow());

    // An open window brought forward by a buzz, and a minimized one by a message, leave the keys too.
    linus->conversations().buzz("Grace");
    ASSERT_TRUE(eventually([&] { return grace->conversations().buzzes().contains("linus"); }));
    settle();
    typeWhereFocused("!");
    fromLinus->showMinimized();
    ASSERT_TRUE(eventually([&] { return fromLinus->isMinimized() && !testing::onScreen(fromLinus); }));
    settle();
    linus->conversations().sendIM("Grace", "still there?", {});
    ASSERT_TRUE(eventually([&] { return grace.linesWith("linus").size() >= 3; }));
    settle();
    typeWhereFocused("?");
    EXPECT_EQ(draftOf(toAda), "See you at noon!?");
    EXPECT_EQ(draftOf(fromLinus), "");
    EXPECT_TRUE(fromLinus->isMinimized()) << "restoring it would hand it the keyboard";

    // The window the member asks for takes them.
    ASSERT_EQ(opened("im", "linus"), fromLinus);
    typeWhereFocused("yes");
    EXPECT_EQ(draftOf(fromLinus), "yes");
}

TEST_F(UnderWindowManager, APropOfferWaitsBesideItsRoomWithoutTakingTheKeys) {
    grace->rooms().join("Den");
    ada->rooms().join("Den");
    auto* room = opened("room", "den")->findChild<RoomWindow*>();
    ASSERT_TRUE(eventually([&] { return room->people().names().size() == 2; }));
    QWidget* toAda = opened("im", "ada");
    typeWhereFocused("Meet ");

    // Offered while the member types a private message: the room stays behind, the keys stay here.
    ada->rooms().offerProp("\U0001F3A9", std::nullopt, "Grace", "Den");
    ASSERT_TRUE(eventually([&] { return room->offerAlert() != nullptr && room->offerAlert()->isVisible(); }));
    settle();
    // Beside the room, hiding neither the giver's avatar in its scene nor its conversation.
    EXPECT_TRUE(eventually([&] {
        return !room->offerAlert()->frameGeometry().intersects(room->window()->frameGeometry());
    })) << "the alert is over the room";
    typeWhereFocused("me there");
    EXPECT_EQ(draftOf(toAda), "Meet me there");
    EXPECT_TRUE(toAda->isActiveWindow());
    EXPECT_FALSE(room->window()->isActiveWindow());

    // Offered again. Coming to the room, the member is brought to the first offer waiting on it; back
    // in the room's field, clicked into, a space or Return there wears neither.
    ada->rooms().offerProp("\U0001F451", std::nullopt, "Grace", "Den");
    ASSERT_TRUE(eventually([&] { return grace->rooms().propOffers().size() == 2; }));
    QWidget* field = room->window()->focusWidget();
    ASSERT_NE(field, nullptr);
    windows->open("room", std::string("den"));
    ASSERT_TRUE(eventually([&] { return hasKeys(room->offerAlert()); })) << "not brought to the offer";
    ASSERT_TRUE(testing::clickThroughX(*field));
    ASSERT_TRUE(eventually([&] { return hasKeys(room->window()) && field->hasFocus(); }));
    typeWhereFocused("hi all ");
    pressWhereFocused(Qt::Key_Return);
    settleWithServer();
    EXPECT_TRUE(grace->rooms().myProps().empty());
    EXPECT_EQ(grace->rooms().propOffers().size(), 2U);
    // One alert at a time, the first offer's; the next comes when it is answered.
    const auto alerts = [] {
        int visible = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            visible += window->objectName() == "propOfferAlert" && window->isVisible() ? 1 : 0;
        }
        return visible;
    };
    EXPECT_EQ(alerts(), 1);
    EXPECT_EQ(room->offerAlert()->text(), QString::fromUtf8("Ada offered you \U0001F3A9"));
    room->offerAlert()->findChild<QPushButton*>("declineOfferButton")->click();
    ASSERT_TRUE(eventually([&] {
        return room->offerAlert() != nullptr && room->offerAlert()->isVisible() &&
               room->offerAlert()->text() == QString::fromUtf8("Ada offered you \U0001F451");
    }));
    EXPECT_EQ(alerts(), 1);
}

TEST_F(UnderWindowManager, ASheetTheServerPutsUpWaitsOnItsWindowWithoutTakingTheKeys) {
    opened("im", "ada");
    typeWhereFocused("Half ");
    server.send("Grace",
                server::Error{.message = "Please read the rules.", .code = ErrorCode::operatorNotice});
    QDialog* notice = nullptr;
    ASSERT_TRUE(eventually([&] {
        notice = main->findChild<QDialog*>("operatorNoticeSheet");
        return notice != nullptr && notice->isVisible();
    }));
    settle();
    // Return would have dismissed the notice unread.
    typeWhereFocused("a thought");
    pressWhereFocused(Qt::Key_Return);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(grace.linesWith("ada").back().text, "Half a thought");
    // Coming to its window, the member is brought to it, and its keys answer it.
    windows->open("main");
    ASSERT_TRUE(eventually([&] { return hasKeys(notice); })) << "not brought to the notice";
    EXPECT_FALSE(QuietSheet::waitsForMember(*notice));
    QPointer<QDialog> closing = notice;
    pressWhereFocused(Qt::Key_Escape);
    EXPECT_TRUE(eventually([&] { return (closing.isNull() || !closing->isVisible()) && hasKeys(main); }));
}

// Grace is an operator.
class UnderWindowManagerAsOperator : public UnderWindowManager {
protected:
    void SetUp() override {
        server.admin().operators = {"grace"};
        UnderWindowManager::SetUp();
    }
};

// The password sheet a confirmed Rename opens, while the Rename sheet is still going, has the keys for
// the password, and gives them back to the pane when it closes.
TEST_F(UnderWindowManagerAsOperator, ThePasswordSheetAfterARenameTakesTheTypedPassword) {
    // In a window of its own, as the admin panel holds it.
    QWidget panel;
    auto* holder = new QVBoxLayout(&panel);
    auto* made = new AdminMembersPane({.operators = grace->operators(),
                                       .account = grace->account(),
                                       .connection = grace->connectionStatus(),
                                       .timers = grace.timers},
                                      "Linus");
    holder->addWidget(made);
    AdminMembersPane& pane = *made;
    panel.resize(900, 640);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    ASSERT_TRUE(eventually([&] { return !pane.members().empty(); }));
    pane.select(pane.members().front().number);
    ASSERT_TRUE(eventually([&] { return pane.selected() != nullptr; }));
    pane.ask(AdminMembersPane::Ask::rename);
    MemberAskSheet* rename = nullptr;
    ASSERT_TRUE(eventually([&] {
        rename = pane.findChild<MemberAskSheet*>();
        return rename != nullptr && rename->isActiveWindow();
    }));
    rename->findChild<QLineEdit*>("newName")->selectAll();
    typeWhereFocused("Linus T");
    pressWhereFocused(Qt::Key_Return);
    AdminPasswordSheet* password = nullptr;
    ASSERT_TRUE(eventually([&] {
        password = pane.findChild<AdminPasswordSheet*>("adminPasswordSheet");
        return password != nullptr && password->isVisible() && password->isActiveWindow();
    }));
    settle();
    ASSERT_TRUE(password->isActiveWindow()) << "the keys went back to the pane";
    typeWhereFocused("hopper");
    EXPECT_EQ(password->findChild<QLineEdit*>("password")->text(), "hopper");
    pressWhereFocused(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return linus->account().screenName() == "Linus T"; }));
    EXPECT_TRUE(eventually([&] { return panel.isActiveWindow(); }));
}

TEST_F(UnderWindowManager, SheetsAndWindowsForTypingTakeATypedNameAtOnce) {
    // Each sheet as its menu item opens it, typed into straight away.
    const auto typedInto = [&](Command::Sheet sheet, const char* field) {
        list().perform(Command::ShowSheet{sheet});
        EXPECT_TRUE(
            eventually([&] { return list().sheet() != nullptr && list().sheet()->isActiveWindow(); }));
        typeWhereFocused("Moth Club");
        QString typed =
            list().sheet() != nullptr ? list().sheet()->findChild<QLineEdit*>(field)->text() : QString();
        pressWhereFocused(Qt::Key_Escape);
        EXPECT_TRUE(eventually([&] { return list().sheet() == nullptr; }));
        return typed.toStdString();
    };
    EXPECT_EQ(typedInto(Command::Sheet::newGroupChat, "chatName"), "Moth Club");
    EXPECT_EQ(typedInto(Command::Sheet::customStatus, "statusText"), "Moth Club");

    // Renaming a group chat, from its window's menu.
    grace->groupChats().createGroupChat("Engines", {"Ada"});
    ASSERT_TRUE(eventually([&] { return grace->groupChats().groupChats().size() == 1; }));
    auto* chat =
        opened("groupchat", grace->groupChats().groupChats().begin()->first)->findChild<GroupChatWindow*>();
    auto* menu = chat->findChild<QMenu*>("groupChatMenu");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith("Rename")) {
            action->trigger();
        }
    }
    QDialog* rename = nullptr;
    ASSERT_TRUE(eventually([&] {
        rename = chat->window()->findChild<QDialog*>("renameSheet");
        return rename != nullptr && rename->isActiveWindow();
    }));
    rename->findChild<QLineEdit*>("chatName")->selectAll();
    typeWhereFocused("Moth Club");
    EXPECT_EQ(rename->findChild<QLineEdit*>("chatName")->text(), "Moth Club");
    pressWhereFocused(Qt::Key_Escape);

    // An outside network's IM window: typed text is the message, and a space opens no Info window.
    aimtest::LoopbackOSCARServer oscar;
    ASSERT_TRUE(oscar.start());
    oscar.addAccount("Ann Example", "ann-pass", {{"Buddies", {"Bob Smith"}}});
    testing::OutsideMember ann("Ann Example", AIMProtocol::oscar, oscar.port(), "ann-pass");
    WindowRegistry outside(*grace, *grace.defaults, *ann.networks);
    const std::string target = MainWindowRules::outsideConversation(ann.id(), "bobsmith");
    // Opened while the account is still signing on, whose field takes the keys once it can send.
    QWidget* aim = outside.open("aim", target);
    ASSERT_TRUE(QTest::qWaitForWindowActive(aim));
    ASSERT_TRUE(ann.signOn());
    typeWhereFocused("hi there");
    EXPECT_EQ(aim->findChild<QLineEdit*>("draft")->text(), "hi there");
    EXPECT_EQ(outside.find("aiminfo", target), nullptr);
}

TEST_F(UnderWindowManager, TheSignOnFormHasTheKeysAtStartAndTheListHasThemAfterSigningOn) {
    grace->signOff();
    ASSERT_TRUE(eventually([&] { return main->findChild<QLineEdit*>("password") != nullptr; }));
    settle();
    typeWhereFocused("Grace");
    auto* name = main->findChild<QLineEdit*>("name");
    EXPECT_EQ(name->text(), "Grace");
    // Tab goes on to the password.
    pressWhereFocused(Qt::Key_Tab);
    typeWhereFocused("hopper");
    EXPECT_EQ(main->findChild<QLineEdit*>("password")->text(), "hopper");

    // Signed on again, the list has the keys, its first buddy current: the first arrow chooses her.
    signOn(grace, "Grace", "hopper");
    ASSERT_TRUE(eventually([&] { return main->findChild<BuddyListWindow*>() != nullptr; }));
    QTreeView& tree = list().tree();
    ASSERT_TRUE(eventually([&] { return tree.hasFocus() && tree.currentIndex().data().toString() == "Ada"; }))
        << tree.currentIndex().data().toString().toStdString();
    settle();
    pressWhereFocused(Qt::Key_Down);
    EXPECT_EQ(tree.currentIndex().data().toString(), "Ada");
    EXPECT_TRUE(tree.selectionModel()->isSelected(tree.currentIndex()));
    // A presence that comes after she was chosen, as presences trail the list at a sign-on, moves her
    // row to another section: she stays the chosen row, and Return opens her window.
    ada->signOff();
    ASSERT_TRUE(eventually([&] { return list().model().sectionIndex(BuddySections::offlineKey).isValid(); }));
    EXPECT_EQ(tree.currentIndex().data().toString(), "Ada");
    EXPECT_TRUE(tree.selectionModel()->isSelected(tree.currentIndex()));
    EXPECT_TRUE(tree.hasFocus());
    pressWhereFocused(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return shown(windows->find("im", "ada")); }));
    windows->find("im", "ada")->close();

    // Signed off again, the name is remembered and the keys start in the password, so that a password
    // typed at once never replaces the name in clear.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    grace->signOff();
    ASSERT_TRUE(eventually([&] { return main->findChild<QLineEdit*>("password") != nullptr; }));
    settle();
    typeWhereFocused("hopper");
    EXPECT_EQ(main->findChild<QLineEdit*>("name")->text(), "Grace");
    EXPECT_EQ(main->findChild<QLineEdit*>("password")->text(), "hopper");
}

// Signed off with the list's power button and on again from the form by keys, the new list has the keys
// with its first buddy current: one Return opens her window, also while the tour's card is up, whose
// step stays where it was.
TEST_F(UnderWindowManager, AfterSigningOffAndOnByKeysOneReturnOpensTheFirstBuddy) {
    grace.defaults->set("server", "127.0.0.1:" + std::to_string(server.port()));
    grace.defaults->set("encrypted", false);
    grace.defaults->set("screenName", "Grace");
    grace.defaults->set("savePassword", false);
    const auto step = [&] {
        auto* counter = main->findChild<QLabel*>("tourCounter");
        return counter != nullptr ? counter->text().toStdString() : std::string("(no tour)");
    };
    for (const bool touring : {false, true}) {
        SCOPED_TRACE(touring ? "with the tour's card up" : "with no tour");
        if (touring) {
            grace->startTour();
        } else {
            grace->endTour();
        }
        auto* power = main->findChild<QWidget*>("signOff");
        ASSERT_NE(power, nullptr);
        QTest::mouseClick(power, Qt::LeftButton, {}, power->rect().center());
        ASSERT_TRUE(eventually([&] { return main->findChild<QLineEdit*>("password") != nullptr; }));
        settle();
        typeWhereFocused("hopper");
        pressWhereFocused(Qt::Key_Return);
        ASSERT_TRUE(eventually([&] {
            auto* shownList = main->findChild<BuddyListWindow*>();
            return shownList != nullptr && shownList->model().rowIndex("ada").isValid();
        })) << (main->findChild<QLabel*>("message") != nullptr
                    ? main->findChild<QLabel*>("message")->text().toStdString()
                    : "");
        EXPECT_EQ(step().starts_with("1 of"), touring);
        settle();
        pressWhereFocused(Qt::Key_Return);
        ASSERT_TRUE(eventually([&] { return shown(windows->find("im", "ada")); }));
        EXPECT_TRUE(QTest::qWaitForWindowActive(windows->find("im", "ada")));
        EXPECT_EQ(step().starts_with("1 of"), touring);
        windows->find("im", "ada")->close();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
}

TEST_F(UnderWindowManager, TheBuddyListAnswersArrowsAndReturn) {
    QTreeView& tree = list().tree();
    ASSERT_TRUE(eventually([&] { return tree.model()->rowCount() > 0; }));
    EXPECT_TRUE(tree.hasFocus());
    // The tour's card is up, which the member never went to: the keys stay the list's.
    grace->startTour();
    const auto step = [&] {
        auto* counter = main->findChild<QLabel*>("tourCounter");
        return counter != nullptr ? counter->text().toStdString() : std::string("(no tour)");
    };
    ASSERT_TRUE(eventually([&] { return step().starts_with("1 of"); }));
    settle();
    EXPECT_TRUE(tree.hasFocus());
    // The first arrow shows the first buddy chosen; Up goes to the section above and Down comes back.
    pressWhereFocused(Qt::Key_Down);
    ASSERT_EQ(tree.currentIndex().data().toString(), "Ada");
    EXPECT_TRUE(tree.selectionModel()->isSelected(tree.currentIndex()));
    pressWhereFocused(Qt::Key_Up);
    EXPECT_EQ(tree.currentIndex().data().toString(), "Buddies (1/1)");
    pressWhereFocused(Qt::Key_Down);
    ASSERT_EQ(tree.currentIndex().data().toString(), "Ada");
    EXPECT_TRUE(tree.selectionModel()->isSelected(tree.currentIndex()));
    testing::saveLightAndDarkScreenshots(*main, QStringLiteral("buddy-list-row-chosen-with-keys"));
    // Return opens her IM window, which takes the keys: the row she chose answers it, not the tour.
    pressWhereFocused(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return shown(windows->find("im", "ada")); }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(windows->find("im", "ada")));
    EXPECT_TRUE(step().starts_with("1 of"));
    typeWhereFocused("hello");
    EXPECT_EQ(draftOf(windows->find("im", "ada")), "hello");
}

TEST_F(UnderWindowManager, TheBuddyIconPickerOpensAFileChooserThatStays) {
    // A server that takes buddy icons.
    const ServerCapabilities icons{.supports = [](std::string_view) { return true; },
                                   .watch = [](QObject*, const std::function<void()>&) {}};
    QPointer<AvatarPicker> picker = new AvatarPicker({grace->account(), grace->uploads(), icons}, &list());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->move(main->geometry().topLeft());
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    auto* choose = picker->findChild<QPushButton*>("choosePicture");
    ASSERT_TRUE(choose != nullptr && choose->isVisible());
    QTest::mouseClick(choose, Qt::LeftButton);
    QFileDialog* chooser = nullptr;
    ASSERT_TRUE(eventually([&] {
        chooser = main->findChild<QFileDialog*>("pictureDialog");
        return chooser != nullptr && chooser->isVisible();
    })) << "no file chooser came up";
    settle();
    ASSERT_TRUE(chooser->isVisible()) << "the file chooser went with the picker";
    ASSERT_FALSE(picker.isNull());
    pressWhereFocused(Qt::Key_Escape);
    // Nothing chosen: the picker goes.
    EXPECT_TRUE(eventually([&] { return picker.isNull(); }));

    // A picture chosen by its name in the chooser: the picker comes back with it, to be cropped.
    QTemporaryDir folder;
    const QString wide = folder.filePath("wide.png");
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(wide));
    picker = new AvatarPicker({grace->account(), grace->uploads(), icons}, &list());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->move(main->geometry().topLeft());
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    QTest::mouseClick(picker->findChild<QPushButton*>("choosePicture"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] {
        chooser = main->findChild<QFileDialog*>("pictureDialog");
        return chooser != nullptr && chooser->isVisible() &&
               QGuiApplication::focusWindow() == chooser->windowHandle();
    }));
    settle();
    typeWhereFocused(wide.toStdString());
    pressWhereFocused(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !picker.isNull() && picker->isVisible(); }))
        << "the picker did not come back";
    auto* crop = picker->findChild<IconCropView*>();
    ASSERT_NE(crop, nullptr);
    EXPECT_TRUE(eventually([&] { return !picker.isNull() && crop->isVisible(); }))
        << "the picture was not taken";
    settle();
    EXPECT_FALSE(picker.isNull()) << "the picker went again";
    if (picker) {
        picker->close();
    }
}

} // namespace
} // namespace velmorin
