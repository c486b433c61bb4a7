// Challenges, head-to-head records and the operators' inbox against the loopback server's own answers:
// two members signed on, one challenging the other from the menu, the other answering in the sheet
// with the records the server keeps, the profile's records line, and an operator answering a member.
#include "app/admin/admin_inbox_pane.hpp"
#include "app/admin/host_chat_rules.hpp"
#include "app/people/challenge_menu.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/people/head_to_head_row.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/operators.hpp"
#include "protocol/wire/capability.hpp"

#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace velmorin {
namespace {

// Runs real client sessions against an in-process server and checks what each side ends up
// showing. The fixture signs on two members who are each other's buddies, one of them an operator;
// a test then acts on one side, through a menu entry, a message or a stored record, and waits for
// the effect on the other. Answers arrive asynchronously, so state that depends on the server is
// polled with testing::eventually or awaited with a signal spy before it is read. Records and host
// chats are written straight into the server's store, so they have to be there before the client
// asks for them.
const AppInfo chessClub{
    .id = "chess",
    .name = "Chess Club",
    .url = "https://chess.example.net/",
    .games = std::vector<AppGame>{{.id = "blitz", .name = "Blitz", .emoji = "\u265F\uFE0F", .rated = true},
                                  {.id = "slow", .name = "Slow Chess"}}};

class ServerAnswersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sign-ons below work with a keychain held in memory, so it has to be in place before
        // the first of them and the machine's own is left alone.
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "lovelace").buddies = {"Grace"};
        server.addAccount("Grace", "hopper").buddies = {"Ada"};
        // This account exists but doesn't sign on, which is what the refusal test needs.
        server.addAccount("Bartholomew_Featherstonehaugh_the_Unbroken", "long");
        // Operators are listed by the lower-case name, the same form the tests use to look up a
        // conversation or a host chat.
        server.admin().operators = {"ada"};
        server.apps().apps = std::vector<AppInfo>{chessClub};
        signOn(ada, "Ada", "lovelace");
        signOn(grace, "Grace", "hopper");
    }

    // A failed assertion returns from this helper only, so SetUp would still go on to the next
    // sign-on. The failure is recorded as fatal, though, and gtest then skips the test body.
    void signOn(testing::Member& member, const std::string& name, const std::string& password) {
        member->signOn({.host = "127.0.0.1", .port = server.port(), .name = name, .password = password});
        ASSERT_TRUE(testing::eventually([&] { return member->state() == ChatClient::State::signedOn; }));
    }

    // The operator's inbox pane, shown.
    std::unique_ptr<AdminInboxPane> shownInbox() {
        // The pane works on Ada's own operators model and its signedOn callback captures the
        // fixture, so the pane must be gone before the fixture is. The tests hold it in a local
        // for that reason.
        auto pane = std::make_unique<AdminInboxPane>(
            AdminInboxPane::Models{.operators = ada->operators(),
                                   .signedOn = [this] { return ada->state() == ChatClient::State::signedOn; },
                                   .openChat = [](const std::string&) {}});
        pane->resize(420, 300);
        pane->show();
        return pane;
    }

    // Declared before the members, so it is built first and destroyed last: both sessions end
    // while the server they talk to still exists.
    testing::LoopbackServer server{
        testing::LoopbackServerOptions::withCapabilities({"challenges", "groupChats"})};
    testing::Member ada;
    testing::Member grace;
};

// Follows one challenge all the way round: Ada's menu entry, the server, Grace's invitation and
// sheet, her refusal, and back to the server, which then holds no open challenge.
TEST_F(ServerAnswersTest, AChallengeFromTheMenuReachesTheOtherMemberWithTheirRecordAndItsAnswerComesBack) {
    // The games come with the welcome.
    ASSERT_EQ(ada->apps().challengeGamesOffered().size(), 1U);
    // The first name is the one whose view the numbers take: 3 wins are Grace's over Ada. The
    // sheet prints wins, draws and losses in that order, and the losses left out here read as 0.
    server.apps().setRecords(
        "Grace", "Ada",
        {{.app = "chess", .games = {{.game = "blitz", .name = "Blitz", .wins = 3, .draws = 1}}}});
    const std::optional<MenuItem> menu =
        ChallengeMenu::submenu(ChallengeRules::menu(ada->apps().challengeGamesOffered(),
                                                    ada->serverSupports(Capability::challenges)),
                               [&](const AppInfo& app, const AppGame& game, bool rated) {
                                   ada->apps().challenge("Grace", app, game, rated);
                               });
    ASSERT_TRUE(menu);
    // Index 0 is the app's heading, so items[1] is Blitz, and its own items[1] is the rated
    // choice. The false handed to run isn't the rated flag; the entry brings that itself, as the
    // invitation's "rated Blitz" shows.
    menu->items[1].items[1].run(false); // Blitz, rated

    ASSERT_TRUE(testing::eventually([&] { return grace->apps().challengeInvites().size() == 1; }));
    const ChallengeInvite invite = grace->apps().challengeInvites().front();
    EXPECT_EQ(invite.from, "Ada");
    EXPECT_EQ(invite.gameName, "rated Blitz");
    // The sheet has no owner here: WA_DeleteOnClose leaves its deletion to Qt, so the pointer
    // mustn't be used once reject() has closed it.
    auto* sheet = new ChallengeSheet(grace->apps(), invite, [] { return std::chrono::system_clock::now(); });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    // The sheet asks the server for the record after it opens, so the line can be compared only
    // when the answer is in.
    ASSERT_TRUE(testing::eventually([&] { return sheet->record().has_value(); }));
    EXPECT_EQ(sheet->recordLine().text(), QStringLiteral("You're 3\u20131\u20130 against Ada at Blitz."));
    // This sheet runs on the real clock, so the number of seconds depends on how long the test
    // took and only the words after it are compared.
    EXPECT_TRUE(sheet->countdownLine().text().endsWith(QStringLiteral(" seconds to answer")))
        << sheet->countdownLine().text().toStdString();

    sheet->reject(); // Escape declines
    // The invitation leaves Grace's list at once, without waiting for the server.
    EXPECT_TRUE(grace->apps().challengeInvites().empty());
    // The server tells the challenger; Ada's conversation notes the sent challenge.
    EXPECT_TRUE(testing::eventually([&] {
        const auto lines = ada.linesWith("grace");
        return std::any_of(lines.begin(), lines.end(), [](const ChatLine& line) {
            return OutsideText::bytes(line.text).find("You challenged Grace to rated Blitz") !=
                   std::string::npos;
        });
    }));
    EXPECT_TRUE(testing::eventually([&] { return server.apps().challenges.empty(); }));
}

// Calls the model directly, with the unrated second game. The server's refusal has to end up as a
// line in the conversation with the person challenged, where Ada would look for it.
TEST_F(ServerAnswersTest, AChallengeToSomebodyNotSignedOnIsRefusedIntoTheConversation) {
    ada->apps().challenge("Bartholomew_Featherstonehaugh_the_Unbroken", chessClub, chessClub.games->at(1),
                          false);
    EXPECT_TRUE(testing::eventually([&] {
        const auto lines = ada.linesWith("bartholomew_featherstonehaugh_the_unbroken");
        return std::any_of(lines.begin(), lines.end(), [](const ChatLine& line) {
            return line.text == "Couldn't challenge Bartholomew_Featherstonehaugh_the_Unbroken: "
                                "Bartholomew_Featherstonehaugh_the_Unbroken isn't signed on.";
        });
    }));
}

TEST_F(ServerAnswersTest, TheRecordsLineShowsOneRowPerAppAndLoadsAgainWhenShownAgain) {
    // The record takes in an app called "gone" that isn't among the server's apps, so its row has
    // to fall back on the bare id. In the other row Blitz is shown by the emoji from the app list,
    // while Slow Chess, which has none, keeps its name.
    server.apps().setRecords(
        "Ada", "Grace",
        {{.app = "chess",
          .games = {{.game = "blitz", .name = "Blitz", .wins = 10, .losses = 12},
                    {.game = "slow", .name = "Slow Chess", .wins = 1, .draws = 0, .losses = 2}}},
         {.app = "gone", .games = {{.game = "x", .name = "Xiangqi", .draws = 1}}}});
    auto row = std::make_unique<HeadToHeadRow>(ada->apps(), "Grace");
    // The spy is connected before the row is shown, so a load that finishes quickly can't be
    // missed.
    QSignalSpy loaded(row.get(), &HeadToHeadRow::loaded);
    row->resize(360, 60);
    row->show();
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(row->records().size(), 2U);
    const auto titles = row->findChildren<QLabel*>("title");
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(
        titles[0]->text(),
        QStringLiteral(
            "You vs Grace on Chess Club: \u265F\uFE0F 10\u20130\u201312 \u00B7 Slow Chess 1\u20130\u20132"));
    EXPECT_EQ(titles[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(titles[1]->text(), QStringLiteral("You vs Grace on gone: Xiangqi 0\u20131\u20130"));
    // Each app's part of the row is found by the app's id as object name. Its tooltip spells the
    // game's name and the three counts out, where the title has only the emoji and figures.
    EXPECT_TRUE(row->findChild<QWidget*>("chess")->toolTip().contains(
        QStringLiteral("Blitz against Grace: 10 wins, 0 draws, 12 losses")));
    testing::saveScreenshots(*row, QStringLiteral("head-to-head-row"));

    // Moved into a rebuilt page it keeps what it has; a new row asks again.
    const std::size_t asked = server.receivedOf<client::GetAppRecords>().size();
    row->hide();
    row->show();
    // Nothing can be polled for when the point is that no request is sent, so a wrongly sent one
    // gets 50 ms to arrive before the count is compared.
    QTest::qWait(50);
    EXPECT_EQ(server.receivedOf<client::GetAppRecords>().size(), asked);
    server.apps().setRecords("Ada", "Grace", {});
    // An explicit load() does ask again, and an empty answer takes the old rows away instead of
    // leaving them up.
    row->load();
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(row->records().empty());
    EXPECT_TRUE(row->findChildren<QLabel*>("title").isEmpty());
}

TEST_F(ServerAnswersTest, AnOperatorsReplyIsFiledPushedToOperatorsAndReloadsTheInbox) {
    // Written on the server's side in Grace's name. Ada's waiting count of 1 shows that the news
    // has reached the operator's session before the pane is opened.
    server.writeToHost("Grace", "Is the server down?");
    ASSERT_TRUE(testing::eventually([&] { return ada->operators().adminWaiting().inbox == 1; }));
    const auto shownPane = shownInbox();
    AdminInboxPane& pane = *shownPane;
    ASSERT_TRUE(testing::eventually([&] { return pane.isLoaded() && pane.conversations().size() == 1; }));
    EXPECT_TRUE(pane.conversations()[0].unanswered);
    EXPECT_EQ(pane.conversations()[0].last.text, "Is the server down?");

    ada->operators().admin(AdminAction{.kind = "hostReply", .target = "grace", .text = "It's back up."},
                           [](const Answer<AdminActionResult>&) {});
    // The pushed count reloads the pane, which now shows the answer by its operator.
    EXPECT_TRUE(testing::eventually([&] {
        // The size is tested first because the list may be replaced while this is polled, and
        // indexing an empty one would be undefined.
        return pane.conversations().size() == 1 && !pane.conversations()[0].unanswered &&
               pane.conversations()[0].last.by == std::optional<std::string>("Ada");
    }));
    // The reply itself answers the row; the count the server pushes after it may come a moment later.
    EXPECT_TRUE(testing::eventually([&] { return ada->operators().adminWaiting().inbox == 0; }));
    // Grace's question and Ada's answer are kept in the one host chat.
    EXPECT_EQ(server.apps().hostChat("grace")->messages.size(), 2U);
}

// Grace writes to the hosts from her own sign-on while the operator's inbox is open: the row takes each
// new text and its age as it comes, from the model the pane shows, without asking the server again.
TEST_F(ServerAnswersTest, TheInboxRowShowsAMembersNewestTextAndItsAgeAsTheyCome) {
    server.apps().hostAccount = "Hosts";
    // Three hours is 3 * 3,600,000 = 10,800,000 ms, far enough back that its age can't read like
    // that of a message sent during the test.
    const int64_t hoursAgo = QDateTime::currentMSecsSinceEpoch() - 3 * 3'600'000;
    server.writeToHost("Grace", "Anyone there?");
    // The stored time is moved back before the pane exists, so the first list it fetches already
    // carries the old age.
    server.apps().hostChat("grace")->messages.back().at = hoursAgo;
    ASSERT_TRUE(testing::eventually([&] { return ada->operators().adminWaiting().inbox == 1; }));
    const auto shownPane = shownInbox();
    AdminInboxPane& pane = *shownPane;
    ASSERT_TRUE(testing::eventually([&] { return pane.isLoaded() && pane.list().count() == 1; }));
    // Finds the label afresh on each call, because a reload replaces the row's widgets and a kept
    // pointer would dangle.
    const auto shown = [&](const char* name) {
        return pane.list().itemWidget(pane.list().item(0))->findChild<QLabel*>(name)->text().toStdString();
    };
    const auto age = [](int64_t at) {
        return HostChatRules::relativeTime(at, QDateTime::currentMSecsSinceEpoch(), TimeTexts::localeName());
    };
    EXPECT_EQ(shown("inboxPreview"), "Anyone there?");
    EXPECT_EQ(shown("inboxTime"), age(hoursAgo));
    // Taken after the first load, as the base for showing that the new texts below cause no
    // further query.
    const std::size_t queries = server.receivedOf<client::AdminQueryMessage>().size();

    for (const std::string text : {"The server dropped me twice.", "And a third time just now."}) {
        SCOPED_TRACE(text);
        grace->conversations().sendIM("Hosts", text, {});
        ASSERT_TRUE(testing::eventually([&] { return shown("inboxPreview") == text; }))
            << shown("inboxPreview");
        const HostMessage& last = server.apps().hostChat("grace")->messages.back();
        // The pane's copy must equal the message the server stored, not merely show the same text.
        EXPECT_EQ(pane.conversations()[0].last, last);
        EXPECT_EQ(shown("inboxTime"), age(last.at));
        EXPECT_NE(shown("inboxTime"), age(hoursAgo));
    }
    EXPECT_EQ(pane.list().count(), 1);
    EXPECT_EQ(server.receivedOf<client::AdminQueryMessage>().size(), queries)
        << "no reload: the count stayed at one";

    // The next list from the server replaces the rows whole, as before.
    ada->operators().admin(AdminAction{.kind = "hostReply", .target = "grace", .text = "Looking into it."},
                           [](const Answer<AdminActionResult>&) {});
    // Exactly one more query is expected: the reply changes the waiting count, and that makes the
    // pane fetch its list again.
    EXPECT_TRUE(testing::eventually([&] {
        return server.receivedOf<client::AdminQueryMessage>().size() == queries + 1 &&
               !pane.conversations()[0].unanswered;
    }));
    // Once an operator has written last, the preview puts that operator's name before the text.
    EXPECT_EQ(shown("inboxPreview"), "Ada: Looking into it.");
}

} // namespace
} // namespace velmorin
