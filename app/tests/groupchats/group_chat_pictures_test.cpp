// The group-chat window and its sheets drawn with sample data, long unbroken names included, at 1x
// and 2x into screenshots/.
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chat_sheets.hpp"
#include "app/groupchats/group_chat_window.hpp"
#include "app/groupchats/group_chats_section.hpp"
#include "app/groupchats/people_picker.hpp"
#include "app/im/chat_log.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

namespace velmorin {
namespace {

using testing::TwoMembersTest;

// Draws the group-chat window, its sheets and the list of chats with made-up data, saves a picture
// of each and checks a few sizes on the way. Most of the data is sent by the loopback server to
// Ada's session, so it takes the usual path through the model into the widgets, and the test waits
// for it there before drawing. It is all one test whose order matters: the same window serves from
// the first picture to the last, and its chat is left only at the end.
const std::string longName = "Bartholomew_Featherstonehaugh_the_Unbroken_Screenname";

// The id and the members' numbers are repeated in line() below and have to be changed together
// with it. The long-named member has no online value, and one more person is invited but hasn't
// joined, so the people list has each kind to draw.
GroupChat sample() {
    return GroupChat{
        .id = "pic-1",
        .name = "Averyveryverylongunbrokengroupchatnamewithoutany",
        .members = {{.name = "Ada", .number = 1001, .avatar = "\U0001F98A", .online = true},
                    {.name = "Grace", .number = 1002, .avatar = "\U0001F419", .online = true},
                    {.name = longName, .number = 1003, .avatar = "\U0001F426"}},
        .invited = std::vector<GroupChatMember>{{.name = "Linus", .number = 1004, .avatar = "\U0001F427"}},
        .muted = true,
        .lastAt = 1'700'000'000'000};
}

// Each line from the number the chat lists for its sender.
GroupChatMessage line(int64_t seq, std::string from, std::string kind, std::string text) {
    // Everybody but the long-named member gets 1002, which is Grace's number in sample(), so this
    // helper suits only lines from those two.
    const int64_t number = from == longName ? 1003 : 1002;
    return GroupChatMessage{.id = "l" + std::to_string(seq),
                            .seq = seq,
                            .chat = "pic-1",
                            .kind = std::move(kind),
                            .from = std::move(from),
                            .fromNumber = number,
                            .text = std::move(text),
                            .at = 1'700'000'000'000 + seq * 60'000};
}

class GroupChatPicturesTest : public TwoMembersTest {};

TEST_F(GroupChatPicturesTest, WindowAndSheets) {
    WindowRegistry windows(*ada, *ada.defaults);
    server.send("Ada", server::GroupChatState{.chat = sample()});
    // The window is opened by the chat's id, so the chat has to be in the model first.
    ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().groupChats().contains("pic-1"); }));
    QWidget* window = windows.open("groupchat", "pic-1");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The registry hands back the outer window; the chat's own widget sits inside it and carries
    // the sheets and the log.
    auto* chat = window->findChild<GroupChatWindow*>();
    server.send(
        "Ada",
        server::GroupChatHistory{
            .chat = "pic-1",
            .messages = {line(1, "Grace", "joined", ""), line(2, "Grace", "message", "Friday at eight?"),
                         line(3, longName, "message", "Sounds good, I'll bring the board games."),
                         line(4, "Grace", "renamed", "Averyveryverylongunbrokengroupchatnamewithoutany")}});
    server.send("Ada", server::GroupChatTyping{.chat = "pic-1", .from = "Grace", .isTyping = true});
    server.send("Ada", server::GroupChatTyping{.chat = "pic-1", .from = longName, .isTyping = true});
    ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().typersOf("pic-1").size() == 2; }));
    // Joining and renaming take a row each, just as messages do, so four lines give four rows.
    ASSERT_TRUE(testing::eventually([&] { return chat->log().model().rowCount() == 4; }));
    window->resize(620, 420);
    testing::saveScreenshots(*window, QStringLiteral("groupchat-window"));

    chat->invite();
    ASSERT_NE(chat->inviteSheet(), nullptr);
    // The error is set by hand, without anything being sent, so that the picture includes the line
    // it takes up.
    chat->inviteSheet()->showError("Nobody is called Zed. That group chat is full.");
    testing::saveScreenshots(*chat->inviteSheet(), QStringLiteral("groupchat-invite-sheet"));
    // Each sheet is dismissed before the next one opens, so that they don't pile up on the window.
    chat->inviteSheet()->reject();

    chat->rename();
    ASSERT_NE(chat->renameSheet(), nullptr);
    testing::saveScreenshots(*chat->renameSheet(), QStringLiteral("groupchat-rename-sheet"));
    chat->renameSheet()->reject();

    // The callbacks can stay empty because the sheet is only drawn and rejected; no chat is
    // started from it.
    auto* start =
        new NewGroupChatSheet(ada->groupChats(), ada->buddyList(), {.openChat = {}, .setLastError = {}});
    start->show();
    start->showError("Pick at least one person.");
    testing::saveScreenshots(*start, QStringLiteral("groupchat-new-sheet"));
    // The field's long placeholder shows whole, and the invitees' envelope is no taller than a line.
    const QLineEdit& others = start->picker().field();
    // The placeholder's drawn width must leave at least 12 pixels of the field free, or its end
    // could be cut off.
    EXPECT_LE(QFontMetrics(others.font()).horizontalAdvance(others.placeholderText()), others.width() - 12);
    const auto* people = window->findChild<QListWidget*>("peopleList");
    ASSERT_NE(people, nullptr);
    EXPECT_LE(people->iconSize().height(), people->fontMetrics().height());
    start->reject();

    // A second chat that differs where the list does: no name, so its title has to come from
    // something else, three unread messages, not muted, and a lastAt 100 seconds after that of
    // sample().
    GroupChat other = sample();
    other.id = "pic-2";
    other.name = "";
    other.unread = 3;
    other.muted = false;
    other.lastAt = 1'700'000'100'000;
    server.send("Ada", server::GroupChatState{.chat = other});
    ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().groupChats().contains("pic-2"); }));
    // Invitations are put straight into the model, one with a long inviter's name and one with no
    // inviter, to draw both wordings.
    ada->groupChats().setGroupChatInvites(
        {{.chat = other, .from = longName}, {.chat = sample(), .from = std::nullopt}});
    GroupChatsSection section(ada->groupChats(), ada->buddyList(), *ada.defaults,
                              {.openChat = {}, .showNewChat = {}, .supported = [] { return true; }});
    section.show();
    // Its rows show on the next turn of the event loop; then it takes the height they need.
    QTest::qWait(50);
    // heightForWidth gives -1 for a widget whose height doesn't depend on its width; the size hint
    // is used then.
    section.resize(300, section.heightForWidth(300) > 0 ? section.heightForWidth(300)
                                                        : section.sizeHint().height());
    testing::saveScreenshots(section, QStringLiteral("groupchats-section"));

    server.send("Ada", server::GroupChatLeft{.chat = "pic-1"});
    // Leaving turns the window's stack to its second page. The picture waits for that, or it would
    // still show the conversation.
    ASSERT_TRUE(testing::eventually([&] { return chat->findChild<QStackedWidget*>()->currentIndex() == 1; }));
    testing::saveScreenshots(*window, QStringLiteral("groupchat-window-left"));
}

} // namespace
} // namespace velmorin
