// No window is left waiting on the server, and no window of one account acts as another: signing on as
// someone else closes the last account's conversations, a refused join says why, and a group chat
// window after a sign-off says so.
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chat_window.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/im_window.hpp"
#include "app/rooms/room_window.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QLabel>
#include <QStackedWidget>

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

TEST_F(WindowsLeftWaiting, AnotherAccountSigningOnClosesTheLastAccountsConversations) {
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

    // Signed off, the windows stay and say so.
    ada->signOff();
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOff; }));
    EXPECT_EQ(page(room), "closedPage");
    EXPECT_EQ(room->findChild<RoomWindow*>()->closedReason(), "You were signed off.");
    EXPECT_EQ(chat->findChild<QLabel*>("absentText")->text(), "You were signed off.");
    EXPECT_EQ(windows->find("im", "grace"), toGrace);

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
    EXPECT_EQ(server.receivedOf<client::Typing>().size(), typingBefore) << "Linus told Grace that Ada stopped typing";
}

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

} // namespace
} // namespace velmorin
