// Two members on the loopback server holding a group chat through its windows and sheets: started
// from the sheet, joined from the invitation, typing flags on the wire, renamed, muted and left.
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chat_sheets.hpp"
#include "app/groupchats/group_chat_window.hpp"
#include "app/groupchats/group_chats_section.hpp"
#include "app/groupchats/people_picker.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/chat_log_model.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/message_text_view.hpp"
#include "app/im/rich_field.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/least_size_support.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

namespace velmorin {
namespace {

using testing::TwoMembersTest;

// Each member has a registry of their own, so the same chat id opens one window for Ada and
// another for Grace. The tests drive one side and look for the effect on the other after a trip
// through the server, so most checks poll with `eventually` instead of reading a value straight
// away.
class GroupChatWindowTest : public TwoMembersTest {
protected:
    void SetUp() override {
        TwoMembersTest::SetUp();
        // The sheet in `startAndJoin` expects Grace in its list of buddies, so no test may begin
        // before Ada's session has her.
        ASSERT_TRUE(testing::eventually([&] { return ada->buddyList().buddies().contains("grace"); }));
        adaWindows = std::make_unique<WindowRegistry>(*ada, *ada.defaults);
        graceWindows = std::make_unique<WindowRegistry>(*grace, *grace.defaults);
        // Grace's session opens chat windows through this hook. It reaches the registry through
        // `this` when it is called.
        grace->setOpenGroupChatWindow([this](const std::string& id, WindowOpening opening) {
            graceWindows->open("groupchat", id, opening);
        });
    }

    void TearDown() override {
        // The registries were made from the two sessions, so they are destroyed first, while the
        // sessions still stand, and only then does the base class tear down.
        adaWindows.reset();
        graceWindows.reset();
        TwoMembersTest::TearDown();
    }

    // The registry hands back the top-level window and the chat's view is a child of it, hence the
    // search. GoogleTest's ASSERT macros need a function that returns void, so a null window is
    // noted with EXPECT and returned as null; each caller asserts on the result.
    GroupChatWindow* open(WindowRegistry& windows, const std::string& id) {
        QWidget* window = windows.open("groupchat", id);
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return nullptr;
        }
        // Keys and visibility checks that follow need a window that is really on the screen, not
        // just created.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window->findChild<GroupChatWindow*>();
    }

    // Grace's typing flags as the server received them.
    std::vector<bool> graceTyping() {
        // The list is built afresh on each call from everything received so far, in order. Tests
        // compare it with the full sequence since the start, so a flag sent once too often fails
        // as surely as a missing one.
        std::vector<bool> flags;
        for (const auto& entry : server.received()) {
            if (entry.connection == 2) {
                if (const auto* flag = std::get_if<client::GroupChatTyping>(&entry.message)) {
                    flags.push_back(flag->isTyping);
                }
            }
        }
        return flags;
    }

    // Starts a chat with Grace from Ada's sheet and has Grace join it; its id.
    std::string startAndJoin() {
        // Stays empty until the sheet calls `openChat`, which is how the wait below knows that the
        // chat exists.
        std::string opened;
        auto* sheet = new NewGroupChatSheet(
            ada->groupChats(), ada->buddyList(),
            {.openChat =
                 [&](const std::string& id, WindowOpening opening) {
                     opened = id;
                     adaWindows->open("groupchat", id, opening);
                 },
             .setLastError = [&](const std::string& text) { ada->setLastError(Sentence::words(text)); }});
        sheet->show();
        QListWidget& list = sheet->picker().list();
        EXPECT_EQ(list.count(), 1);
        // Grace is ticked here and typed twice below in other cases and with stray spaces, so she
        // is named three times in all. She must still count as one person who could be invited.
        list.item(0)->setCheckState(Qt::Checked);
        // Typed twice over and someone unknown: one person is missing, not three.
        sheet->picker().field().setText(" Nobody, grace ,GRACE");
        // Taken before the click, because the sheet may delete itself once it is done. The pointer
        // then turns null and the wait below never touches a dead widget; a sheet that is only
        // hidden passes too.
        const QPointer<NewGroupChatSheet> held(sheet);
        QTest::mouseClick(&sheet->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(testing::eventually([&] { return !opened.empty(); }));
        EXPECT_TRUE(testing::eventually([&] { return held.isNull() || !held->isVisible(); }));
        // An unknown name doesn't stop the chat from starting: it is opened with Grace, and the
        // miss is told in Ada's last error.
        EXPECT_EQ(ada->lastError(), "One person couldn't be invited.");

        // Grace joins from her invitation's row, which goes at once.
        GroupChatsSection section(
            grace->groupChats(), grace->buddyList(), *grace.defaults,
            {.openChat = [&](const std::string& id) { graceWindows->open("groupchat", id); },
             .showNewChat = [] {},
             .supported = [] { return true; }});
        section.show();
        EXPECT_TRUE(testing::eventually(
            [&] { return section.content().findChild<QWidget*>("invitationRow") != nullptr; }));
        // The header counts chats joined, not invitations: 0 while this one waits, 1 after the
        // join below.
        EXPECT_EQ(section.headerLabel().text(), QStringLiteral("Group Chats (0)"));
        // Collects the labels not hidden within the section. It runs anew at each poll, since rows
        // come and go between polls.
        const auto texts = [&] {
            QStringList found;
            for (const QLabel* label : section.content().findChildren<QLabel*>()) {
                if (label->isVisibleTo(&section)) {
                    found << label->text();
                }
            }
            return found;
        };
        // Rows put into the section show on the next turn of the event loop.
        EXPECT_TRUE(testing::eventually([&] { return texts().contains(QStringLiteral("Ada invited you")); }))
            << texts().join(u'|').toStdString();
        // The chat has no name of its own, so it is called by its other member: "Ada" for Grace
        // here, "Grace" in Ada's window.
        EXPECT_TRUE(texts().contains(QStringLiteral("Ada")));
        QTest::mouseClick(section.content().findChild<QPushButton*>("joinButton"), Qt::LeftButton);
        // Read straight after the click without polling: the invitation must leave the model with
        // the click. The window and the header's new count are waited for.
        EXPECT_TRUE(grace->groupChats().groupChatInvites().empty());
        EXPECT_TRUE(testing::eventually([&] { return graceWindows->find("groupchat", opened) != nullptr; }));
        EXPECT_TRUE(testing::eventually(
            [&] { return section.headerLabel().text() == QStringLiteral("Group Chats (1)"); }));
        auto* row = section.content().findChild<QWidget*>("chatRow");
        EXPECT_NE(row, nullptr);
        if (row != nullptr) {
            EXPECT_EQ(row->property("chatID").toString().toStdString(), opened);
        }
        return opened;
    }

    // Pointers, because the registries can only be made in `SetUp`, once there are sessions to
    // give them, and must go at a set moment in `TearDown`.
    std::unique_ptr<WindowRegistry> adaWindows;
    std::unique_ptr<WindowRegistry> graceWindows;
};

// The steps build on each other: the list of Grace's typing flags grows through the whole test, so
// a key added anywhere changes every later expectation.
TEST_F(GroupChatWindowTest, StartedFromTheSheetJoinedAndTalkedIn) {
    const std::string id = startAndJoin();
    GroupChatWindow* mine = open(*adaWindows, id);
    GroupChatWindow* hers = open(*graceWindows, id);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(hers, nullptr);
    // Grace's joining reaches Ada through the server. Titles and the people list are made from the
    // members, so nothing is checked before both are there.
    ASSERT_TRUE(
        testing::eventually([&] { return ada->groupChats().groupChats().at(id).members.size() == 2; }));
    EXPECT_EQ(mine->window()->windowTitle(), QStringLiteral("Grace \u2014 Group Chat"));
    auto* header = mine->findChild<HeaderStrip*>("groupChatHeader");
    ASSERT_TRUE(testing::eventually([&] { return header->title() == QStringLiteral("Grace"); }));
    // A line moves the chat's time, not its people: the list keeps its rows (marked here to tell).
    auto* people = mine->findChild<QListWidget*>("peopleList");
    // Three rows for two members: the list holds one row besides the people.
    ASSERT_EQ(people->count(), 3);
    // A list cleared and filled again would have new items without this value, and the check after
    // the message would read false.
    people->item(1)->setData(Qt::UserRole + 1, true);

    // Flags only on the edges of an empty draft.
    MessageTextView* text = hers->compose().field().view();
    // Only the first letter turns the draft from empty to not empty, so "hi" sends one flag, not
    // two.
    text->setFocus();
    QTest::keyClicks(text, "hi");
    auto* typing = mine->findChild<QLabel*>("typingLabel");
    ASSERT_TRUE(testing::eventually(
        [&] { return typing->isVisible() && typing->text() == QStringLiteral("Grace is typing\u2026"); }));
    // The second backspace empties the draft and sends false, the next draft sends one true, and
    // Return empties it again and sends false. Ten keys in all, from "hi" to Return, make the four
    // flags expected below.
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClicks(text, "  yo ");
    QTest::keyClick(text, Qt::Key_Return);
    // The draft was "  yo " and the line arrives as "yo": the spaces around a message are cut off
    // on the way.
    ASSERT_TRUE(testing::eventually([&] {
        const auto& lines = ada->groupChats().linesOf(id);
        return !lines.empty() && lines.back().text == "yo";
    }));
    ASSERT_TRUE(testing::eventually([&] {
        return graceTyping() == std::vector<bool>{true, false, true, false};
    }));
    EXPECT_FALSE(typing->isVisible());
    EXPECT_EQ(mine->log().model().lines().back().text, "yo");
    // The mark is still there after the message, so the row was kept and not made anew.
    EXPECT_TRUE(people->item(1)->data(Qt::UserRole + 1).toBool());

    // A draft of white space enables Send and sends nothing.
    hers->compose().setDraft("   ", {});
    // One typed space makes the draft four spaces long. It counts as typing, so a fifth flag,
    // true, goes out although there is nothing to send.
    QTest::keyClicks(text, " ");
    auto* send = hers->findChild<QPushButton*>("sendButton");
    EXPECT_TRUE(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    // The click neither sends nor clears: all four spaces are still there.
    EXPECT_EQ(hers->compose().draft(), "    ");

    // Closing with a draft ends the flag.
    ASSERT_TRUE(testing::eventually([&] {
        return graceTyping() == std::vector<bool>{true, false, true, false, true};
    }));
    // The fifth flag was awaited first, so the false that comes after it is the one from closing
    // the window.
    hers->window()->close();
    ASSERT_TRUE(testing::eventually(
        [&] { return graceTyping() == std::vector<bool>{true, false, true, false, true, false}; }));
    // The last flag must reach Ada too, or Grace would seem to go on typing with her window
    // closed.
    ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().typersOf(id).empty(); }));
}

// A flood trims the chat's oldest lines: the window shows the rows kept, newest last.
// Signed off, the chat is gone until the next sign-on: the words typed in it stay in sight on the page
// that says so, Send off with the reason, and they go once the chat is back.
TEST_F(GroupChatWindowTest, ADraftStaysInSightWhileSignedOffAndGoesOnceTheChatIsBack) {
    const std::string id = startAndJoin();
    GroupChatWindow* window = open(*adaWindows, id);
    ASSERT_NE(window, nullptr);
    QWidget& host = *window->window();
    auto* send = window->findChild<QPushButton*>("sendButton");
    // Held by reference through signing off and on again: the same field is moved between the
    // pages, which is how its words survive.
    ComposeField& compose = window->compose();
    testing::typeInto(host, "see you all");
    ASSERT_EQ(compose.draft(), "see you all");

    ada->signOff();
    // `chat()` is null while the session has no such chat, and that is what puts the window on its
    // absent page.
    ASSERT_TRUE(testing::eventually([&] { return window->chat() == nullptr; }));
    ASSERT_TRUE(testing::eventually([&] { return compose.isVisible(); })) << "the draft is out of sight";
    EXPECT_TRUE(window->findChild<QWidget*>("absentPage")->isAncestorOf(&compose));
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(compose.refusalLine().text(), "You're signed off. Sign on again to send.");
    testing::typeInto(host, " soon");
    // Sent to the window, so Qt passes it to whatever has the focus. Return must be refused like
    // the Send button: the draft stays whole, with the words typed while signed off.
    QTest::keyClick(host.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(compose.draft(), "see you all soon");

    signOn(ada, "Ada", "lovelace");
    ASSERT_TRUE(testing::eventually([&] { return window->chat() != nullptr; }));
    // Waited for apart from the chat, since the button may follow the model a little later.
    ASSERT_TRUE(testing::eventually([&] { return send->isEnabled(); }));
    EXPECT_FALSE(window->findChild<QWidget*>("absentPage")->isAncestorOf(&compose));
    QTest::keyClick(host.windowHandle(), Qt::Key_Return);
    // One line holds the words typed before signing off and those typed while off.
    ASSERT_TRUE(testing::eventually([&] {
        const std::vector<ChatLine> lines = grace->groupChats().linesOf(id);
        return !lines.empty() && lines.back().text == "see you all soon";
    }));
}

// A draft of several lines typed into a window at its least size: the window's least height grows with
// the field, which stays whole inside it, through the split beside the people list and the page stack.
TEST_F(GroupChatWindowTest, AtItsLeastSizeTheWindowHoldsEveryLineOfTheDraft) {
    const std::string id = startAndJoin();
    GroupChatWindow* mine = open(*adaWindows, id);
    ASSERT_NE(mine, nullptr);
    QWidget& host = *mine->window();
    // The field is measured empty and at the window's least size, so `oneLine` is its height with
    // no room to spare.
    testing::atLeastSize(host);
    auto* field = mine->compose().findChild<RichField*>();
    auto* view = field->findChild<QTextEdit*>();
    ASSERT_NE(view, nullptr);
    const int oneLine = field->height();
    QTest::keyClicks(view, QStringLiteral("A draft long enough for a few lines of the window at its least "
                                          "size, with some words to spare and then some more words after "
                                          "those, and a few more still, and then a last few for luck"));
    // The window is shrunk again at each poll, so that the field can only get taller by raising
    // the window's least height, not by using room left over. More than twice `oneLine` means the
    // draft has really wrapped over several lines.
    ASSERT_TRUE(testing::eventually([&] {
        testing::atLeastSize(host);
        return field->height() > 2 * oneLine;
    })) << "the draft's lines";
    // The field lies deep in nested layouts, so its rectangle is put into the window's coordinates
    // before the two are compared.
    const QRect inWindow(field->mapTo(&host, QPoint(0, 0)), field->size());
    EXPECT_TRUE(host.rect().contains(inWindow))
        << inWindow.bottom() << " in a window " << host.height() << " high";
}

TEST_F(GroupChatWindowTest, AfterAFloodTheLogShowsTheNewestLinesKept) {
    const std::string id = startAndJoin();
    GroupChatWindow* mine = open(*adaWindows, id);
    ASSERT_NE(mine, nullptr);
    // Ten lines more than the kept and trimmed counts together, so that the oldest lines must have
    // been let go by the end.
    constexpr int64_t sent = KeptLines::keptLines + KeptLines::trimmedLines + 10;
    for (int64_t seq = 1; seq <= sent; ++seq) {
        // The server sends these itself, so Grace's session takes no part. Ids are distinct, and
        // `seq` and `at` rise together, so both give the order of sending.
        server.send("Ada", server::GroupChatMessageMessage{.message = {.id = "f" + std::to_string(seq),
                                                                       .seq = 1'000 + seq,
                                                                       .chat = id,
                                                                       .kind = "message",
                                                                       .from = "Grace",
                                                                       .text = "line " + std::to_string(seq),
                                                                       .at = 1'700'000'000'000 + seq}});
    }
    const ChatLogModel& shown = mine->log().model();
    // Lines arrive in order, so once the last one shows, the earlier ones have been dealt with as
    // well.
    ASSERT_TRUE(testing::eventually([&] {
        return !shown.lines().empty() && shown.lines().back().text == "line " + std::to_string(sent);
    }));
    const std::vector<ChatLine>& kept = ada->groupChats().linesOf(id);
    ASSERT_LT(kept.size(), KeptLines::keptLines + KeptLines::trimmedLines);
    // The window must drop the same lines as the session: equal counts first, then equal ids row
    // by row, so that a shift by one is caught.
    ASSERT_EQ(shown.lines().size(), kept.size());
    for (std::size_t row = 0; row < kept.size(); ++row) {
        ASSERT_EQ(shown.lines()[row].id, kept[row].id) << row;
    }
    EXPECT_EQ(shown.lines().front().text,
              "line " + std::to_string(sent - static_cast<int64_t>(kept.size()) + 1));
}

TEST_F(GroupChatWindowTest, KeysTypedAsTheWindowOpensGoToTheMessage) {
    const std::string id = startAndJoin();
    // Opened through the registry and not with `open`, which waits only until the window is
    // exposed. Keys go to the active window, so this test waits for that.
    QWidget* window = adaWindows->open("groupchat", id);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A space on the menu button would open the invite sheet instead.
    testing::typeInto(*window, "hi all");
    auto* mine = window->findChild<GroupChatWindow*>();
    EXPECT_EQ(mine->compose().draft(), "hi all");
    EXPECT_EQ(window->findChild<GroupChatInviteSheet*>(), nullptr);
}

// The server makes this chat up and sends it to Ada alone; Grace and the sheets have no part in
// it.
TEST_F(GroupChatWindowTest, OnlyMembersTypeAndACrowdTypingIsOneLine) {
    GroupChat crowd{.id = "crowd", .name = "Crowd"};
    for (int i = 0; i < 3000; ++i) {
        crowd.members.push_back(
            {.name = "typer" + std::to_string(i), .number = 100 + i, .avatar = "🙂", .online = true});
    }
    crowd.members.push_back({.name = "Ada", .number = 1, .avatar = "🙂", .online = true});
    server.send("Ada", server::GroupChatState{.chat = crowd});
    ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().groupChats().contains("crowd"); }));
    GroupChatWindow* mine = open(*adaWindows, "crowd");
    ASSERT_NE(mine, nullptr);
    auto* typing = mine->findChild<QLabel*>("typingLabel");

    // Names from outside the chat, or flags for a chat the member isn't in, count for nothing.
    server.send("Ada", server::GroupChatTyping{.chat = "crowd", .from = "Stranger", .isTyping = true});
    server.send("Ada", server::GroupChatTyping{.chat = "elsewhere", .from = "typer1", .isTyping = true});
    // Matches the member "typer7" whatever the case, but is kept and shown as it was sent.
    server.send("Ada", server::GroupChatTyping{.chat = "crowd", .from = "TYPER7", .isTyping = true});
    // The two flags that must be ignored were sent before this one, so they have been handled by
    // the time the label shows.
    ASSERT_TRUE(testing::eventually([&] { return typing->isVisible(); }));
    EXPECT_EQ(typing->text(), QStringLiteral("TYPER7 is typing\u2026"));
    EXPECT_EQ(ada->groupChats().typersOf("crowd"), std::set<std::string>{"TYPER7"});
    EXPECT_TRUE(ada->groupChats().typersOf("elsewhere").empty());

    // Three thousand start at once: one line naming the first nineteen and counting the rest.
    for (int i = 0; i < 3000; ++i) {
        server.send("Ada", server::GroupChatTyping{
                               .chat = "crowd", .from = "typer" + std::to_string(i), .isTyping = true});
    }
    // 3,001 and not 3,000, because "TYPER7" and "typer7" are separate entries in the set. The
    // longer limit leaves time for 3,000 messages.
    ASSERT_TRUE(
        testing::eventually([&] { return ada->groupChats().typersOf("crowd").size() == 3001; }, 60'000));
    // 3,001 typers less the 19 named leaves 2,982.
    ASSERT_TRUE(testing::eventually(
        [&] { return typing->text().endsWith(QStringLiteral(" and 2982 more are typing\u2026")); }));
    const QString line = typing->text();
    // The names come in the set's order, by bytes: capitals before small letters, and "typer10",
    // "typer100" and "typer1000" before "typer2".
    EXPECT_TRUE(line.startsWith(QStringLiteral("TYPER7, typer0, typer1, typer10, typer100, typer1000, ")));
    // Nineteen names have eighteen commas between them; "and" comes before the count without one.
    EXPECT_EQ(line.count(QStringLiteral(", ")), 18);
    EXPECT_FALSE(line.contains(QStringLiteral("Stranger")));

    // Anyone may stop.
    server.send("Ada", server::GroupChatTyping{.chat = "crowd", .from = "Stranger", .isTyping = false});
    // Takes out only the entry spelled this way, so 3,000 are left, "typer7" among them. The stop
    // from a stranger changes nothing.
    server.send("Ada", server::GroupChatTyping{.chat = "crowd", .from = "TYPER7", .isTyping = false});
    ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().typersOf("crowd").size() == 3000; }));
}

TEST_F(GroupChatWindowTest, RenamedMutedAndLeftFromTheMenu) {
    const std::string id = startAndJoin();
    GroupChatWindow* mine = open(*adaWindows, id);
    ASSERT_NE(mine, nullptr);

    mine->rename();
    GroupChatRenameSheet* renaming = mine->renameSheet();
    ASSERT_NE(renaming, nullptr);
    // Empty although the window is titled "Grace": that title comes from the members, and the
    // field holds only a name given to the chat.
    EXPECT_EQ(renaming->nameField().text(), QString());
    // The spaces at both ends must be gone from the name that both members get.
    renaming->nameField().setText(QStringLiteral("  Friday Night Crew "));
    QTest::mouseClick(&renaming->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::eventually(
        [&] { return ada->groupChats().groupChats().at(id).name == "Friday Night Crew"; }));
    ASSERT_TRUE(testing::eventually(
        [&] { return grace->groupChats().groupChats().at(id).name == "Friday Night Crew"; }));
    EXPECT_EQ(mine->window()->windowTitle(), QStringLiteral("Friday Night Crew \u2014 Group Chat"));

    // The mute label follows the stored chat only.
    mine->menu().popup({0, 0});
    mine->menu().hide();
    QAction* mute = nullptr;
    for (QAction* action : mine->menu().actions()) {
        if (action->text() == QStringLiteral("Mute Notifications")) {
            mute = action;
        }
        // This menu belongs to the chat's own window, where a command to open it would have no
        // use.
        EXPECT_NE(action->text(), QStringLiteral("Open"));
    }
    ASSERT_NE(mute, nullptr);
    mute->trigger();
    ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().groupChats().at(id).muted == true; }));
    auto* header = mine->findChild<HeaderStrip*>("groupChatHeader");
    // The bell struck through stands only in the header; the window's title keeps the bare name.
    EXPECT_EQ(header->title(), QStringLiteral("Friday Night Crew \U0001F515"));
    EXPECT_EQ(mine->window()->windowTitle(), QStringLiteral("Friday Night Crew \u2014 Group Chat"));
    // Muting is each member's own setting. Grace's copy may have no value at all, which counts as
    // not muted.
    EXPECT_FALSE(grace->groupChats().groupChats().at(id).muted.value_or(false));

    // An invitation refused for an unknown name shows the server's words.
    mine->invite();
    GroupChatInviteSheet* inviting = mine->inviteSheet();
    ASSERT_NE(inviting, nullptr);
    // Ada's only buddy is already in the chat, so there is nobody left to offer.
    EXPECT_EQ(inviting->picker().list().count(), 0);
    inviting->picker().field().setText(QStringLiteral("Nobody, Noone"));
    QTest::mouseClick(&inviting->confirmButton(), Qt::LeftButton);
    // With nobody to invite, the sheet stays open and gives one sentence for each unknown name.
    ASSERT_TRUE(testing::eventually([&] { return inviting->errorLine().isVisible(); }));
    EXPECT_EQ(inviting->errorLine().text(),
              QStringLiteral("Nobody is called Nobody. Nobody is called Noone."));
    inviting->reject();

    // Leaving stands apart in red; the other commands keep the text colour.
    mine->menu().popup({0, 0});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mine->menu()));
    const QImage drawn = mine->menu().grab().toImage();
    // Counts the red pixels in the row of the item with this title, in the picture of the menu
    // taken above.
    const auto redPixels = [&](const QString& title) {
        for (QAction* action : mine->menu().actions()) {
            if (action->text() != title) {
                continue;
            }
            int red = 0;
            const QRect row = mine->menu().actionGeometry(action);
            for (int y = row.top(); y <= row.bottom(); ++y) {
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    // Red must lead both green and blue by more than 80. A pixel of 200, 60, 60
                    // counts; black, white and the greys of smoothed text have equal parts and
                    // never do.
                    red += pixel.red() > pixel.green() + 80 && pixel.red() > pixel.blue() + 80 ? 1 : 0;
                }
            }
            return red;
        }
        // Without this failure a missing item would only give 0, which the check on "Rename" would
        // take for a pass.
        ADD_FAILURE() << "no item " << title.toStdString();
        return 0;
    };
    EXPECT_GT(redPixels(QStringLiteral("Leave Group Chat")), 20);
    EXPECT_EQ(redPixels(QStringLiteral("Rename\u2026")), 0);
    mine->menu().hide();
    // Leaving is reached as the menu's last action, so a command added after it would be triggered
    // here instead.
    mine->menu().actions().back()->trigger();
    auto* pages = mine->findChild<QStackedWidget*>();
    ASSERT_TRUE(testing::eventually([&] { return pages->currentIndex() == 1; }));
    EXPECT_EQ(mine->findChild<QLabel*>("absentTitle")->text(), QStringLiteral("Not in This Group Chat"));
    // Leaving doesn't close the window: it stays and says why the chat is gone.
    EXPECT_TRUE(mine->isVisible());
}

} // namespace
} // namespace velmorin
