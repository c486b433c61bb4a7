// The operators' inbox and host chat: their words as tables, then an operator signed on to the
// loopback server, whose answers the test scripts, reading the inbox, answering a member and seeing
// the server's pushes.
#include "app/admin/admin_inbox_pane.hpp"
#include "app/admin/host_chat_rules.hpp"
#include "app/admin/host_chat_window.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::TwoMembersTest;

HostMessage message(int64_t id, bool fromMember, std::string text, std::optional<std::string> by = std::nullopt) {
    return HostMessage{.id = id, .fromMember = fromMember, .text = std::move(text), .at = 1'700'000'000'000 + id * 60'000,
                       .by = std::move(by)};
}

TEST(HostChatRulesTest, Words) {
    EXPECT_EQ(HostChatRules::hostName(std::nullopt), "Velmorin");
    EXPECT_EQ(HostChatRules::hostName(HostAccount{.name = "Hosts", .number = 1}), "Hosts");
    EXPECT_EQ(HostChatRules::emptyTitle(false), "Loading\u2026");
    EXPECT_EQ(HostChatRules::emptyTitle(true), "No Messages Yet");
    EXPECT_EQ(HostChatRules::emptyDescription("Velmorin"),
              "When members message Velmorin, it lands here for every operator to answer.");
    const auto conversation = [](HostMessage last) { return HostConversation{.name = "Bob", .number = 7, .last = std::move(last)}; };
    EXPECT_EQ(HostChatRules::preview(conversation(message(1, true, "help?"))).sent(), "help?");
    EXPECT_EQ(HostChatRules::preview(conversation(message(1, false, "hi", "Rita"))).sent(), "Rita: hi");
    EXPECT_EQ(HostChatRules::preview(conversation(message(1, false, "hi"))).sent(), "Welcome: hi");
    // The message runs on as one line; a copy gives its line break back.
    const OutsideText::Sentence twoLines = HostChatRules::preview(conversation(message(1, false, "one\ntwo", "Rita")));
    EXPECT_EQ(OutsideText::joinedShown(OutsideText::mixedLine(twoLines.pieces)), QStringLiteral("Rita: one two"));
    EXPECT_EQ(twoLines.sent(), "Rita: one\ntwo");

    EXPECT_EQ(HostChatRules::title("Velmorin", "bob"), OutsideText::Sentence().outside("Velmorin").words(" \u2194 ").outside("bob"));
    EXPECT_EQ(HostChatRules::subtitle("Velmorin"), "You're answering as Velmorin; other operators see it was you");
    EXPECT_EQ(HostChatRules::placeholder("Velmorin"), "Reply as Velmorin");
    EXPECT_EQ(HostChatRules::author(message(1, true, ""), "bob", "Velmorin"), "bob");
    EXPECT_EQ(HostChatRules::author(message(1, false, ""), "bob", "Velmorin"), "Velmorin");
    EXPECT_EQ(HostChatRules::byline(message(1, true, "")), std::nullopt);
    EXPECT_EQ(HostChatRules::byline(message(1, false, "", "Rita")), "\u00B7 Rita");
    EXPECT_EQ(HostChatRules::byline(message(1, false, "")), "\u00B7 sent automatically");
    EXPECT_EQ(HostChatRules::reply(" \n\t"), std::nullopt);
    EXPECT_EQ(HostChatRules::reply("  two\nlines \n"), "two\nlines");

    const int64_t now = 1'700'000'000'000;
    EXPECT_EQ(HostChatRules::relativeTime(now - 86'400'000, now, "en_US"), "yesterday");
    EXPECT_EQ(HostChatRules::relativeTime(now - 5 * 60'000, now, "en_US"), "5 minutes ago");
    EXPECT_EQ(HostChatRules::relativeTime(now - 3 * 3'600'000, now, "en_US"), "3 hours ago");
    EXPECT_FALSE(HostChatRules::messageTime(now, "en_US").empty());
}

class HostChatTest : public TwoMembersTest {
protected:
    void SetUp() override {
        TwoMembersTest::SetUp();
        server.setStalled(true);
    }

    // The tag of the n-th (from 1) client message of case T that reached the server.
    template <class T> std::optional<std::pair<T, int64_t>> nth(std::size_t n) {
        std::size_t seen = 0;
        for (const auto& entry : server.received()) {
            if (const T* found = std::get_if<T>(&entry.message); found != nullptr && entry.tag && ++seen == n) {
                return std::pair<T, int64_t>(*found, *entry.tag);
            }
        }
        return std::nullopt;
    }
    template <class T> std::pair<T, int64_t> waitFor(std::size_t n) {
        EXPECT_TRUE(testing::eventually([&] { return nth<T>(n).has_value(); }));
        return nth<T>(n).value_or(std::pair<T, int64_t>{});
    }
    template <class T> std::size_t count() {
        std::size_t seen = 0;
        while (nth<T>(seen + 1)) {
            ++seen;
        }
        return seen;
    }
};

TEST_F(HostChatTest, TheInboxLoadsOnAppearingOnItsCountAndOnRefresh) {
    std::vector<std::string> opened;
    AdminInboxPane pane({.operators = ada->operators(),
                         .signedOn = [this] { return ada->state() == ChatClient::State::signedOn; },
                         .openChat = [&](const std::string& member) { opened.push_back(member); }});
    pane.resize(420, 400);
    pane.show();
    EXPECT_EQ(testing::child<QLabel>(pane, "inboxEmptyTitle")->text(), QStringLiteral("Loading\u2026"));
    EXPECT_EQ(testing::child<QLabel>(pane, "inboxEmptyText")->text(),
              QStringLiteral("When members message Velmorin, it lands here for every operator to answer."));
    const auto [query, tag] = waitFor<client::AdminQueryMessage>(1);
    EXPECT_EQ(query.query, AdminQuery{.kind = "inbox"});
    HostConversation waiting{.name = "BobTheBuilder", .number = 7, .avatar = "\U0001F477", .last = message(1, true, "help?"), .unanswered = true};
    HostConversation answered{.name = "Cy", .number = 8, .avatar = "\U0001F431", .last = message(2, false, "done", "Rita")};
    server.send("Ada", server::AdminDataMessage{.data = AdminData{.inbox = std::vector<HostConversation>{waiting, answered}}}, tag);
    ASSERT_TRUE(testing::eventually([&] { return pane.list().count() == 2; }));
    const QWidget* first = pane.list().itemWidget(pane.list().item(0));
    EXPECT_TRUE(first->findChild<QLabel*>("inboxName")->font().bold());
    // The badge follows the name, not the time at the far edge.
    const auto* firstName = first->findChild<QLabel*>("inboxName");
    const auto* badge = first->findChild<QLabel*>("waitingBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_LT(badge->x(), firstName->x() + QFontMetrics(firstName->font()).horizontalAdvance("BobTheBuilder") + 16);
    const QWidget* second = pane.list().itemWidget(pane.list().item(1));
    EXPECT_FALSE(second->findChild<QLabel*>("inboxName")->font().bold());
    EXPECT_EQ(second->findChild<QLabel*>("waitingBadge"), nullptr);
    EXPECT_EQ(second->findChild<QLabel*>("inboxPreview")->text(), QStringLiteral("Rita: done"));
    testing::saveScreenshots(pane, QStringLiteral("admin-inbox"));

    QTest::mouseClick(pane.list().viewport(), Qt::LeftButton, {}, pane.list().visualItemRect(pane.list().item(0)).center());
    EXPECT_EQ(opened, std::vector<std::string>{"bobthebuilder"});

    // Another counter changing asks nothing; the inbox's count does.
    server.send("Ada", server::AdminWaiting{.reports = 3, .pictures = 0});
    ASSERT_TRUE(testing::eventually([&] { return ada->operators().adminWaiting().reports == 3; }));
    EXPECT_EQ(count<client::AdminQueryMessage>(), 1U);
    server.send("Ada", server::AdminWaiting{.reports = 3, .pictures = 0, .inbox = 2});
    const auto [again, againTag] = waitFor<client::AdminQueryMessage>(2);
    // A refusal is an empty, loaded inbox.
    server.send("Ada", server::Error{.message = "No."}, againTag);
    ASSERT_TRUE(testing::eventually([&] { return pane.list().count() == 0 && pane.isLoaded(); }));
    EXPECT_EQ(testing::child<QLabel>(pane, "inboxEmptyTitle")->text(), QStringLiteral("No Messages Yet"));
    testing::saveScreenshots(pane, QStringLiteral("admin-inbox-empty"));

    QTest::mouseClick(&pane.refreshButton(), Qt::LeftButton);
    waitFor<client::AdminQueryMessage>(3);
}

TEST_F(HostChatTest, AReplyWaitsForItsAnswerAndShowsOnlyWhenPushed) {
    ada->operators().setHost(HostAccount{.name = "Hosts", .number = 1});
    HostChatWindow window(ada->operators(), "bob");
    window.resize(420, 440);
    window.show();
    const auto [query, tag] = waitFor<client::AdminQueryMessage>(1);
    EXPECT_EQ(query.query, (AdminQuery{.kind = "inboxConversation", .text = "bob"}));
    server.send("Ada",
                server::AdminDataMessage{.data = AdminData{.hostMessages = std::vector<HostMessage>{
                                                               message(1, true, "Is the lobby down?"),
                                                               message(2, false, "Welcome to Velmorin!")}}},
                tag);
    ASSERT_TRUE(testing::eventually([&] { return window.shownMessages() == 2; }));

    EXPECT_FALSE(window.sendButton().isEnabled());
    window.field().setPlainText(QStringLiteral(" \n "));
    EXPECT_FALSE(window.sendButton().isEnabled());
    window.field().setPlainText(QStringLiteral("  It's back up. "));
    EXPECT_TRUE(window.sendButton().isEnabled());
    QTest::keyClick(&window.field(), Qt::Key_Return);
    const auto [reply, replyTag] = waitFor<client::AdminActionMessage>(1);
    EXPECT_EQ(reply.action, (AdminAction{.kind = "hostReply", .target = "bob", .text = "It's back up."}));
    EXPECT_FALSE(window.sendButton().isEnabled());
    // Return waits as the button does.
    QTest::keyClick(&window.field(), Qt::Key_Return);
    server.send("Ada", server::Error{.message = "That member is gone."}, replyTag);
    ASSERT_TRUE(testing::eventually([&] { return window.errorLine().isVisible(); }));
    EXPECT_EQ(window.errorLine().text(), QStringLiteral("That member is gone."));
    EXPECT_EQ(window.field().toPlainText(), QStringLiteral("  It's back up. "));
    EXPECT_EQ(count<client::AdminActionMessage>(), 1U);

    QTest::mouseClick(&window.sendButton(), Qt::LeftButton);
    const auto [second, secondTag] = waitFor<client::AdminActionMessage>(2);
    server.send("Ada", server::AdminDone{.message = "Sent."}, secondTag);
    ASSERT_TRUE(testing::eventually([&] { return window.field().toPlainText().isEmpty(); }));
    EXPECT_FALSE(window.errorLine().isVisible());
    EXPECT_EQ(window.shownMessages(), 2);

    // The reply comes back as a push, once however often it is pushed.
    const HostMessage pushed = message(3, false, "It's back up.", "Ada");
    server.send("Ada", server::HostMessageMessage{.member = "bob", .message = pushed});
    server.send("Ada", server::HostMessageMessage{.member = "bob", .message = pushed});
    ASSERT_TRUE(testing::eventually([&] { return window.shownMessages() == 3; }));
    QTest::qWait(50);
    EXPECT_EQ(window.shownMessages(), 3);
    testing::saveScreenshots(window, QStringLiteral("host-chat"));
}

} // namespace
} // namespace velmorin
