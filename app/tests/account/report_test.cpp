// The report sheet, the blocked banner and the main window's account sheets on a real session
// against the loopback server: what the report carries, when a block follows, and what the sheets
// say.
#include "app/account/account_notices.hpp"
#include "app/account/report_sheet.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/im_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/account/account_test_support.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/tests/two_way_wait.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmorin {
namespace {

using testing::child;
using testing::shows;
using testing::soon;

// Follows a report from the sheet to the server and on to the block that may come after it, then
// covers the sheets for buddy requests and operator notices. The report tests open a sheet for a
// target, press its buttons and read back the Report the server received; a Block goes out only
// once a report has been accepted with the block toggle on. One test takes the whole path through
// an IM window, with a second client as the other member. Since blocks live on the server, tests
// that rely on one wait until the client's list shows it.
class Reports : public testing::AccountViewTest {
protected:
    // The accounts exist before the client signs on, and each test here begins signed on. Grace's
    // password matters too, as one test signs her on with a client of her own.
    void SetUp() override {
        AccountViewTest::SetUp();
        server.addAccount("Grace", "hopper");
        server.addAccount(testing::longName, "x");
        signOn();
    }

    // Opening another sheet destroys the previous one. The fixture keeps ownership, so the
    // returned pointer is only borrowed.
    ReportSheet* sheet(ReportTarget target) {
        shown = std::make_unique<ReportSheet>(client->buddyList(), client->operators(), std::move(target));
        shown->show();
        return shown.get();
    }

    static std::vector<ReportedLine> lines(int count) {
        std::vector<ReportedLine> out;
        for (int i = 0; i < count; ++i) {
            out.push_back({.from = "Grace", .text = "line " + std::to_string(i), .at = 1000 + i});
        }
        return out;
    }

    std::unique_ptr<ReportSheet> shown;
};

TEST_F(Reports, WithoutEvidenceNeitherToggleNorPreviewAndANoteOfBlanksIsNoNote) {
    ReportSheet* report = sheet({.name = "Grace", .source = "your conversation"});
    // findChild gives null for a widget that doesn't exist, so this checks that the toggle was
    // never built, not merely hidden.
    EXPECT_EQ(report->findChild<QCheckBox*>("includeMessages"), nullptr);
    EXPECT_EQ(report->findChild<QWidget*>("evidence"), nullptr);
    EXPECT_EQ(child<QComboBox>(*report, "reason")->currentText(), "Spam");
    EXPECT_EQ(child<QComboBox>(*report, "reason")->count(), 5);
    child<QComboBox>(*report, "reason")->setCurrentIndex(1);
    // Nothing but blanks, which leaves an empty text once trimmed; the report then carries no note
    // at all instead of an empty one.
    child<QPlainTextEdit>(*report, "note")->setPlainText(" \n\t \n");
    // The toggle starts ticked, so a report without a block needs it cleared first.
    child<QCheckBox>(*report, "alsoBlock")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(*report, "sendReport"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return report->findChild<QWidget*>("thanks") != nullptr; }));
    const client::Report sent = server.receivedOf<client::Report>().front();
    EXPECT_EQ(sent.name, "Grace");
    EXPECT_EQ(sent.reason, ReportReason::harassment);
    EXPECT_FALSE(sent.note.has_value());
    EXPECT_FALSE(sent.evidence.has_value());
    EXPECT_FALSE(sent.share.has_value());
    testing::settle(*client, server);
    // The local report named sent hides the fixture's counting function, which is reached through
    // this.
    EXPECT_EQ(this->sent<client::Block>(), 0U);
    EXPECT_EQ(report->findChild<QLabel*>("alsoBlocked"), nullptr);
}

// A 10,000-character name takes a few lines of the heading and of the toggles, not the screen: the
// sheet's buttons stay on it.
TEST_F(Reports, AHostileNameTakesAFewLinesOfTheSheet) {
    // The name has 10,007 characters and no space to break at. It also serves as the source below,
    // so the heading and the message toggle both have to cope with it.
    const std::string name = "Hedy" + std::string(10000, 'H') + "END";
    ReportSheet* report = sheet({.name = name, .evidence = lines(1), .source = name});
    // Lets pending layout work run, so that the heights measured next are the final ones.
    QCoreApplication::processEvents();
    EXPECT_LT(report->sizeHint().height(), 700);
    EXPECT_LT(report->height(), 700);
}

TEST_F(Reports, AnAcceptedReportBlocksOnceAndARefusedOneNever) {
    ReportSheet* report = sheet(
        {.name = testing::longName, .evidence = lines(1), .source = "this conversation", .room = "Lobby"});
    // A single line gets the singular wording without a count; the test with twenty lines expects
    // the number.
    EXPECT_EQ(child<QCheckBox>(*report, "includeMessages")->accessibleName(),
              "Include the last message from this conversation");
    // The preview fits its content: 30 high for one line, while twenty lines stop at a cap of 110.
    EXPECT_EQ(child<QWidget>(*report, "evidence")->height(), 30);
    child<QPlainTextEdit>(*report, "note")->setPlainText("  Keeps sending links.\n");
    testing::saveScreenshots(*report, "report_sheet");
    // Leaves the report unanswered, so that the disabled button can be seen and the refusal sent
    // by hand.
    server.setStalled(true);
    QTest::mouseClick(child<QPushButton>(*report, "sendReport"), Qt::LeftButton);
    EXPECT_FALSE(child<QPushButton>(*report, "sendReport")->isEnabled());
    ASSERT_TRUE(soon([&] { return sent<client::Report>() == 1U; }));
    server.sendToNewest(server::Error{.message = "Reports are closed for maintenance."},
                        server.received().back().tag);
    ASSERT_TRUE(soon([&] { return shows(*report, "Reports are closed for maintenance."); }));
    // After a refusal the sheet stays open and can be sent again as it stands.
    EXPECT_TRUE(child<QPushButton>(*report, "sendReport")->isEnabled());
    server.setStalled(false);
    testing::settle(*client, server);
    // Settled first, so a block wrongly sent along with the refused report would have been counted
    // by now.
    EXPECT_EQ(sent<client::Block>(), 0U);

    QTest::mouseClick(child<QPushButton>(*report, "sendReport"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return report->findChild<QWidget*>("thanks") != nullptr; }));
    // The newest of two reports, the first having been refused. Its note has lost the leading
    // spaces and the final line break typed above.
    const client::Report accepted = server.receivedOf<client::Report>().back();
    EXPECT_EQ(accepted.note, "Keeps sending links.");
    ASSERT_TRUE(accepted.evidence.has_value());
    EXPECT_EQ(accepted.evidence->size(), 1U);
    EXPECT_EQ(accepted.room, "Lobby");
    // The block is a separate message that follows the accepted report, so it gets a wait of its
    // own.
    ASSERT_TRUE(soon([&] { return sent<client::Block>() == 1U; }));
    EXPECT_EQ(server.receivedOf<client::Block>().front().name, testing::longName);
    EXPECT_TRUE(soon([&] {
        return shows(*report, QString::fromStdString("You've also blocked " + testing::longName + "."));
    }));
    testing::saveScreenshots(*report, "report_sheet_thanks");
}

TEST_F(Reports, ManyLinesCapThePreviewAndTurningThemOffSendsNone) {
    ReportSheet* report = sheet({.name = "Grace", .evidence = lines(20), .source = "your conversation"});
    EXPECT_EQ(child<QCheckBox>(*report, "includeMessages")->accessibleName(),
              "Include the last 20 messages from your conversation");
    EXPECT_EQ(child<QWidget>(*report, "evidence")->height(), 110);
    child<QCheckBox>(*report, "includeMessages")->setChecked(false);
    // The preview still exists but is hidden, in contrast to a sheet opened without evidence,
    // which has none.
    EXPECT_TRUE(child<QWidget>(*report, "evidence")->isHidden());
    QTest::mouseClick(child<QPushButton>(*report, "sendReport"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return sent<client::Report>() == 1U; }));
    // Evidence is left out altogether, not sent as an empty list.
    EXPECT_FALSE(server.receivedOf<client::Report>().front().evidence.has_value());
}

TEST_F(Reports, AnAlreadyBlockedMemberGetsNoToggleAndNoSecondBlock) {
    client->buddyList().block("Grace");
    ASSERT_TRUE(soon([&] { return client->buddyList().isBlocked("Grace"); }));
    // The lower-case spelling still matches the blocked "Grace", so names are compared without
    // regard to case.
    ReportSheet* report = sheet({.name = "grace", .source = "your conversation"});
    EXPECT_EQ(report->findChild<QCheckBox*>("alsoBlock"), nullptr);
    QTest::mouseClick(child<QPushButton>(*report, "sendReport"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return report->findChild<QWidget*>("thanks") != nullptr; }));
    testing::settle(*client, server);
    // The one block is the one made at the start of the test; the accepted report added none.
    EXPECT_EQ(sent<client::Block>(), 1U);
    EXPECT_EQ(report->findChild<QLabel*>("alsoBlocked"), nullptr);
}

// The block list is the server's: signing on again hears it, so a block isn't forgotten with the session,
// nor one lifted elsewhere kept.
TEST_F(Reports, ABlockHoldsAfterSigningOffAndOnAgain) {
    client->buddyList().block("Grace");
    ASSERT_TRUE(soon([&] { return client->buddyList().isBlocked("Grace"); }));
    client->signOff();
    // Waits for the old session to end, so that the sign-on below really starts a new one.
    ASSERT_TRUE(soon([&] { return client->state() != ChatClient::State::signedOn; }));
    signOn();
    EXPECT_TRUE(soon([&] { return client->buddyList().isBlocked("grace"); }));

    // Lifted on another device while the connection was down: gone here too once it's back.
    server.dropConnections();
    ASSERT_TRUE(soon([&] { return client->state() == ChatClient::State::reconnecting; }));
    // Editing the account directly sends nothing to the client. It is done while the client is
    // reconnecting, so the list it hears with the new session is the first to lack Grace.
    server.account(member)->blocked.clear();
    ASSERT_TRUE(soon([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_TRUE(soon([&] { return !client->buddyList().isBlocked("grace"); }));
}

TEST_F(Reports, TheIMWindowReportsItsConversationAndShowsTheBlockedBanner) {
    // A second client, for the other end of the conversation. Its random source always gives 0.5,
    // so its behaviour doesn't vary from run to run.
    ChatClient grace(ChatClient::Environment{.defaults = defaults.get(), .random = [] { return 0.5; }});
    grace.signOn({.host = "127.0.0.1", .port = server.port(), .name = "Grace", .password = "hopper"});
    ASSERT_TRUE(soon([&] { return grace.state() == ChatClient::State::signedOn; }));
    grace.conversations().sendIM("Ada", "<b>not bold</b>", {});
    grace.conversations().sendIM("Ada", "second", {});
    // Both messages must have arrived before the sheet opens, since the wording and the evidence
    // checked below count two.
    ASSERT_TRUE(soon([&] { return client->conversations().evidence("grace", 20).size() == 2; }));
    WindowRegistry windows(*client, *defaults);
    IMWindow im(SessionModels::imWindow(*client), *defaults, windows, "Grace");
    im.show();
    // Emitting the signal prepares the menu as opening it would, without a popup on the screen.
    emit im.infoMenu().aboutToShow();
    QAction* item = nullptr;
    for (QAction* action : im.infoMenu().actions()) {
        // Found by the start of its text, since what follows the prefix isn't fixed here.
        if (action->text().startsWith(QStringLiteral("Report "))) {
            item = action;
        }
    }
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_NE(im.reportSheet(), nullptr);
    // The window disposes of the sheet after Done; the guarded pointer turns null then and doesn't
    // dangle.
    QPointer<QDialog> report = im.reportSheet();
    // The conversation is identified by the lower-case name, though the window was opened for
    // "Grace".
    EXPECT_EQ(im.reporting()->id(), "grace");
    EXPECT_EQ(child<QCheckBox>(*report, "includeMessages")->accessibleName(),
              "Include the last 2 messages from this conversation");
    // Another member's words are plain text.
    const QLabel* said = report->findChildren<QLabel*>("evidenceText").front();
    EXPECT_EQ(said->text(), "<b>not bold</b>");
    // As plain text the label shows the tags as typed; with rich text they would turn into
    // formatting.
    EXPECT_EQ(said->textFormat(), Qt::PlainText);
    QTest::mouseClick(child<QPushButton>(*report, "sendReport"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return report->findChild<QWidget*>("thanks") != nullptr; }));
    const client::Report sent = server.receivedOf<client::Report>().front();
    ASSERT_TRUE(sent.evidence.has_value());
    ASSERT_EQ(sent.evidence->size(), 2U);
    EXPECT_EQ(sent.evidence->front().text, "<b>not bold</b>");
    // The client leaves verified unset and so makes no claim of its own about the messages it
    // quotes.
    EXPECT_FALSE(sent.evidence->front().verified.has_value());
    ASSERT_TRUE(soon([&] { return client->buddyList().isBlocked("Grace"); }));
    // The banner follows the block list, not the sheet, so it appears while the sheet still shows
    // its thanks.
    EXPECT_TRUE(soon([&] { return im.blockedSlot()->isVisible(); }));
    EXPECT_TRUE(
        shows(*im.blockedSlot(), "You've blocked Grace. They see you as offline, and can't message you."));
    QTest::mouseClick(child<QPushButton>(*report, "done"), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return report.isNull(); }));
    EXPECT_FALSE(im.reporting().has_value());
    testing::saveScreenshots(*im.blockedSlot(), "blocked_banner");
    QTest::mouseClick(child<QPushButton>(*im.blockedSlot(), "unblock"), Qt::LeftButton);
    // Pressing the banner's button lifts the block through the server; the banner goes once the
    // list no longer has Grace.
    EXPECT_TRUE(soon([&] { return !client->buddyList().isBlocked("Grace"); }));
    EXPECT_TRUE(soon([&] { return im.blockedSlot()->isHidden(); }));
}

// Adds nothing to the base. These tests put requests and notices straight into the client's
// models, with no second member or operator involved.
class AccountNotices : public testing::AccountViewTest {};

TEST_F(AccountNotices, ARequestClosesOnlyByAnAnswerEscapeDeniesAndTheNextTakesItsPlace) {
    signOn();
    // Three entries but only two members: the last two share number 42 under different names,
    // which the Escape step below relies on.
    client->buddyList().setBuddyRequests({{.name = testing::longName, .number = 1906, .avatar = "\U0001F916"},
                                          {.name = "Linus", .number = 42},
                                          {.name = "Linus again", .number = 42}});
    BuddyRequestSheet sheet(client->buddyList());
    sheet.show();
    EXPECT_EQ(child<QLabel>(sheet, "buddyRequestText")->text().toStdString(),
              testing::longName + " (#1906) would like to add you to their buddy list.");
    // Entries are counted, not members: three, less the one on show.
    EXPECT_EQ(child<QLabel>(sheet, "moreWaiting")->text(), "2 more waiting");
    EXPECT_TRUE(child<QPushButton>(sheet, "allowAndAddBack")->isDefault());
    testing::saveScreenshots(sheet, "buddy_request_sheet");
    // Taken down by the main window, it answers nothing.
    sheet.close();
    EXPECT_EQ(client->buddyList().buddyRequests().size(), 3U);
    sheet.show();
    QTest::mouseClick(child<QPushButton>(sheet, "allow"), Qt::LeftButton);
    ASSERT_EQ(client->buddyList().buddyRequests().size(), 2U);
    // Both remaining entries belong to number 42, so either a hidden line or "1 more waiting" is
    // accepted.
    EXPECT_TRUE(child<QLabel>(sheet, "moreWaiting")->isHidden() ||
                child<QLabel>(sheet, "moreWaiting")->text() == "1 more waiting");
    ASSERT_TRUE(soon([&] { return sent<client::AnswerBuddyRequest>() == 1U; }));
    const client::AnswerBuddyRequest answer = server.receivedOf<client::AnswerBuddyRequest>().front();
    // The answer names the member by number, written as text, and not by the screen name shown.
    EXPECT_EQ(answer.name, "1906");
    EXPECT_TRUE(answer.accept);
    // Allow accepts without adding in return; that is left to the separate default button.
    EXPECT_EQ(answer.addBack, false);
    // Escape is "Deny"; both entries of one member number go with one answer.
    BuddyRequestSheet next(client->buddyList());
    next.show();
    EXPECT_LE(next.width(), 400) << "a request without an avatar is as wide as one with";
    QTest::keyClick(&next, Qt::Key_Escape);
    // Empty without waiting: the entries leave the client's list as soon as the answer is given.
    // The count of 2 below adds just one message to the earlier one, though two entries went.
    EXPECT_TRUE(client->buddyList().buddyRequests().empty());
    ASSERT_TRUE(soon([&] { return sent<client::AnswerBuddyRequest>() == 2U; }));
    const client::AnswerBuddyRequest denied = server.receivedOf<client::AnswerBuddyRequest>().back();
    EXPECT_EQ(denied.name, "42");
    EXPECT_FALSE(denied.accept);
    EXPECT_EQ(denied.addBack, false);
}

TEST_F(AccountNotices, TheNoticeLosesOnlyALeadingOperatorsPrefix) {
    signOn();
    client->operators().setOperatorNotice(
        "A message from the Velmorin operators: The server restarts tonight at 23:00.");
    OperatorNoticeSheet sheet(client->operators());
    sheet.show();
    EXPECT_EQ(child<QLabel>(sheet, "noticeText")->text(), "The server restarts tonight at 23:00.");
    // Runs the pending events once, so that the width is read after the layout has settled.
    QTest::qWait(0);
    EXPECT_EQ(sheet.width(), 360);
    testing::saveScreenshots(sheet, "operator_notice_sheet");
}

} // namespace
} // namespace velmorin
