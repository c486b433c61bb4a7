// No window is left waiting on the server, and no window of one account acts as another: signing on as
// someone else closes the last account's conversations, a refused join says why, and a group chat
// window after a sign-off says so; what acts on a session that ended stops, swept over the window kinds.
#include "app/admin/host_chat_rules.hpp"
#include "app/admin/host_chat_window.hpp"
#include "app/frame/session_bound.hpp"
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chat_window.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/im_window.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/rooms/room_window.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/light_and_dark.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

#include <algorithm>
#include <map>

namespace velmorin {
namespace {

using testing::eventually;

class WindowsLeftWaiting : public testing::TwoMembersTest {
protected:
    void SetUp() override {
        server.addAccount("Linus", "torvalds").buddies = {"Grace"};
        server.addRoom("Den", "Games", "Board games");
        TwoMembersTest::SetUp();
        windows = std::make_unique<WindowRegistry>(*ada, *ada.defaults);
    }

    void TearDown() override {
        windows.reset();
        TwoMembersTest::TearDown();
    }

    static QString page(QWidget* window) {
        return window->findChild<QStackedWidget*>()->currentWidget()->objectName();
    }

    std::unique_ptr<WindowRegistry> windows;
};

// The account is the name typed as well as the number the server gives: Linus is another account when
// the server gives him Ada's number too.
class AnotherAccount : public WindowsLeftWaiting, public ::testing::WithParamInterface<bool> {
protected:
    // The challenge sheet the main window shows, if any.
    static ChallengeSheet* shownChallenge(QWidget& main) {
        for (auto* sheet : main.findChildren<ChallengeSheet*>()) {
            if (sheet->isVisible()) {
                return sheet;
            }
        }
        return nullptr;
    }
};

TEST_P(AnotherAccount, SigningOnClosesTheLastAccountsConversations) {
    if (GetParam()) {
        server.account("Linus")->number = server.account("Ada")->number;
    }
    QWidget* main = windows->open("main");
    ada->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("den"); }));
    QWidget* room = windows->open("room", "den");
    ada->groupChats().createGroupChat("Engines", {"Grace"});
    ASSERT_TRUE(eventually([&] { return ada->groupChats().groupChats().size() == 1; }));
    const std::string chatID = ada->groupChats().groupChats().begin()->first;
    QWidget* chat = windows->open("groupchat", chatID);
    QWidget* toGrace = windows->open("im", "grace");
    ASSERT_TRUE(QTest::qWaitForWindowActive(toGrace));
    testing::typeInto(*toGrace, "half a secret");
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::Typing>().empty(); }));
    QWidget* directory = windows->open("directory");
    server.send("Ada", server::Challenged{.id = "c1",
                                          .from = "Grace",
                                          .app = "chess",
                                          .game = "blitz",
                                          .gameName = "Blitz",
                                          .expiresAt = QDateTime::currentMSecsSinceEpoch() + 600'000});
    ASSERT_TRUE(eventually([&] { return shownChallenge(*main) != nullptr; }));

    // Signed off, the windows stay and say so.
    ada->signOff();
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOff; }));
    EXPECT_EQ(page(room), "closedPage");
    EXPECT_EQ(room->findChild<RoomWindow*>()->closedReason(), "You were signed off.");
    EXPECT_EQ(chat->findChild<QLabel*>("absentText")->text(), "You were signed off.");
    EXPECT_EQ(windows->find("im", "grace"), toGrace);

    // Ada again, her name typed in other letters: everything is still hers.
    signOn(ada, "ADA", "lovelace");
    EXPECT_EQ(windows->find("im", "grace"), toGrace);
    EXPECT_EQ(windows->find("room", "den"), room);
    EXPECT_EQ(windows->find("groupchat", chatID), chat);
    ASSERT_TRUE(eventually([&] { return shownChallenge(*main) != nullptr; }));
    EXPECT_EQ(shownChallenge(*main)->invite().id, "c1");
    ada->signOff();
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOff; }));

    // Another account signs on: none of Ada's conversations is left to send as Linus.
    const std::size_t typingBefore = server.receivedOf<client::Typing>().size();
    signOn(ada, "Linus", "torvalds");
    EXPECT_EQ(windows->find("im", "grace"), nullptr);
    EXPECT_EQ(windows->find("room", "den"), nullptr);
    EXPECT_EQ(windows->find("groupchat", chatID), nullptr);
    EXPECT_EQ(windows->find("directory"), directory) << "not a conversation of the last account";
    // Waited both ways: a ping answered after the sign-on proves nothing else went out before it.
    ada->send(client::Ping{});
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::Ping>().empty(); }));
    EXPECT_EQ(server.receivedOf<client::Typing>().size(), typingBefore)
        << "Linus told Grace that Ada stopped typing";
    EXPECT_TRUE(ada->apps().challengeInvites().empty());
    EXPECT_EQ(shownChallenge(*main), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LinusNumber, AnotherAccount, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AdasNumber" : "HisOwn"); });

TEST_F(WindowsLeftWaiting, ARefusedJoinEndsTheWaitWithTheServersWords) {
    server.refuseNext<client::Join>("That room is full.");
    ada->rooms().join("Den");
    QWidget* room = windows->open("room", "den");
    ASSERT_TRUE(eventually([&] { return page(room) == "closedPage"; }));
    EXPECT_EQ(room->findChild<RoomWindow*>()->closedReason(), "That room is full.");
    // Asked again and let in, the same window shows the room.
    ada->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return page(room) == "roomPage"; }));
}

// What acts on a session stops when it ends, and comes back from the next one's state: the window kinds
// swept from their own table, then the three that were found live after a sign-off.
class SessionEnds : public WindowsLeftWaiting {
protected:
    void SetUp() override {
        server.admin().operators.insert("ada");
        WindowsLeftWaiting::SetUp();
        server.writeToHost("grace", "Is the lobby down?");
    }

    void signOffAndOn() {
        ada->signOff();
        ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOff; }));
        signOn(ada, "Ada", "lovelace");
    }

    // What a member could act with inside a window: its buttons and its editable fields, shown.
    static std::vector<QWidget*> controls(QWidget& window) {
        std::vector<QWidget*> found;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            const auto* text = qobject_cast<QTextEdit*>(widget);
            const auto* plain = qobject_cast<QPlainTextEdit*>(widget);
            const auto* line = qobject_cast<QLineEdit*>(widget);
            const bool editable = (text != nullptr && !text->isReadOnly()) ||
                                  (plain != nullptr && !plain->isReadOnly()) ||
                                  (line != nullptr && !line->isReadOnly());
            if (widget->isVisible() && (editable || qobject_cast<QPushButton*>(widget) != nullptr)) {
                found.push_back(widget);
            }
        }
        return found;
    }
    static bool anyEnabled(QWidget& window) {
        const std::vector<QWidget*> found = controls(window);
        return std::any_of(found.begin(), found.end(),
                           [](const QWidget* control) { return control->isEnabled(); });
    }
};

// Every kind of window, opened while signed on: at the sign-off each does what its row says, a window
// that goes inert keeps no button live (a draft stays the member's to edit, as in every compose field),
// and the next sign-on gives it back its controls.
TEST_F(SessionEnds, EveryKindOfWindowDoesAtASignOffWhatItsRowSays) {
    std::map<std::string, QPointer<QWidget>> opened;
    for (const WindowKind& kind : WindowKind::all()) {
        const std::optional<std::string> value =
            kind.shape == WindowKind::Shape::group ? std::optional("grace") : std::nullopt;
        QWidget* window = windows->open(kind.id, value);
        ASSERT_NE(window, nullptr) << kind.id;
        opened[kind.id] = window;
        // The table and the code agree: a kind that goes inert has content that can be told so.
        const QList<QWidget*> parts = window->findChildren<QWidget*>();
        const bool bound = std::any_of(parts.begin(), parts.end(), [](QWidget* each) {
            return dynamic_cast<SessionBound*>(each) != nullptr;
        });
        EXPECT_EQ(bound, kind.atSessionEnd == WindowKind::AtSessionEnd::goesInert) << kind.id;
    }
    ASSERT_TRUE(eventually([&] { return anyEnabled(*opened["hostchat"]); }));

    ada->signOff();
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOff; }));
    QTest::qWait(0);
    for (const WindowKind& kind : WindowKind::all()) {
        SCOPED_TRACE(kind.id);
        const QPointer<QWidget>& window = opened[kind.id];
        switch (kind.atSessionEnd) {
        case WindowKind::AtSessionEnd::closes:
            EXPECT_TRUE(window.isNull() || !window->isVisible());
            EXPECT_EQ(windows->find(kind.id, kind.shape == WindowKind::Shape::group ? std::optional("grace")
                                                                                    : std::nullopt),
                      nullptr);
            break;
        case WindowKind::AtSessionEnd::goesInert:
            ASSERT_FALSE(window.isNull());
            for (const QWidget* control : controls(*window)) {
                if (qobject_cast<const QPushButton*>(control) != nullptr) {
                    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
                }
            }
            break;
        case WindowKind::AtSessionEnd::follows:
            EXPECT_FALSE(window.isNull()) << "a window that follows the session stays";
            break;
        }
    }

    signOn(ada, "Ada", "lovelace");
    for (const WindowKind& kind : WindowKind::all()) {
        if (kind.atSessionEnd == WindowKind::AtSessionEnd::goesInert) {
            EXPECT_TRUE(eventually([&] { return anyEnabled(*opened[kind.id]); })) << kind.id << " is rebuilt";
        }
    }
}

// The operators' host chat: signed off, it takes no reply and says why, and a reply waiting for its
// answer ends there, kept in the field; signed on again it reads the talk afresh, what came meanwhile too.
TEST_F(SessionEnds, TheHostChatGoesInertAtASignOffAndIsReadAgainAtTheNextSignOn) {
    QWidget* window = windows->open("hostchat", "Grace");
    auto* chat = window->findChild<HostChatWindow*>();
    ASSERT_TRUE(eventually([&] { return chat->shownMessages() == 1; }));
    chat->field().setPlainText(QStringLiteral("Checking now."));
    server.setStalled(true);
    QTest::mouseClick(&chat->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::AdminActionMessage>().empty(); }));
    ASSERT_TRUE(chat->isSending());

    ada->signOff();
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOff; }));
    EXPECT_TRUE(eventually([&] { return !chat->isSending(); })) << "the reply waits for nothing";
    EXPECT_TRUE(chat->isSignedOff());
    EXPECT_FALSE(chat->sendButton().isEnabled());
    EXPECT_TRUE(chat->reasonLine().isVisible());
    EXPECT_EQ(PlainByDefault::sentText(chat->reasonLine()).text.toStdString(), HostChatRules::signedOff);
    EXPECT_EQ(chat->field().toPlainText(), QStringLiteral("Checking now."));
    // The kept draft is still the member's to edit, with keys as the member types them.
    EXPECT_TRUE(chat->field().isEnabled());
    chat->field().moveCursor(QTextCursor::End);
    QTest::keyClicks(&chat->field(), " Back soon.");
    EXPECT_EQ(chat->field().toPlainText(), QStringLiteral("Checking now. Back soon."));
    EXPECT_FALSE(chat->sendButton().isEnabled());
    testing::saveLightAndDarkScreenshots(*window, QStringLiteral("host-chat-signed-off"));
    // Return in the field sends nothing either.
    const std::size_t sent = server.receivedOf<client::AdminActionMessage>().size();
    chat->send();
    EXPECT_EQ(server.receivedOf<client::AdminActionMessage>().size(), sent);

    server.setStalled(false);
    server.writeToHost("grace", "Hello?");
    const std::size_t queries = server.receivedOf<client::AdminQueryMessage>().size();
    signOn(ada, "Ada", "lovelace");
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::AdminQueryMessage>().size() > queries; }));
    ASSERT_TRUE(eventually([&] { return chat->shownMessages() == 2; }));
    EXPECT_FALSE(chat->errorLine().isVisible());
    EXPECT_FALSE(chat->reasonLine().isVisible());
    EXPECT_TRUE(chat->sendButton().isEnabled());
    chat->send();
    ASSERT_TRUE(eventually([&] { return chat->shownMessages() == 3; }));
}

// A challenge that runs out while the member is signed off is over for the server too: after signing on
// again no sheet comes up whose Accept would go nowhere. One still running waits on, and is answered.
TEST_F(SessionEnds, AChallengeThatRanOutWhileSignedOffDoesNotComeBack) {
    QWidget* main = windows->open("main");
    const auto challenge = [&](const std::string& id, int64_t expiresAt) {
        server.send("Ada", server::Challenged{.id = id,
                                              .from = "Grace",
                                              .app = "chess",
                                              .game = "blitz",
                                              .gameName = "Blitz",
                                              .expiresAt = expiresAt});
    };
    const int64_t soon = QDateTime::currentMSecsSinceEpoch() + 1'000;
    challenge("over", soon);
    ASSERT_TRUE(eventually([&] { return main->findChild<ChallengeSheet*>() != nullptr; }));
    ada->signOff();
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOff; }));
    QTest::qWait(static_cast<int>(soon - QDateTime::currentMSecsSinceEpoch()) + 100);
    signOn(ada, "Ada", "lovelace");
    QTest::qWait(50);
    EXPECT_TRUE(ada->apps().challengeInvites().empty());
    EXPECT_EQ(main->findChild<ChallengeSheet*>(), nullptr);

    // A challenge still running when the member signs on again is put up, and its Accept reaches the server.
    challenge("running", QDateTime::currentMSecsSinceEpoch() + 600'000);
    ASSERT_TRUE(eventually([&] { return main->findChild<ChallengeSheet*>() != nullptr; }));
    signOffAndOn();
    ChallengeSheet* sheet = nullptr;
    ASSERT_TRUE(eventually([&] { return (sheet = main->findChild<ChallengeSheet*>()) != nullptr; }));
    EXPECT_EQ(sheet->invite().id, "running");
    sheet->accept();
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::AnswerChallenge>().empty(); }));
    EXPECT_EQ(server.receivedOf<client::AnswerChallenge>().back().id, "running");
}

// The connection lost to a line too long: the buddy list says so while the client reconnects, and no
// longer once it is back on by itself; the host chat waits for it, saying so, and is read again.
TEST_F(SessionEnds, TheLineTooLongStripGoesOnceTheClientIsBackOnByItself) {
    // Ada's connection is the newest.
    signOffAndOn();
    QWidget* main = windows->open("main");
    auto* chat = windows->open("hostchat", "grace")->findChild<HostChatWindow*>();
    ASSERT_TRUE(eventually([&] { return chat->shownMessages() == 1; }));
    const auto* strip = main->findChild<QWidget*>("errorStrip");
    ASSERT_NE(strip, nullptr);
    server.sendRawToNewest(QByteArray(LineCodec::maxIncomingLineBytes + 1, 'x'));
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::reconnecting; }));
    EXPECT_TRUE(eventually([&] { return strip->isVisible(); }));
    EXPECT_TRUE(chat->field().isEnabled());
    EXPECT_FALSE(chat->sendButton().isEnabled());
    EXPECT_EQ(PlainByDefault::sentText(chat->reasonLine()).text.toStdString(), HostChatRules::reconnecting);
    server.writeToHost("grace", "Hello?");
    ada.timers.advance(std::chrono::seconds(1));
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOn; }));
    EXPECT_TRUE(eventually([&] { return !strip->isVisible(); }));
    EXPECT_FALSE(ada->lastError().has_value());
    EXPECT_TRUE(eventually([&] { return chat->shownMessages() == 2 && chat->reasonLine().isHidden(); }));
}

} // namespace
} // namespace velmorin
