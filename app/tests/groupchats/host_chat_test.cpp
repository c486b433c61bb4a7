// The operators' inbox and host chat: their words as tables, then an operator signed on to the
// loopback server, whose answers the test scripts, reading the inbox, answering a member and seeing
// the server's pushes.
#include "app/admin/admin_inbox_pane.hpp"
#include "app/admin/host_chat_rules.hpp"
#include "app/admin/host_chat_window.hpp"
#include "app/im/chat_log.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/light_and_dark.hpp"
#include "app/tests/widget_work_count.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::TwoMembersTest;

HostMessage message(int64_t id, bool fromMember, std::string text,
                    std::optional<std::string> by = std::nullopt) {
    return HostMessage{.id = id,
                       .fromMember = fromMember,
                       .text = std::move(text),
                       .at = 1'700'000'000'000 + id * 60'000,
                       .by = std::move(by)};
}

TEST(HostChatRulesTest, Words) {
    EXPECT_EQ(HostChatRules::hostName(std::nullopt), "Velmorin");
    EXPECT_EQ(HostChatRules::hostName(HostAccount{.name = "Hosts", .number = 1}), "Hosts");
    EXPECT_EQ(HostChatRules::emptyTitle(false), "Loading\u2026");
    EXPECT_EQ(HostChatRules::emptyTitle(true), "No Messages Yet");
    EXPECT_EQ(HostChatRules::emptyDescription("Velmorin").sent(),
              "When members message Velmorin, it lands here for every operator to answer.");
    const auto conversation = [](HostMessage last) {
        return HostConversation{.name = "Bob", .number = 7, .last = std::move(last)};
    };
    EXPECT_EQ(HostChatRules::preview(conversation(message(1, true, "help?"))).sent(), "help?");
    EXPECT_EQ(HostChatRules::preview(conversation(message(1, false, "hi", "Rita"))).sent(), "Rita: hi");
    EXPECT_EQ(HostChatRules::preview(conversation(message(1, false, "hi"))).sent(), "Welcome: hi");
    // The message runs on as one line; a copy gives its line break back.
    const Sentence twoLines = HostChatRules::preview(conversation(message(1, false, "one\ntwo", "Rita")));
    EXPECT_EQ(OutsideText::joinedShown(OutsideText::mixedLine(twoLines)), QStringLiteral("Rita: one two"));
    EXPECT_EQ(twoLines.sent(), "Rita: one\ntwo");

    EXPECT_EQ(HostChatRules::title("Velmorin", "bob"),
              Sentence::outside("Velmorin") + " \u2194 " + Sentence::outside("bob"));
    EXPECT_EQ(HostChatRules::subtitle("Velmorin").sent(),
              "You're answering as Velmorin; other operators see it was you");
    EXPECT_EQ(HostChatRules::placeholder("Velmorin").sent(), "Reply as Velmorin");
    // The host's name is the server's: in each of the operators' sentences it is a piece of its own, so
    // that an override in it can't turn the words around it.
    const OutsideWords turned("Ve\u202Ermorin");
    for (const Sentence& sentence :
         {HostChatRules::emptyDescription(turned), HostChatRules::subtitle(turned),
          HostChatRules::placeholder(turned), HostChatRules::title(turned, "bob")}) {
        SCOPED_TRACE(sentence.sent());
        const std::vector<Sentence::Piece> pieces = sentence.pieces();
        ASSERT_FALSE(pieces.empty());
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [](const Sentence::Piece& piece) {
            return piece.outside && piece.text == "Ve\u202Ermorin";
        }));
        EXPECT_FALSE(std::any_of(pieces.begin(), pieces.end(), [](const Sentence::Piece& piece) {
            return !piece.outside && piece.text.find("\u202E") != std::string_view::npos;
        }));
        EXPECT_FALSE(OutsideText::shownSentence(sentence).contains(QStringLiteral("\u202Ermorin,")));
    }
    EXPECT_EQ(HostChatRules::author(message(1, true, ""), "bob", "Velmorin"), "bob");
    EXPECT_EQ(HostChatRules::author(message(1, false, ""), "bob", "Velmorin"), "Velmorin");
    EXPECT_EQ(HostChatRules::byline(message(1, true, "")), std::nullopt);
    EXPECT_EQ(HostChatRules::byline(message(1, false, "", "Rita")), "\u00B7 " + Sentence::outside("Rita"));
    EXPECT_EQ(HostChatRules::byline(message(1, false, ""))->sent(), "\u00B7 sent automatically");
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
            if (const T* found = std::get_if<T>(&entry.message);
                found != nullptr && entry.tag && ++seen == n) {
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

    HostChatWindow::Models models() { return SessionModels::hostChatWindow(*ada, *ada.defaults); }

    // What a copy of a row gives: the row under the pointer, selected whole and copied as a member does.
    static QString copyOfRow(ChatLog& log, int row) {
        log.verticalScrollBar()->setValue(log.verticalScrollBar()->value() + log.rowRect(row).top());
        QTest::mouseMove(log.viewport(), log.rowRect(row).topLeft() + QPoint(20, 6));
        QTextEdit* editor = log.rowEditor();
        if (editor == nullptr) {
            return QStringLiteral("(no row under the pointer)");
        }
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(editor->viewport(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor->viewport(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        // A click lets the selection go, and with it the row.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
        return copied;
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
    HostConversation waiting{.name = "BobTheBuilder",
                             .number = 7,
                             .avatar = "\U0001F477",
                             .last = message(1, true, "help?"),
                             .unanswered = true};
    HostConversation answered{
        .name = "Cy", .number = 8, .avatar = "\U0001F431", .last = message(2, false, "done", "Rita")};
    server.send("Ada",
                server::AdminDataMessage{
                    .data = AdminData{.inbox = std::vector<HostConversation>{waiting, answered}}},
                tag);
    ASSERT_TRUE(testing::eventually([&] { return pane.list().count() == 2; }));
    const QWidget* first = pane.list().itemWidget(pane.list().item(0));
    EXPECT_TRUE(first->findChild<QLabel*>("inboxName")->font().bold());
    // The badge follows the name, not the time at the far edge.
    const auto* firstName = first->findChild<QLabel*>("inboxName");
    const auto* badge = first->findChild<QLabel*>("waitingBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_LT(badge->x(),
              firstName->x() + QFontMetrics(firstName->font()).horizontalAdvance("BobTheBuilder") + 16);
    const QWidget* second = pane.list().itemWidget(pane.list().item(1));
    EXPECT_FALSE(second->findChild<QLabel*>("inboxName")->font().bold());
    EXPECT_EQ(second->findChild<QLabel*>("waitingBadge"), nullptr);
    EXPECT_EQ(second->findChild<QLabel*>("inboxPreview")->text(), QStringLiteral("Rita: done"));
    testing::saveScreenshots(pane, QStringLiteral("admin-inbox"));

    // A row opens as the desktop opens one, on a double-click or Return; a click only chooses it.
    const QPoint firstRow = pane.list().visualItemRect(pane.list().item(0)).center();
    QTest::mouseClick(pane.list().viewport(), Qt::LeftButton, {}, firstRow);
    EXPECT_TRUE(opened.empty());
    QTest::mouseDClick(pane.list().viewport(), Qt::LeftButton, {}, firstRow);
    // The name as it was sent: the window shows it so, and finds an open one by its lower case.
    EXPECT_EQ(opened, std::vector<std::string>{"BobTheBuilder"});
    QTest::keyClick(&pane.list(), Qt::Key_Down);
    QTest::keyClick(&pane.list(), Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<std::string>{"BobTheBuilder", "Cy"}));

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

// A reply an operator sent, pushed to every operator, answers its row at once: its badge and bold go
// without a Refresh, and come back with the member's next message.
TEST_F(HostChatTest, APushedReplyAnswersItsInboxRowAndTheMembersNextMessageMakesItWaitAgain) {
    AdminInboxPane pane({.operators = ada->operators(),
                         .signedOn = [this] { return ada->state() == ChatClient::State::signedOn; },
                         .openChat = [](const std::string&) {}});
    pane.resize(420, 400);
    pane.show();
    const auto [query, tag] = waitFor<client::AdminQueryMessage>(1);
    HostConversation waiting{.name = "Bob",
                             .number = 7,
                             .avatar = "\U0001F477",
                             .last = message(1, true, "help?"),
                             .unanswered = true};
    server.send("Ada",
                server::AdminDataMessage{.data = AdminData{.inbox = std::vector<HostConversation>{waiting}}},
                tag);
    const auto row = [&] {
        return pane.list().count() == 1 ? pane.list().itemWidget(pane.list().item(0)) : nullptr;
    };
    const auto badged = [&] {
        return row() != nullptr && row()->findChild<QLabel*>("waitingBadge") != nullptr;
    };
    const auto bold = [&] {
        return row() != nullptr && row()->findChild<QLabel*>("inboxName")->font().bold();
    };
    ASSERT_TRUE(testing::eventually([&] { return badged(); }));
    EXPECT_TRUE(bold());

    server.send("Ada",
                server::HostMessageMessage{.member = "Bob", .message = message(2, false, "On it.", "Rita")});
    ASSERT_TRUE(testing::eventually([&] { return row() != nullptr && !badged(); }))
        << "still waiting after the reply";
    EXPECT_FALSE(bold());
    EXPECT_FALSE(ada->operators().inbox().front().unanswered);
    EXPECT_EQ(row()->findChild<QLabel*>("inboxPreview")->text(), QStringLiteral("Rita: On it."));

    server.send("Ada", server::HostMessageMessage{.member = "bob",
                                                  .message = message(3, true, "Thanks, and one more thing")});
    ASSERT_TRUE(testing::eventually([&] { return badged(); }));
    EXPECT_TRUE(bold());
    // Nothing was asked again for it.
    EXPECT_EQ(count<client::AdminQueryMessage>(), 1U);
}

TEST_F(HostChatTest, AReplyWaitsForItsAnswerAndShowsOnlyWhenPushed) {
    ada->operators().setHost(HostAccount{.name = "Hosts", .number = 1});
    HostChatWindow window(models(), "bob");
    window.resize(420, 440);
    window.show();
    const auto [query, tag] = waitFor<client::AdminQueryMessage>(1);
    EXPECT_EQ(query.query, (AdminQuery{.kind = "inboxConversation", .text = "bob"}));
    server.send(
        "Ada",
        server::AdminDataMessage{
            .data = AdminData{.hostMessages =
                                  std::vector<HostMessage>{message(1, true, "Is the lobby down?"),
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
    ASSERT_TRUE(testing::eventually([&] { return !window.log().isGliding(); }));
    testing::saveLightAndDarkScreenshots(window, QStringLiteral("host-chat"));
    // Each line reads as sent, the operator who wrote a host-side one after the account's name.
    EXPECT_EQ(copyOfRow(window.log(), 0), QStringLiteral("bob: Is the lobby down?"));
    EXPECT_EQ(copyOfRow(window.log(), 1),
              QStringLiteral("Hosts \u00B7 sent automatically: Welcome to Velmorin!"));
    EXPECT_EQ(copyOfRow(window.log(), 2), QStringLiteral("Hosts \u00B7 Ada: It's back up."));
    // Dated, whatever the member chose for conversations' timestamps.
    EXPECT_FALSE(window.log().rowFor(2).time.isEmpty());
}

// Every line the server pushed for a member shows in the member's chat once and in time order, whether
// it came before the window opened, while the talk loaded, or after, and whether or not the loaded talk
// holds it; another member's push stays out of it.
TEST_F(HostChatTest, EveryPushedLineShowsInItsChatOnceInOrderWhenEverItCame) {
    const auto push = [&](const std::string& member, const HostMessage& pushed) {
        server.send("Ada", server::HostMessageMessage{.member = member, .message = pushed});
    };
    push("Grace", message(10, true, "before the window"));
    push("grace", message(11, true, "newer message number 3"));
    push("Grace", message(10, true, "before the window"));
    push("Bob", message(12, true, "to another talk"));
    HostChatWindow window(models(), "grace");
    window.resize(420, 440);
    window.show();
    const auto [query, tag] = waitFor<client::AdminQueryMessage>(1);
    push("Grace", message(13, true, "while it loads"));
    push("Grace", message(2, false, "the server's too", "Rita"));
    server.send(
        "Ada",
        server::AdminDataMessage{
            .data = AdminData{.hostMessages =
                                  std::vector<HostMessage>{message(1, true, "Hello! Can I host a meetup?"),
                                                           message(2, false, "the server's too", "Rita"),
                                                           message(10, true, "before the window")}}},
        tag);
    push("Grace", message(14, false, "after", "Rita"));
    const auto talk = [&] {
        std::vector<int64_t> ids;
        for (const HostMessage& kept : ada->operators().hostChats().at("grace")) {
            ids.push_back(kept.id);
        }
        return ids;
    };
    ASSERT_TRUE(testing::eventually([&] { return window.shownMessages() == 6; })) << window.shownMessages();
    EXPECT_EQ(talk(), (std::vector<int64_t>{1, 2, 10, 11, 13, 14}));
    EXPECT_TRUE(
        window.log().rowFor(3).document->toPlainText().endsWith(QStringLiteral("newer message number 3")));

    // Opened again, the talk loads again and keeps what it was given meanwhile.
    HostChatWindow again(models(), "grace");
    again.show();
    const auto [second, secondTag] = waitFor<client::AdminQueryMessage>(2);
    push("Grace", message(15, true, "while it loads again"));
    server.send("Ada",
                server::AdminDataMessage{.data = AdminData{.hostMessages = std::vector<HostMessage>{message(
                                                               1, true, "Hello! Can I host a meetup?")}}},
                secondTag);
    ASSERT_TRUE(testing::eventually([&] { return again.shownMessages() == 7; })) << again.shownMessages();
    EXPECT_EQ(talk(), (std::vector<int64_t>{1, 2, 10, 11, 13, 14, 15}));
}

// A member's talk opened by the name as sent shows it so; an operator's 500-letter name is cut as any name
// is, and a copy gives it whole.
TEST_F(HostChatTest, NamesShowAsSentAndCut) {
    HostChatWindow window(models(), "Grace");
    window.resize(420, 440);
    window.show();
    const auto [query, tag] = waitFor<client::AdminQueryMessage>(1);
    EXPECT_EQ(query.query.text, "grace");
    const std::string longName(500, 'R');
    server.send("Ada",
                server::AdminDataMessage{
                    .data = AdminData{.hostMessages =
                                          std::vector<HostMessage>{message(1, true, "hi"),
                                                                   message(2, false, "hello", longName)}}},
                tag);
    ASSERT_TRUE(testing::eventually([&] { return window.shownMessages() == 2; }));
    ASSERT_TRUE(testing::eventually([&] { return !window.log().isGliding(); }));
    EXPECT_TRUE(window.log().rowFor(0).document->toPlainText().startsWith(QStringLiteral("Grace: ")));
    const QString shown = window.log().rowFor(1).document->toPlainText();
    EXPECT_LT(shown.size(), 200) << "the operator's name is cut to one line";
    EXPECT_TRUE(shown.endsWith(QStringLiteral(": hello")));
    EXPECT_LT(window.log().rowRect(1).height(), 5 * QFontMetrics(window.font()).lineSpacing());
    EXPECT_EQ(copyOfRow(window.log(), 1), QString::fromStdString("Velmorin \u00B7 " + longName + ": hello"));
}

// A flood of pushes into an open talk: each is one row of the log, laid out only if it shows, however long
// the talk has grown; the talk keeps its newest lines as every conversation does, and the window ends on
// the last one, whose copy is the text as sent.
TEST_F(HostChatTest, AFloodOfPushesCostsTheSameForEachAndEndsOnTheLastLine) {
    HostChatWindow window(models(), "Grace");
    window.resize(420, 440);
    window.show();
    const auto [query, tag] = waitFor<client::AdminQueryMessage>(1);
    server.send("Ada",
                server::AdminDataMessage{
                    .data = AdminData{.hostMessages = std::vector<HostMessage>{message(1, true, "hi")}}},
                tag);
    ASSERT_TRUE(testing::eventually([&] { return window.shownMessages() == 1; }));
    const auto talk = [&]() -> const std::vector<HostMessage>& {
        return ada->operators().hostChats().at("grace");
    };
    const auto flood = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            server.send("Ada", server::HostMessageMessage{
                                   .member = "Grace",
                                   .message = message(1000 + i, true, "flood line " + std::to_string(i))});
        }
        EXPECT_TRUE(testing::eventually([&] { return talk().back().id == 1000 + to - 1; }, 120'000));
        EXPECT_TRUE(testing::eventually([&] { return !window.log().isGliding(); }));
    };
    // Past the first trims the talk is as long as it gets; from there a block of pushes twice as long
    // costs at most twice the rows built and no more widgets, where a widget per line, or the log
    // rebuilt for each push, would cost with the talk's length at every push.
    flood(0, 1000);
    testing::WidgetWorkCount work(window);
    const int builtBefore = window.log().rowsBuilt();
    flood(1000, 4000);
    const int firstBuilt = window.log().rowsBuilt() - builtBefore;
    const int firstWidgets = work.widgetsMade();
    flood(4000, 10'000);
    const int secondBuilt = window.log().rowsBuilt() - builtBefore - firstBuilt;
    EXPECT_GT(firstBuilt, 0);
    // The rows built with a block follow how many turns it took to come in, which a loaded machine varies.
    EXPECT_LE(secondBuilt, 2 * firstBuilt + firstBuilt / 2);
    // No row is built twice while the lines only come.
    EXPECT_LE(secondBuilt, 6000 + ChatLog::mostKeptRows);
    EXPECT_LE(work.widgetsMade() - firstWidgets, firstWidgets + 10);
    EXPECT_LE(window.log().keptRows(), ChatLog::mostKeptRows + 50);
    EXPECT_LT(talk().size(), KeptLines::keptLines + KeptLines::trimmedLines);
    EXPECT_GE(talk().size(), KeptLines::keptLines);
    EXPECT_EQ(window.shownMessages(), static_cast<int>(talk().size()));
    // A repeat of a kept line adds nothing.
    server.send("Ada", server::HostMessageMessage{.member = "grace", .message = talk().back()});
    const std::string last = "the end \u05E9\u05DC\u05D5\u05DD e\u0301\u00A0:) *bold*";
    server.send("Ada", server::HostMessageMessage{.member = "grace", .message = message(20'000, true, last)});
    ASSERT_TRUE(testing::eventually([&] { return talk().back().id == 20'000; }));
    EXPECT_EQ(talk()[talk().size() - 2].id, 10'999);
    EXPECT_EQ(window.shownMessages(), static_cast<int>(talk().size()));
    // The view ends on the last line, and a copy of it gives what was sent.
    ChatLog& log = window.log();
    ASSERT_TRUE(testing::eventually([&] {
        return !log.isGliding() && log.verticalScrollBar()->value() == log.verticalScrollBar()->maximum() &&
               log.verticalScrollBar()->maximum() > 0;
    }));
    const int lastRow = window.shownMessages() - 1;
    EXPECT_TRUE(log.viewport()->rect().contains(log.rowRect(lastRow).bottomLeft() - QPoint(0, 1)));
    EXPECT_TRUE(log.rowFor(lastRow).document->toPlainText().contains(QStringLiteral("*bold*")))
        << "drawn as sent";
    EXPECT_EQ(copyOfRow(log, lastRow), QString::fromStdString("Grace: " + last));
}

// A selected row of the inbox reads in the highlight's own text colour, its preview and time too, as the
// Reports and Members lists' rows do.
TEST_F(HostChatTest, TheInboxsSelectedRowReadsOnTheHighlight) {
    AdminInboxPane pane({.operators = ada->operators(),
                         .signedOn = [this] { return ada->state() == ChatClient::State::signedOn; }});
    pane.resize(420, 400);
    pane.show();
    const auto [query, tag] = waitFor<client::AdminQueryMessage>(1);
    HostConversation waiting{.name = "Grace", .number = 7, .avatar = "G", .last = message(1, true, "help?")};
    server.send(
        "Ada",
        server::AdminDataMessage{.data = AdminData{.inbox = std::vector<HostConversation>{waiting, waiting}}},
        tag);
    ASSERT_TRUE(testing::eventually([&] { return pane.list().count() == 2; }));
    pane.list().item(0)->setSelected(true);
    const QWidget* selected = pane.list().itemWidget(pane.list().item(0));
    const QWidget* other = pane.list().itemWidget(pane.list().item(1));
    for (const QLabel* label : selected->findChildren<QLabel*>()) {
        if (label->objectName() == "waitingBadge" || label->text().isEmpty()) {
            continue;
        }
        const QColor ink = label->palette().color(label->foregroundRole());
        EXPECT_EQ(ink, pane.list().palette().color(QPalette::HighlightedText)) << label->text().toStdString();
    }
    const auto* preview = other->findChild<QLabel*>("inboxPreview");
    EXPECT_EQ(preview->palette().color(preview->foregroundRole()),
              pane.list().palette().color(QPalette::PlaceholderText));
    // Chosen again, the other row takes the highlight and the first gives it back.
    pane.list().item(1)->setSelected(true);
    pane.list().item(0)->setSelected(false);
    EXPECT_EQ(preview->palette().color(preview->foregroundRole()),
              pane.list().palette().color(QPalette::HighlightedText));
}

} // namespace
} // namespace velmorin
