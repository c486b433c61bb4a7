// What comes up when an answer or a handed file does, under a real window manager: a group chat the
// member joined opens with the keys only while they haven't moved on since they asked (another window
// of ours, another program, a key typed elsewhere); and the alert of a skin handed over by another
// program waits beside its window while the member types in it.
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/focus/another_program.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/sounds/sound_fixtures.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

namespace velmorin {
namespace {

using testing::draftOf;
using testing::eventually;
using testing::hasKeys;
using testing::settle;
using testing::shown;

class UnderWindowManagerLateAnswers : public testing::UnderWindowManager {
protected:
    UnderWindowManagerLateAnswers()
        : UnderWindowManager(testing::LoopbackServerOptions::withCapabilities({"warnings", "groupChats"})) {}

    // Linus invites Grace; the server holds its answer to her Join until `answerJoin`.
    QPushButton* invitationToJoin() {
        linus->groupChats().createGroupChat("Plans", {"Grace"});
        EXPECT_TRUE(eventually([&] { return grace->groupChats().groupChatInvites().size() == 1; }));
        chat_ = grace->groupChats().groupChatInvites().front().chat.id;
        server.answerNext<client::AnswerGroupChatInvite>(std::nullopt);
        QPushButton* join = nullptr;
        EXPECT_TRUE(eventually([&] {
            join = main->findChild<QPushButton*>(QStringLiteral("joinButton"));
            return join != nullptr && join->isVisible();
        })) << (join == nullptr ? "no Join" : "Join not shown");
        return join;
    }

    // The member's click on Join, in the buddy list they went to.
    void clickJoin(QPushButton& join) {
        ASSERT_TRUE(testing::activateFromTheTaskbar(*main));
        ASSERT_TRUE(eventually([&] { return hasKeys(main); }));
        QTest::mouseClick(&join, Qt::LeftButton, {}, join.rect().center());
        ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::AnswerGroupChatInvite>().empty(); }));
    }

    // The server's answer, late: the chat with Grace in it.
    void answerJoin() {
        const auto& received = server.received();
        const auto asked = std::find_if(received.rbegin(), received.rend(), [](const auto& each) {
            return std::holds_alternative<client::AnswerGroupChatInvite>(each.message);
        });
        ASSERT_NE(asked, received.rend());
        GroupChat chat = server.groupChat(chat_)->chat;
        auto& invited = chat.invited.value();
        const auto grace = std::find_if(invited.begin(), invited.end(),
                                        [](const GroupChatMember& member) { return member.name == "Grace"; });
        ASSERT_NE(grace, invited.end());
        chat.members.push_back(*grace);
        invited.erase(grace);
        server.send("Grace", server::GroupChatState{.chat = chat}, asked->tag);
    }

    QWidget* chatWindow() const {
        QWidget* window = windows->find("groupchat", chat_);
        return shown(window) ? window : nullptr;
    }

    std::string chat_;
};

TEST_F(UnderWindowManagerLateAnswers, AJoinedChatOpensWithTheKeysWhileTheMemberWaitsForIt) {
    QPushButton* join = invitationToJoin();
    ASSERT_NE(join, nullptr);
    clickJoin(*join);
    answerJoin();
    ASSERT_TRUE(eventually([&] { return chatWindow() != nullptr; }));
    EXPECT_TRUE(QTest::qWaitForWindowActive(chatWindow())) << "the member asked and waited";
}

TEST_F(UnderWindowManagerLateAnswers, AJoinedChatOpensQuietlyOnceTheMemberMovedOn) {
    // Where the member goes after Join, and what they type there while the answer is on its way.
    struct MovedOn {
        const char* where;
        std::function<void()> go;
        std::function<std::string()> typed;
        std::function<bool()> keysThere;
    };
    QPointer<QWidget> toAda;
    std::unique_ptr<testing::AnotherProgram> other;
    const MovedOn places[] = {
        {"to an IM of ours",
         [&] {
             toAda = windows->open("im", std::string("ada"));
             ASSERT_TRUE(QTest::qWaitForWindowActive(toAda));
         },
         [&] { return draftOf(toAda); }, [&] { return hasKeys(toAda); }},
        {"to another program",
         [&] {
             const QRect screen = main->screen()->availableGeometry();
             other = std::make_unique<testing::AnotherProgram>(screen.bottomRight() - QPoint(420, 120));
             ASSERT_TRUE(other->started());
             ASSERT_TRUE(other->click());
             ASSERT_TRUE(other->hasKeys());
         },
         [&] { return other->text(); }, [&] { return other->activeOnDesktop(); }},
    };
    for (const MovedOn& place : places) {
        SCOPED_TRACE(place.where);
        QPushButton* join = invitationToJoin();
        ASSERT_NE(join, nullptr);
        clickJoin(*join);
        place.go();
        testing::XTyping before("on my ");
        ASSERT_TRUE(before.done());
        answerJoin();
        ASSERT_TRUE(eventually([&] { return chatWindow() != nullptr; }));
        settle();
        testing::XTyping after("way");
        ASSERT_TRUE(after.done());
        EXPECT_TRUE(eventually([&] { return place.typed() == "on my way"; }, 3000)) << place.typed();
        settle();
        EXPECT_TRUE(place.keysThere());
        EXPECT_FALSE(chatWindow()->isActiveWindow());
        chatWindow()->close();
        if (toAda) {
            toAda->close();
        }
        other.reset();
    }
}

// The member clicks Join and, as the answer's chat comes up, clicks into another program and types
// there, before anything told the client they moved on: the click is their last move and wins. The
// chat comes up beside it without the keys, and every character lands in the other program.
TEST_F(UnderWindowManagerLateAnswers, AClickIntoAnotherProgramAsTheAnswersChatComesUpWins) {
    const QRect screen = main->screen()->availableGeometry();
    testing::AnotherProgram other(screen.bottomRight() - QPoint(420, 120));
    ASSERT_TRUE(other.started());
    // The click lands after the chat was judged the member's and before it is on the screen.
    struct ClickAsItShows : QObject {
        explicit ClickAsItShows(testing::AnotherProgram& program) : program(program) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("groupchatWindow") &&
                !clicked) {
                clicked = program.clickHoldingTheClient();
            }
            return false;
        }
        testing::AnotherProgram& program;
        bool clicked = false;
    } clickAsItShows(other);
    QPushButton* join = invitationToJoin();
    ASSERT_NE(join, nullptr);
    clickJoin(*join);
    qApp->installEventFilter(&clickAsItShows);
    answerJoin();
    ASSERT_TRUE(eventually([&] { return chatWindow() != nullptr; }));
    qApp->removeEventFilter(&clickAsItShows);
    ASSERT_TRUE(clickAsItShows.clicked);
    settle();
    testing::XTyping typing("abc");
    ASSERT_TRUE(typing.done());
    EXPECT_TRUE(eventually([&] { return other.text() == "abc"; }, 3000)) << other.text();
    EXPECT_TRUE(other.activeOnDesktop());
    EXPECT_FALSE(chatWindow()->isActiveWindow());
    std::string typedIntoChat;
    for (const QTextEdit* field : chatWindow()->findChildren<QTextEdit*>()) {
        typedIntoChat += field->isReadOnly() ? "" : field->toPlainText().toStdString();
    }
    for (const QPlainTextEdit* field : chatWindow()->findChildren<QPlainTextEdit*>()) {
        typedIntoChat += field->isReadOnly() ? "" : field->toPlainText().toStdString();
    }
    EXPECT_EQ(typedIntoChat, "");
}

// A skin file handed over while the member types in the buddy list: its alert waits beside the window,
// the list keeps the keys, and the member goes to the alert when they choose.
TEST_F(UnderWindowManagerLateAnswers, AHandedSkinsAlertWaitsWhileTheMemberTypesInItsWindow) {
    // One that can't be installed: its alert says why, and nothing is written.
    QTemporaryDir folder;
    const QString skin = folder.filePath(QStringLiteral("broken.velskin"));
    testing::zipPack(skin, {{QStringLiteral("readme.txt"), "no manifest"}});
    ASSERT_EQ(opened("main", {}), main);
    // The list has the keys, as the main window gives them when it opens.
    QTreeView& tree = list().tree();
    ASSERT_TRUE(eventually([&] { return hasKeys(main) && tree.hasFocus(); }));
    testing::XTyping before("gra");
    main->findChild<MainWindow*>()->openURL(QUrl::fromLocalFile(skin));
    ASSERT_TRUE(before.done());
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(eventually(
        [&] {
            alert =
                qobject_cast<QMessageBox*>(main->findChild<QMessageBox*>(QStringLiteral("skinInstalled")));
            return alert != nullptr && alert->isVisible();
        },
        10'000));
    settle();
    testing::XTyping after("ce");
    ASSERT_TRUE(after.done());
    settle();
    EXPECT_TRUE(hasKeys(main));
    EXPECT_TRUE(tree.hasFocus());
    EXPECT_FALSE(alert->isActiveWindow());
    EXPECT_TRUE(QuietSheet::waitsForMember(*alert));
    EXPECT_FALSE(alert->frameGeometry().intersects(main->frameGeometry())) << "over its window";
    testing::pressWhereFocused(QuietSheet::goToKey);
    EXPECT_TRUE(eventually([&] { return hasKeys(alert); }));
    alert->close();
}

} // namespace
} // namespace velmorin
