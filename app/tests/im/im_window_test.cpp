// The IM window: its status line as a table, then two members on the loopback server talking through
// it, typing, buzzing, warning, blocking and renaming.
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/im_window.hpp"
#include "app/im/im_window_rules.hpp"
#include "app/im/message_text_view.hpp"
#include "app/im/rich_field.hpp"
#include "app/people/profile_rules.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/services/e2e_link.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::TwoMembersTest;

TEST(IMWindowRulesTest, StatusText) {
    const Date now = dateFromSeconds(1'700'000'000);
    const int64_t nowMs = 1'700'000'000'000;
    const auto presence = [](Status status) {
        Presence p;
        p.name = "Alice";
        p.status = status;
        return p;
    };
    Presence offlineWarned = presence(Status::offline);
    offlineWarned.warning = 10;
    Presence idle = presence(Status::idle);
    idle.idleSince = nowMs - 125 * 60'000;
    Presence idleActive = presence(Status::idle);
    idleActive.activity = Activity{.kind = "music", .title = "Song"};
    Presence awayNoMessage = presence(Status::away);
    Presence awayWithCustom = presence(Status::away);
    awayWithCustom.awayMessage = "lunch";
    awayWithCustom.custom = CustomStatus{.text = "Gaming"};
    Presence busyActive = presence(Status::online);
    busyActive.custom = CustomStatus{.text = "On the phone", .emoji = "\U0001F4DE", .busy = true};
    busyActive.activity = Activity{.kind = "game", .title = "Chess"};
    Presence pendingWarned = presence(Status::online);
    pendingWarned.pending = true;
    pendingWarned.warning = 5;
    Presence online = presence(Status::online);
    online.activity = Activity{.kind = "watching", .title = "News"};

    struct Case {
        Presence presence;
        std::string text;
    };
    for (const Case& test : std::vector<Case>{
             {offlineWarned,
              "Offline \u00B7 messages will be delivered when they sign on \u00B7 Warning: 10%"},
             {idle, "Idle for 2 hours 5 minutes"},
             {presence(Status::idle), "Idle"},
             {idleActive, "Idle"},
             {awayNoMessage, "Away: "},
             {awayWithCustom, "Away: lunch"},
             {busyActive, "\U0001F4DE On the phone (busy) \u00B7 \U0001F3AE Chess"},
             {pendingWarned, "Waiting for them to accept your buddy request \u00B7 Warning: 5%"},
             {online, "\U0001F4FA News"},
             {presence(Status::online), "Online"},
         }) {
        EXPECT_EQ(IMWindowRules::statusText(test.presence, now).sent(), test.text);
    }
    // A buddy's away message ends before the warning that follows it.
    testing::expectWordsKept(
        [&](const std::string& away) {
            Presence warned = awayNoMessage;
            warned.awayMessage = away;
            warned.warning = 10;
            return IMWindowRules::statusText(warned, now);
        },
        {"Away: ", " \u00B7 Warning: 10%"});
    EXPECT_EQ(IMWindowRules::title("Alice", 42), Sentence::outside("Alice") + "  #42");
    EXPECT_EQ(IMWindowRules::title("Alice", std::nullopt), Sentence::outside("Alice"));
    EXPECT_TRUE(IMWindowRules::isBuzzCommand(" \t/BUZZ  "));
    EXPECT_FALSE(IMWindowRules::isBuzzCommand("/buzz me"));
    EXPECT_FALSE(IMWindowRules::isBuzzCommand("\n/buzz"));

    std::vector<ChatLine> lines{ChatLine::make({.from = "ALICE", .text = "hi", .time = now}),
                                ChatLine::make({.from = "Alice", .text = "hi", .time = now}),
                                ChatLine::make({.from = "me", .text = "yo", .time = now})};
    EXPECT_EQ(IMWindowRules::displayName("alice", std::nullopt, lines), "Alice");
    EXPECT_EQ(IMWindowRules::displayName("alice", std::nullopt, {}), "alice");
    // The name shown before stays once the list is gone, when it is this buddy's.
    EXPECT_EQ(IMWindowRules::displayName("alice", std::nullopt, {}, "Alice"), "Alice");
    EXPECT_EQ(IMWindowRules::displayName("alice", std::nullopt, lines, "ALICE"), "Alice");
    EXPECT_EQ(IMWindowRules::displayName("alice", std::nullopt, {}, "Bob"), "alice");
}

class IMWindowTest : public TwoMembersTest {
protected:
    using TwoMembersTest::TwoMembersTest;

    void SetUp() override {
        TwoMembersTest::SetUp();
        ASSERT_TRUE(testing::eventually([&] { return ada->buddyList().buddies().contains("grace"); }));
        windows = std::make_unique<WindowRegistry>(*ada, *ada.defaults);
    }

    void TearDown() override {
        windows.reset();
        TwoMembersTest::TearDown();
    }

    IMWindow* open(const std::string& name) {
        QWidget* window = windows->open("im", name);
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window->findChild<IMWindow*>();
    }

    // Ada's messages of a case, in order, once a later ping has reached the server.
    template <class T> std::vector<T> sentByAda() {
        std::vector<T> found;
        for (const auto& entry : server.received()) {
            if (entry.connection == 1) {
                if (const T* message = std::get_if<T>(&entry.message)) {
                    found.push_back(*message);
                }
            }
        }
        return found;
    }

    // A message under Grace's name from Mallory's number, as a server rewritten on the way gives it,
    // turns Grace's conversation to Mallory's account. Her number and Mallory's.
    std::pair<int64_t, int64_t> turnGraceToAnotherAccount() {
        server.addAccount("Mallory", "mallory");
        const int64_t other = server.account("Mallory")->number;
        server.send(
            "Ada",
            server::Im{.from = "Grace", .text = "new number, same me", .id = "m-other", .fromNumber = other});
        EXPECT_TRUE(testing::eventually([&] { return ada.linesWith("grace").size() == 2; }));
        return {server.account("Grace")->number, other};
    }

    std::unique_ptr<WindowRegistry> windows;
};

TEST_F(IMWindowTest, TypingNoticesFollowTheDraftsEmptiness) {
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->window()->windowTitle(), QStringLiteral("Grace \u2014 Instant Message"));
    MessageTextView* text = im->compose().field().view();
    text->setFocus();
    QTest::keyClicks(text, "hi");
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClicks(text, "x");
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return sentByAda<client::Im>().size() == 1; }));
    ASSERT_TRUE(testing::eventually([&] { return sentByAda<client::Typing>().size() == 4; }));
    const auto notices = sentByAda<client::Typing>();
    std::vector<bool> states;
    for (const auto& notice : notices) {
        EXPECT_EQ(notice.to, "Grace");
        states.push_back(notice.isTyping);
    }
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(im->compose().draft(), "");
    ASSERT_TRUE(testing::eventually([&] { return grace->conversations().typing().empty(); }));

    // Closing with a draft ends the notice too.
    QTest::keyClicks(text, "unsent");
    ASSERT_TRUE(testing::eventually([&] { return sentByAda<client::Typing>().size() == 5; }));
    im->window()->close();
    ASSERT_TRUE(testing::eventually([&] { return sentByAda<client::Typing>().size() == 6; }));
    EXPECT_FALSE(sentByAda<client::Typing>().back().isTyping);
}

TEST_F(IMWindowTest, SendsStyledDraftsAndBuzzes) {
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    auto* send = testing::child<QPushButton>(*im, "sendButton");
    EXPECT_FALSE(send->isEnabled());
    im->compose().setDraft("  /BUZZ ", {});
    im->compose().field().view()->setFocus();
    QTest::keyClick(im->compose().field().view(), Qt::Key_End);
    QTest::keyClicks(im->compose().field().view(), " ");
    EXPECT_TRUE(send->isEnabled());
    send->click();
    ASSERT_TRUE(testing::eventually([&] { return sentByAda<client::Buzz>().size() == 1; }));
    EXPECT_EQ(sentByAda<client::Buzz>().front().to, "Grace");
    EXPECT_TRUE(sentByAda<client::Im>().empty());

    im->compose().setDraft("red words", {TextStyle::Span{.from = 0, .to = 3, .color = "#ff0000"}});
    QTest::keyClicks(im->compose().field().view(), "!");
    // Clicked, Send leaves the keys in the compose field, where the member goes on writing.
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(testing::eventually([&] {
        const auto lines = grace.linesWith("ada");
        return !lines.empty() && lines.back().text == "red words!";
    }));
    EXPECT_EQ(im->window()->focusWidget(), im->compose().field().view());
    const ChatLine line = grace.linesWith("ada").back();
    ASSERT_TRUE(line.style && line.style->spans);
    EXPECT_EQ(*line.style->spans, (std::vector{TextStyle::Span{.from = 0, .to = 3, .color = "#ff0000"}}));
}

TEST_F(IMWindowTest, AReceivedBuzzShakesTheWindowThroughNinePlaces) {
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    QWidget* window = im->window();
    window->move(200, 150);
    QTest::qWait(20);
    const QPoint origin = window->pos();
    std::vector<QPoint> places;
    struct Recorder : QObject {
        std::vector<QPoint>* places;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Move) {
                places->push_back(static_cast<QWidget*>(watched)->pos());
            }
            return false;
        }
    } recorder;
    recorder.places = &places;
    window->installEventFilter(&recorder);
    grace->conversations().buzz("Ada");
    ASSERT_TRUE(testing::eventually([&] { return places.size() >= 9; }, 5'000));
    std::vector<int> offsets;
    for (const QPoint& place : places) {
        EXPECT_EQ(place.y(), origin.y());
        offsets.push_back(place.x() - origin.x());
    }
    EXPECT_EQ(offsets, (std::vector<int>{-12, 12, -10, 10, -7, 7, -4, 4, 0}));
    window->removeEventFilter(&recorder);
}

TEST_F(IMWindowTest, WarnBlockAndUnblockThroughTheInfoMenu) {
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    const auto trigger = [&](const QString& text) {
        emit im->infoMenu().aboutToShow();
        for (QAction* action : im->infoMenu().actions()) {
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    server.setStalled(true);
    ASSERT_TRUE(trigger(QStringLiteral("Warn Grace\u2026")));
    auto* dialog = im->findChild<QMessageBox*>(QStringLiteral("warnDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("Warn Grace?"));
    for (QAbstractButton* button : dialog->buttons()) {
        if (button->text() == QStringLiteral("Warn Anonymously")) {
            button->click();
        }
    }
    ASSERT_TRUE(testing::eventually([&] { return sentByAda<client::Warn>().size() == 1; }));
    EXPECT_TRUE(sentByAda<client::Warn>().front().anonymous);
    std::optional<int64_t> tag;
    for (const auto& entry : server.received()) {
        if (std::holds_alternative<client::Warn>(entry.message)) {
            tag = entry.tag;
        }
    }
    server.send("Ada", server::WarnSent{.name = "Grace", .level = 15}, tag);
    ASSERT_TRUE(testing::eventually(
        [&] { return im->findChild<QMessageBox*>(QStringLiteral("warnResult")) != nullptr; }));
    EXPECT_EQ(im->findChild<QMessageBox*>(QStringLiteral("warnResult"))->text(),
              QStringLiteral("You warned Grace anonymously. Their warning level is now 15%."));
    server.setStalled(false);

    ASSERT_TRUE(trigger(QStringLiteral("Block Grace")));
    ASSERT_TRUE(testing::eventually([&] { return sentByAda<client::Block>().size() == 1; }));
    server.send("Ada", server::Blocked{.list = {BlockedMember{.name = "Grace", .number = 1002}}});
    ASSERT_TRUE(testing::eventually([&] { return ada->buddyList().isBlocked("Grace"); }));
    EXPECT_FALSE(im->blockedSlot()->isHidden());
    EXPECT_FALSE(im->compose().isEnabled() && im->compose().parentWidget()->isEnabled());
    EXPECT_TRUE(im->compose().field().view()->isReadOnly());
    // Someone else blocked as well: she stays blocked here.
    server.send("Ada", server::Blocked{.list = {BlockedMember{.name = "Grace", .number = 1002},
                                                BlockedMember{.name = "Zed", .number = 1009}}});
    ASSERT_TRUE(testing::eventually([&] { return ada->buddyList().isBlocked("Zed"); }));
    EXPECT_FALSE(im->blockedSlot()->isHidden());
    EXPECT_FALSE(im->compose().parentWidget()->isEnabled());
    ASSERT_TRUE(trigger(QStringLiteral("Unblock Grace")));
    ASSERT_TRUE(testing::eventually([&] { return sentByAda<client::Unblock>().size() == 1; }));
    server.send("Ada", server::Blocked{});
    ASSERT_TRUE(testing::eventually([&] { return !ada->buddyList().isBlocked("Grace"); }));
    EXPECT_TRUE(im->blockedSlot()->isHidden());
    EXPECT_TRUE(im->compose().parentWidget()->isEnabled());

    ASSERT_TRUE(trigger(QStringLiteral("Report Grace\u2026")));
    ASSERT_TRUE(im->reporting());
    EXPECT_EQ(im->reporting()->name, "Grace");
    EXPECT_EQ(im->reporting()->source, "this conversation");
}

// Get Info shows the buddy under the name as sent, while the lower-cased key still finds the window.
TEST_F(IMWindowTest, GetInfoShowsTheBuddysNameAsSent) {
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    // No profile yet to name her: the window shows the name it was opened by.
    ASSERT_FALSE(ada->buddyList().profiles().contains("grace"));
    im->findChild<QToolButton*>(QStringLiteral("infoButton"))->click();
    QWidget* info = windows->find("profile", "GRACE");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Grace: Info"));
}

TEST_F(IMWindowTest, AfterSigningOffTheWindowKeepsTheBuddysShownName) {
    // Nothing said yet: only the list spelled her name, and it is gone at sign-off.
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    const QString title = QStringLiteral("Grace \u2014 Instant Message");
    EXPECT_EQ(im->window()->windowTitle(), title);
    ada->signOff();
    ASSERT_TRUE(testing::eventually([&] { return ada->buddyList().buddies().empty(); }));
    EXPECT_EQ(im->displayName(), "Grace");
    EXPECT_EQ(im->window()->windowTitle(), title);
}

// Reconnecting, a send is answered by the session with the words that it is reconnecting, which it is.
// Signed off by the member, nothing reconnects: Send is off and says why, Return keeps the words, and
// the draft waits in the window until the next sign-on.
TEST_F(IMWindowTest, SendSaysWhyItWaitsAndTheDraftStaysWhileSignedOff) {
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    QWidget& window = *im->window();
    auto* send = im->findChild<QPushButton*>("sendButton");
    QLabel& why = im->compose().refusalLine();
    const auto lines = [&] { return ada.linesWith("grace"); };

    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return ada->state() == ChatClient::State::reconnecting; }));
    testing::typeInto(window, "are you there");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(why.isVisible());
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    ASSERT_EQ(lines().size(), 1U);
    EXPECT_EQ(lines()[0].delivery,
              ChatLineDelivery::failed("Not connected. Reconnecting, try again in a moment."));

    auto* buzz = im->findChild<QToolButton*>("buzzButton");
    EXPECT_FALSE(buzz->isEnabled()) << "a buzz would go nowhere";
    // Typed as a command, the buzz that can't go says so in the conversation.
    testing::typeInto(window, "/buzz");
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    ASSERT_EQ(lines().size(), 2U);
    EXPECT_EQ(lines()[1].text, "Not connected. Reconnecting, try again in a moment.");

    ada->signOff();
    testing::typeInto(window, "later then");
    EXPECT_EQ(im->compose().draft(), "later then");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(why.isVisible());
    EXPECT_EQ(why.text(), "You're signed off. Sign on again to send.");
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(im->compose().draft(), "later then");
    EXPECT_EQ(lines().size(), 2U) << "nothing is said to have failed that the member couldn't send";

    signOn(ada, "Ada", "lovelace");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(why.isVisible());
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    // The server took it (Grace, dropped too, is still on her way back).
    ASSERT_TRUE(testing::eventually([&] {
        return lines().size() == 3 && lines()[2].text == "later then" &&
               lines()[2].delivery.state() != ChatLineDelivery::State::sending;
    }));
    EXPECT_NE(lines()[2].delivery.state(), ChatLineDelivery::State::failed);
    // Grace back on, a buzz can reach her again.
    grace.timers.advance(std::chrono::seconds(3));
    EXPECT_TRUE(testing::eventually([&] { return buzz->isEnabled(); }));
}

TEST_F(IMWindowTest, ARenamedBuddyIsLookedUpByTheNewKeyAndOpenedByTheOldName) {
    ada->conversations().setRenamedKeys({{"bob", "robert"}});
    IMWindow* im = open("bob");
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->key(), "robert");
    EXPECT_EQ(im->displayName(), "robert");
    EXPECT_TRUE(ada->conversations().conversations().contains("robert"))
        << "the conversation starts under the new key";
    grace->sendIM("Ada", "hello", {});
    ASSERT_TRUE(testing::eventually([&] { return !ada.linesWith("grace").empty(); }));
    EXPECT_EQ(im->log().model().rowCount(), 0) << "another conversation";
}

// A message under Grace's name from another account's number (as a server rewritten on the way gives
// it) turns her conversation to that account, with a warning naming both numbers, whether her window
// was open already or opens on that first message. A reply by name would reach the Grace the server
// lists, whom the window does not show: it is not sent, and says why, until the listed Grace writes
// again and the window is hers once more. Ada encrypts, so the window's lock looks up the keys under
// the name, which name the listed Grace.
class EncryptingIMWindowTest : public IMWindowTest {
protected:
    EncryptingIMWindowTest()
        : IMWindowTest(testing::LoopbackServerOptions::withCapabilities({"warnings", "e2e"})) {}

    void SetUp() override {
        // Kept for the whole run: work in flight holds the encryption client a little past its session.
        static const std::unique_ptr<KeychainBackend> keyring = makeMemoryKeychain();
        static const QTemporaryDir folder;
        ChatClient::Environment environment = testing::sessionEnvironment(*ada.defaults, ada.timers);
        environment.services.encryptionFactory = std::make_shared<E2ELinkFactory>(
            E2EVault(std::filesystem::path(folder.path().toStdString()) / "E2E",
                     "Velmorin IM window test E2E", *keyring));
        ada.client = std::make_unique<ChatClient>(std::move(environment));
        IMWindowTest::SetUp();
        ASSERT_TRUE(testing::eventually([&] { return ada->encryption().running(); }));
    }
};

class AnotherNumberBehindTheName : public EncryptingIMWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void expectNoReplyByName(bool talkedBefore) {
        testing::Member stranger;
        server.addAccount("Mallory", "mallory");
        signOn(stranger, "Mallory", "mallory");
        const int64_t real = server.account("Grace")->number;
        const int64_t other = server.account("Mallory")->number;
        ASSERT_NE(real, other);
        ASSERT_EQ(ada->buddyList().buddies().at("grace").number, real);
        IMWindow* im = nullptr;
        HeaderStrip* header = nullptr;
        const auto openWindow = [&] {
            const int64_t looked = ada->encryption().e2eGeneration();
            im = open("grace");
            ASSERT_TRUE(testing::eventually([&] { return ada->encryption().e2eGeneration() > looked; }));
            ASSERT_NE(im, nullptr);
            header = im->findChild<HeaderStrip*>("imHeader");
            ASSERT_NE(header, nullptr);
        };
        const std::size_t before = talkedBefore ? 1 : 0;
        if (talkedBefore) {
            // Grace's own session, which does not encrypt, would wait for an encryption client the server
            // offers.
            server.send("Ada", server::Im{.from = "Grace", .text = "hi", .id = "m-hi", .fromNumber = real});
            ASSERT_TRUE(testing::eventually([&] { return ada.linesWith("grace").size() == 1; }));
            openWindow();
            ASSERT_NE(header, nullptr);
            EXPECT_TRUE(header->title().contains(QString::number(real)));
        }

        server.send(
            "Ada",
            server::Im{.from = "Grace", .text = "new number, same me", .id = "m-other", .fromNumber = other});
        ASSERT_TRUE(testing::eventually([&] { return ada.linesWith("grace").size() == before + 2; }));
        if (!talkedBefore) {
            openWindow();
        }
        ASSERT_NE(header, nullptr);
        const ChatLine warning = ada.linesWith("grace")[before];
        EXPECT_EQ(warning.kind, ChatLine::Kind::warning);
        EXPECT_NE(OutsideText::bytes(warning.text).find("#" + std::to_string(other)), std::string::npos)
            << OutsideText::bytes(warning.text);
        EXPECT_NE(OutsideText::bytes(warning.text).find("#" + std::to_string(real)), std::string::npos)
            << OutsideText::bytes(warning.text);
        EXPECT_TRUE(header->title().contains(QString::number(other))) << header->title().toStdString();

        const auto reply = [&](const std::string& text) {
            im->compose().setDraft(text, {});
            testing::child<QPushButton>(*im, "sendButton")->click();
        };
        reply("who is this?");
        const ChatLine refused = ada.linesWith("grace").back();
        EXPECT_EQ(refused.text, "who is this?");
        EXPECT_EQ(refused.delivery.state(), ChatLineDelivery::State::failed);
        EXPECT_EQ(refused.delivery.reason().sent(), IMRules::otherHolderReason(other, real));
        const ChatLogRow shown = im->log().rowFor(im->log().model().rowCount() - 1);
        EXPECT_TRUE(
            shown.document->toPlainText().contains(QString::fromStdString(refused.delivery.reason().sent())))
            << shown.document->toPlainText().toStdString();
        // The bell goes by the name too: it says why instead.
        QAbstractButton* bell = testing::child<QAbstractButton>(*im, "buzzButton");
        ASSERT_TRUE(bell->isEnabled());
        QTest::mouseClick(bell, Qt::LeftButton);
        ASSERT_TRUE(testing::eventually([&] {
            return OutsideText::bytes(ada.linesWith("grace").back().text).find("#" + std::to_string(real)) !=
                   std::string::npos;
        }));
        // So do blocking and reporting, which by the name would reach the listed Grace.
        for (const QString& pattern : {QStringLiteral("Block "), QStringLiteral("Report ")}) {
            emit im->infoMenu().aboutToShow();
            const QList<QAction*> items = im->infoMenu().actions();
            const auto found = std::find_if(items.begin(), items.end(),
                                            [&](QAction* item) { return item->text().startsWith(pattern); });
            ASSERT_NE(found, items.end()) << pattern.toStdString();
            (*found)->trigger();
            EXPECT_EQ(ada.linesWith("grace").back().text, IMRules::otherHolderActionReason(other, real));
        }
        // Nothing went by the name: neither the listed Grace nor the other account got anything, asked both
        // ways.
        testing::settle(*ada, server);
        testing::settle(*grace, server);
        testing::settle(*stranger, server);
        EXPECT_TRUE(sentByAda<client::Block>().empty());
        EXPECT_TRUE(sentByAda<client::Buzz>().empty());
        EXPECT_TRUE(sentByAda<client::Typing>().empty()) << "the draft typed above";
        EXPECT_TRUE(sentByAda<client::Im>().empty());
        EXPECT_TRUE(grace.linesWith("ada").empty());
        EXPECT_TRUE(stranger.linesWith("ada").empty());

        server.send(
            "Ada", server::Im{.from = "Grace", .text = "that wasn't me", .id = "m-real", .fromNumber = real});
        ASSERT_TRUE(
            testing::eventually([&] { return ada.linesWith("grace").back().text == "that wasn't me"; }));
        EXPECT_TRUE(header->title().contains(QString::number(real)));
        reply("thought so");
        ASSERT_TRUE(testing::eventually([&] {
            const auto lines = grace.linesWith("ada");
            return !lines.empty() && lines.back().text == "thought so";
        }));
    }
};

TEST_P(AnotherNumberBehindTheName, GetsNoReplyByThatNameAndSaysWhy) {
    expectNoReplyByName(GetParam());
}

// Only a message decides whom a conversation is with. While the other account's conversation is open,
// the listed Grace goes away, signs off and signs on again in a session of her own, and then Ada signs
// off and on herself: each presence and the buddy list sent again name Grace's listed number, and the
// header, the refused reply and the warning all stay with the other account.
TEST_F(EncryptingIMWindowTest, TheListedBuddyComingAndGoingLeavesTheConversationWithTheOtherAccount) {
    const auto [listedNumber, otherNumber] = turnGraceToAnotherAccount();
    const int64_t real = listedNumber;
    const int64_t other = otherNumber;
    ASSERT_EQ(ada.linesWith("grace").size(), 2U);
    const int64_t looked = ada->encryption().e2eGeneration();
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return ada->encryption().e2eGeneration() > looked; }));
    auto* header = im->findChild<HeaderStrip*>("imHeader");
    ASSERT_NE(header, nullptr);
    const ChatLine warning = ada.linesWith("grace").front();
    ASSERT_EQ(warning.kind, ChatLine::Kind::warning);

    const auto shownAs = [&](Status status) {
        return testing::eventually([&] {
            const auto listed = ada->buddyList().buddies().find("grace");
            return listed != ada->buddyList().buddies().end() && listed->second.status == status;
        });
    };
    struct Step {
        std::string what;
        std::function<void()> make;
        Status seen;
    };
    for (const Step& step : std::vector<Step>{
             {"away", [&] { grace->account().setAway("lunch"); }, Status::away},
             {"signed off", [&] { grace->signOff(); }, Status::offline},
             {"signed on again", [&] { signOn(grace, "Grace", "hopper"); }, Status::online},
             // Ada's own sign-off ends the sign-on's numbers, and the next one brings the buddy list again.
             {"Ada signed off and on",
              [&] {
                  ada->signOff();
                  signOn(ada, "Ada", "lovelace");
              },
              Status::online},
         }) {
        SCOPED_TRACE(step.what);
        step.make();
        ASSERT_TRUE(shownAs(step.seen));
        testing::settle(*ada, server);
        EXPECT_EQ(ada->buddyList().number("grace"), other);
        EXPECT_TRUE(header->title().contains(QString::number(other))) << header->title().toStdString();
        EXPECT_FALSE(header->title().contains(QString::number(real))) << header->title().toStdString();
        const std::string reply = "still you? (" + step.what + ")";
        im->compose().setDraft(reply, {});
        testing::child<QPushButton>(*im, "sendButton")->click();
        const ChatLine refused = ada.linesWith("grace").back();
        EXPECT_EQ(refused.text, reply);
        EXPECT_EQ(refused.delivery.reason().sent(), IMRules::otherHolderReason(other, real));
        const std::vector<ChatLine> lines = ada.linesWith("grace");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const ChatLine& line) { return line.kind == ChatLine::Kind::warning; }),
                  1);
        EXPECT_EQ(lines.front().text, warning.text);
    }
    // Nothing went by the name, asked both ways.
    testing::settle(*ada, server);
    testing::settle(*grace, server);
    EXPECT_TRUE(sentByAda<client::Im>().empty());
    EXPECT_TRUE(sentByAda<client::EncryptedIM>().empty());
    EXPECT_TRUE(grace.linesWith("ada").empty());
}

// The server gives profiles by name, so in a conversation turned to another account the Info button
// and Get Info open that account's window by its number, which says it can't be shown and asks the
// server nothing, instead of the listed Grace's profile. The listed Grace's own profile's Send Message
// then reaches her: her conversation turns back to her, with no new warning, and a reply is delivered.
TEST_F(IMWindowTest, InfoIsTheConversationsAccountsAndSendMessageReachesTheProfilesAccount) {
    const auto [listedNumber, otherNumber] = turnGraceToAnotherAccount();
    const int64_t real = listedNumber;
    const int64_t other = otherNumber;
    // A server that names the other account Grace says so in its presences too: the buddy stays the
    // listed account, and Info the conversation's.
    server.send("Ada", server::PresenceMessage{
                           .buddy = Presence{.name = "Grace", .number = other, .status = Status::away}});
    testing::settle(*ada, server);
    EXPECT_EQ(ada->buddyList().buddies().at("grace").number, real);
    EXPECT_NE(ada->buddyList().buddies().at("grace").status, Status::away);
    ASSERT_EQ(ada.linesWith("grace").size(), 2U);
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    const auto infoShown = [&] {
        QWidget* info = windows->find("profile", ProfileRules::numberKey(other));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(windows->find("profile", "grace"), nullptr);
        auto* empty = info->findChild<EmptyState*>(QStringLiteral("noProfile"));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->description(), QString::fromStdString(ProfileRules::unavailableByNumber(other)));
        EXPECT_EQ(info->findChild<QPushButton*>(QStringLiteral("sendMessage")), nullptr);
        info->window()->close();
    };
    im->findChild<QToolButton*>(QStringLiteral("infoButton"))->click();
    infoShown();
    emit im->infoMenu().aboutToShow();
    const QList<QAction*> items = im->infoMenu().actions();
    const auto getInfo =
        std::find_if(items.begin(), items.end(), [](QAction* item) { return item->text() == "Get Info"; });
    ASSERT_NE(getInfo, items.end());
    (*getInfo)->trigger();
    infoShown();
    testing::settle(*ada, server);
    EXPECT_TRUE(sentByAda<client::GetProfile>().empty());

    QWidget* listed = windows->open("profile", "grace");
    ASSERT_NE(listed, nullptr);
    QPushButton* send = nullptr;
    ASSERT_TRUE(testing::eventually(
        [&] { return (send = listed->findChild<QPushButton*>(QStringLiteral("sendMessage"))) != nullptr; }));
    send->click();
    auto* header = im->findChild<HeaderStrip*>("imHeader");
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->title().contains(QString::number(real))) << header->title().toStdString();
    // The listed Grace is the name's own account: turning back to her is no different account.
    const std::vector<ChatLine> lines = ada.linesWith("grace");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const ChatLine& line) { return line.kind == ChatLine::Kind::warning; }),
              1);
    EXPECT_NE(lines.back().kind, ChatLine::Kind::warning);
    im->compose().setDraft("is that you?", {});
    testing::child<QPushButton>(*im, "sendButton")->click();
    ASSERT_TRUE(testing::eventually([&] {
        const auto lines = grace.linesWith("ada");
        return !lines.empty() && lines.back().text == "is that you?";
    }));
}

INSTANTIATE_TEST_SUITE_P(IMWindowTest, AnotherNumberBehindTheName, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("InAWindowOpenAfterSheWrote")
                                               : std::string("InTheWindowTheFirstMessageOpens");
                         });

TEST_F(IMWindowTest, KeysTypedAsTheWindowOpensOrComesBackGoToTheMessage) {
    QWidget* window = windows->open("im", "grace");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A space on the (i) button would open the profile instead.
    testing::typeInto(*window, "hi there");
    auto* im = window->findChild<IMWindow*>();
    EXPECT_EQ(im->compose().draft(), "hi there");
    EXPECT_EQ(windows->find("profile", "grace"), nullptr);

    // Tab leaves the field; minimized, another window in front, and brought forward again, the
    // window gives the field the keys back.
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    window->showMinimized();
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_EQ(windows->open("im", "grace"), window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    testing::typeInto(*window, " again");
    EXPECT_EQ(im->compose().draft(), "hi there again");
    EXPECT_EQ(windows->find("profile", "grace"), nullptr);
}

TEST_F(IMWindowTest, Picture) {
    IMWindow* im = open("grace");
    ASSERT_NE(im, nullptr);
    grace->sendIM("Ada", "hi! did you see www.example.com :-)", {});
    ASSERT_TRUE(testing::eventually([&] { return im->log().model().rowCount() == 1; }));
    im->compose().setDraft("on my *way*", {TextStyle::Span{.from = 0, .to = 2, .color = "#cc0000"}});
    ada->conversations().setTyping({"grace"});
    QTest::qWait(300);
    // The window fits its narrowest scenes: the format bar wraps rather than widening it.
    EXPECT_LE(im->window()->minimumSizeHint().width(), 420);
    testing::saveScreenshots(*im->window(), QStringLiteral("im-window"));
}

} // namespace
} // namespace velmorin
