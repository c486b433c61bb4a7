// The Members pane on a real operator session, with a second session as the member acted on: the
// search and its answers, the selection, the detail, the actions and what they do to the member's
// connection (a ban signs them off and refuses their sign-on until it is lifted, a rename reaches
// them), the notice kept after a refusal, failed loads, plain text, and the pictures.
#include "app/admin/admin_loader.hpp"
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/member_detail.hpp"
#include "app/admin/member_detail_sheet.hpp"
#include "app/admin/members_pane.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace velmorin {
namespace {

using testing::AdminTest;
using testing::LoopbackModeration;
using testing::LoopbackServer;
using testing::settle;
using testing::shownText;

// Ada is the operator in each test here and grace is a second client that a test signs on when it
// needs a live member. The tests count on fixed account numbers: Ada is 1001, Grace is 1002, and
// the first account a test adds gets 1003.
class MembersPaneTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // The password has to be the one confirmPassword types, as the same operator password
        // confirms the actions.
        signOn(ada, "Ada", "op-secret-7");
    }

    // Gives the member queries the server has received so far as a fresh copy, so a test that
    // waits for another one must call it again inside the wait. The tests read front() as the
    // first query sent and back() as the latest.
    std::vector<AdminQuery> queries() const {
        std::vector<AdminQuery> sent;
        for (const auto& message : server.receivedOf<client::AdminQueryMessage>()) {
            sent.push_back(message.query);
        }
        return sent;
    }
    // Holds what reached the server, not what was clicked: an action still waiting for the
    // operator's password isn't in here, which the ban test uses to show that nothing was sent
    // early.
    std::vector<AdminAction> actions() const {
        std::vector<AdminAction> sent;
        for (const auto& message : server.receivedOf<client::AdminActionMessage>()) {
            sent.push_back(message.action);
        }
        return sent;
    }

    // Returns before the first answer is in. Making and showing the pane is enough to send the
    // first query with this search, so callers don't call load() but must wait for members or a
    // selection before they touch the detail.
    std::unique_ptr<AdminMembersPane> makePane(const std::string& search) {
        auto pane = std::make_unique<AdminMembersPane>(ada.models(), search);
        pane->resize(900, 640);
        pane->show();
        return pane;
    }

    // Looks the button up anew on each call, after pending work has run, because the detail's
    // contents can change with a load or a selection. A missing button is recorded with EXPECT and
    // returned as null, since ASSERT can't be used in a function that returns a value.
    QPushButton* detailButton(AdminMembersPane& pane, const char* name) {
        settle();
        auto* found = pane.detail() != nullptr ? pane.detail()->findChild<QPushButton*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Confirms the pending action with the operator's password.
    void confirmPassword(AdminMembersPane& pane) {
        // There is no settle() before this lookup, so the password sheet has to exist by the time
        // the click that asked for it returns.
        auto* sheet = pane.findChild<AdminPasswordSheet*>("adminPasswordSheet");
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QLineEdit*>("password")->setText(QStringLiteral("op-secret-7"));
        sheet->findChild<QPushButton*>("confirm")->click();
    }

    // Several sheets can be children of the pane at once, as one that was closed may not be
    // deleted yet. The visible one is taken, and null means that no sheet is open.
    MemberAskSheet* askSheet(AdminMembersPane& pane) {
        settle();
        for (auto* sheet : pane.findChildren<MemberAskSheet*>()) {
            if (sheet->isVisible()) {
                return sheet;
            }
        }
        return nullptr;
    }
};

TEST_F(MembersPaneTest, SearchSelectionAndTheFirstMember) {
    // A second Grace, number 1003, makes the search for "grace" find two members where "#1002"
    // finds one.
    server.addAccount("Grace Hopper", "x");
    auto pane = makePane("#1002");
    ASSERT_TRUE(testing::eventually([&] { return !pane->members().empty(); }));
    EXPECT_EQ(queries().front(), (AdminQuery{.kind = "members", .text = "#1002"}));
    EXPECT_EQ(pane->findChild<QLineEdit*>("search")->text(), "#1002");
    ASSERT_EQ(pane->members().size(), 1u);
    EXPECT_EQ(pane->selection(), 1002);
    EXPECT_EQ(shownText(pane->detail()->findChild<QLabel*>("name")), "Grace");

    // Typing sends nothing; Return does, and the first member found is selected.
    auto* search = pane->findChild<QLineEdit*>("search");
    search->setText(QStringLiteral("grace"));
    settle();
    // The settle() before this gives a query sent by mere typing the time to arrive, so a count
    // still at 1 means that none was sent.
    EXPECT_EQ(queries().size(), 1u);
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return pane->members().size() == 2; }));
    EXPECT_EQ(queries().back().text, "grace");
    EXPECT_EQ(pane->selection(), 1002);

    // A selection the reload still lists stays; one it doesn't moves to the first.
    pane->select(1003);
    EXPECT_EQ(shownText(pane->detail()->findChild<QLabel*>("name")), "Grace Hopper");
    pane->load();
    // The reload lists the same two members, so the list can't show when it is done. The third
    // query ("#1002", "grace", then this one) is waited for instead, and settle() lets its answer
    // be applied.
    ASSERT_TRUE(testing::eventually([&] { return queries().size() == 3; }));
    settle();
    EXPECT_EQ(pane->selection(), 1003);
    search->setText(QStringLiteral("Ada"));
    QTest::keyClick(search, Qt::Key_Return);
    // 1003 isn't among the answers for "Ada", so the selection falls to the first member listed,
    // 1001.
    ASSERT_TRUE(testing::eventually([&] { return pane->selection() == 1001; }));

    // Nobody found: nothing selected, both placeholders.
    search->setText(QStringLiteral("nobody-by-that-name"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return pane->members().empty(); }));
    EXPECT_EQ(pane->selection(), std::nullopt);
    EXPECT_EQ(pane->findChild<EmptyState*>("emptyMembers")->title(), "Nobody Found");
    EXPECT_TRUE(pane->findChild<EmptyState*>("noSelection")->isVisibleTo(pane.get()));

    // An empty first search is sent as the empty text.
    auto all = makePane("");
    // The three are Ada, Grace and Grace Hopper: an empty search lists everyone. The first pane is
    // still alive on the same session, which is why the check below takes the latest query.
    ASSERT_TRUE(testing::eventually([&] { return all->members().size() == 3; }));
    EXPECT_EQ(queries().back(), (AdminQuery{.kind = "members", .text = ""}));
}

TEST_F(MembersPaneTest, BanSignsTheMemberOffUntilLifted) {
    signOn(grace, "Grace", "hopper");
    auto pane = makePane("Grace");
    ASSERT_TRUE(testing::eventually([&] { return pane->selected() != nullptr; }));
    EXPECT_EQ(pane->selected()->status, Status::online);
    // The reason is typed into the detail before the button is pressed, and the ban takes it from
    // there along with the password given later.
    pane->detail()->findChild<QLineEdit*>("reason")->setText(QStringLiteral("Spamming the lobby"));

    // Ban waits for the password; then the member is told why and signed off.
    detailButton(*pane, "ban")->click();
    EXPECT_TRUE(actions().empty());
    confirmPassword(*pane);
    ASSERT_TRUE(testing::eventually([&] { return grace->state() == ChatClient::State::signedOff; }));
    EXPECT_EQ(grace->lastError(), "Your account is banned. Reason: Spamming the lobby");
    // Grace being signed off shows that the server has handled the ban, so the action can be read
    // here without another wait. The target travels as the member's number in text form.
    EXPECT_EQ(
        actions().back(),
        (AdminAction{
            .kind = "ban", .target = "1002", .reason = "Spamming the lobby", .password = "op-secret-7"}));
    // The pane learns of the ban from a later answer, after the member's client does. A member may
    // not be selected at each moment of that wait, so the pointer is checked before it is read.
    ASSERT_TRUE(testing::eventually([&] { return pane->selected() != nullptr && pane->selected()->banned; }));
    EXPECT_EQ(pane->runner().message(), "Banned Grace.");
    settle();
    EXPECT_EQ(shownText(pane->detail()->findChild<QLabel*>("value:Banned")), "  Reason: Spamming the lobby");
    // The reason stays for the next action.
    EXPECT_EQ(pane->inputs().reason, "Spamming the lobby");
    EXPECT_EQ(server.admin().audit.back().action, "ban");
    EXPECT_EQ(server.admin().audit.back().target, 1002);
    EXPECT_EQ(server.admin().audit.back().actor, "Ada");

    // Refused at sign-on while banned.
    grace->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Grace", .password = "hopper"});
    // Grace is already signed off and still holds the error from the ban, "Your account is
    // banned...", so the state alone would pass at once. The refused sign-on has its own wording,
    // "This account is banned.", and that tells the two apart.
    ASSERT_TRUE(testing::eventually([&] {
        return grace->state() == ChatClient::State::signedOff && grace->lastError() &&
               grace->lastError()->starts_with("This account is banned.");
    }));

    // Lifted: they sign on again.
    detailButton(*pane, "unban")->click();
    confirmPassword(*pane);
    ASSERT_TRUE(
        testing::eventually([&] { return pane->selected() != nullptr && !pane->selected()->banned; }));
    EXPECT_EQ(actions().back().kind, "unban");
    settle();
    // With the ban lifted the detail offers "ban" again. The sign-on after it shows that the
    // server accepts the member too, not just that the pane says so.
    EXPECT_NE(pane->detail()->findChild<QPushButton*>("ban"), nullptr);
    signOn(grace, "Grace", "hopper");
}

TEST_F(MembersPaneTest, SuspensionKickRenameAndTheOwnAccount) {
    signOn(grace, "Grace", "hopper");
    auto pane = makePane("Grace");
    ASSERT_TRUE(testing::eventually([&] { return pane->selected() != nullptr; }));

    // Suspended for 30 days after the password: signed off with the suspension's code.
    detailButton(*pane, "suspend")->click();
    MemberAskSheet* sheet = askSheet(*pane);
    ASSERT_NE(sheet, nullptr);
    // asking() names the sheet that is open, and becomes empty as soon as the sheet is confirmed,
    // before the password is given.
    EXPECT_EQ(pane->asking(), MemberDetailRules::Ask::suspend);
    auto* days = sheet->findChild<QSpinBox*>("days");
    days->setValue(400);
    // The box holds at most 365 days, so 400 is cut to 365. The title follows the value, with the
    // singular for 1.
    EXPECT_EQ(days->value(), 365);
    days->setValue(1);
    EXPECT_EQ(shownText(sheet->findChild<QLabel*>("daysTitle")), "For 1 day");
    days->setValue(30);
    sheet->findChild<QPushButton*>("confirm")->click();
    EXPECT_EQ(pane->asking(), std::nullopt);
    confirmPassword(*pane);
    ASSERT_TRUE(testing::eventually([&] { return grace->state() == ChatClient::State::signedOff; }));
    EXPECT_EQ(grace->lastError(), "Your account is suspended for 30 days.");
    // The reason is empty because none was typed in this test, and the days are sent as a
    // floating-point number, 30.0.
    EXPECT_EQ(
        actions().back(),
        (AdminAction{
            .kind = "suspend", .target = "1002", .days = 30.0, .reason = "", .password = "op-secret-7"}));
    ASSERT_TRUE(testing::eventually([&] { return pane->selected() && pane->selected()->suspendedUntil; }));
    settle();
    EXPECT_NE(pane->detail()->findChild<QLabel*>("value:Suspended until"), nullptr);
    grace->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Grace", .password = "hopper"});
    ASSERT_TRUE(testing::eventually([&] {
        // As with the ban, the wording is what separates the two errors: "Your account is
        // suspended for 30 days." came with the sign-off, and "This account is suspended until"
        // comes from the refused sign-on.
        return grace->lastError() && grace->lastError()->starts_with("This account is suspended until");
    }));
    // A suspension is lifted with the same "unban" button as a ban.
    detailButton(*pane, "unban")->click();
    confirmPassword(*pane);
    ASSERT_TRUE(testing::eventually([&] { return pane->selected() && !pane->selected()->suspendedUntil; }));
    signOn(grace, "Grace", "hopper");

    // Signed off at once, no password; told why.
    pane->load();
    // Grace has just signed on again, so the pane is loaded anew and must list her as online
    // before she is signed off. Without this wait the test would act on the entry from before her
    // sign-on.
    ASSERT_TRUE(
        testing::eventually([&] { return pane->selected() && pane->selected()->status == Status::online; }));
    detailButton(*pane, "signOff")->click();
    ASSERT_TRUE(testing::eventually([&] { return grace->state() == ChatClient::State::signedOff; }));
    EXPECT_EQ(grace->lastError(), "An operator signed you off.");
    signOn(grace, "Grace", "hopper");

    // A rename reaches them; the sheet starts with the name and the reload finds the former name.
    detailButton(*pane, "rename")->click();
    sheet = askSheet(*pane);
    ASSERT_NE(sheet, nullptr);
    auto* newName = sheet->findChild<QLineEdit*>("newName");
    EXPECT_EQ(newName->text(), "Grace");
    newName->setText(QStringLiteral("Admiral Grace"));
    sheet->findChild<QPushButton*>("confirm")->click();
    confirmPassword(*pane);
    // The rename is waited for twice, as it arrives by two ways: at the member's own client first,
    // then in the operator's list.
    ASSERT_TRUE(testing::eventually([&] { return grace->account().screenName() == "Admiral Grace"; }));
    ASSERT_TRUE(
        testing::eventually([&] { return pane->selected() && pane->selected()->name == "Admiral Grace"; }));
    settle();
    // Just the start of the text is compared, since the date after "until" depends on when the
    // test runs.
    EXPECT_NE(shownText(pane->detail()->findChild<QLabel*>("value:Formerly")).find("Grace (until "),
              std::string::npos);

    // The operator's own entry: the first row disabled, the note shown, the rest enabled.
    pane->findChild<QLineEdit*>("search")->setText(QStringLiteral("#1001"));
    QTest::keyClick(pane->findChild<QLineEdit*>("search"), Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return pane->selection() == 1001; }));
    settle();
    EXPECT_FALSE(pane->detail()->findChild<QWidget*>("firstRow")->isEnabled());
    EXPECT_TRUE(detailButton(*pane, "rename")->isEnabled());
    EXPECT_EQ(shownText(pane->detail()->findChild<QLabel*>("ownNote")),
              "That's you. Kicks, suspensions, and bans don't apply to yourself.");
}

TEST_F(MembersPaneTest, NoticeKeptAfterARefusalAndOutcomesFollowTheSelection) {
    signOn(grace, "Grace", "hopper");
    server.addAccount("Linus", "torvalds");
    auto pane = makePane("");
    ASSERT_TRUE(testing::eventually([&] { return pane->members().size() == 3; }));
    pane->select(1002);
    settle();

    detailButton(*pane, "sendNotice")->click();
    MemberAskSheet* sheet = askSheet(*pane);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(shownText(sheet->findChild<QLabel*>("sheetNote")), "They'll see it right away.");
    EXPECT_FALSE(sheet->findChild<QPushButton*>("confirm")->isEnabled());
    sheet->findChild<QPlainTextEdit*>("noticeText")->setPlainText(QStringLiteral("Please read the rules."));
    // Sets the answer for the next notice alone, so it has to be in place before the sheet is
    // confirmed. The second notice further down gets the server's normal answer.
    server.admin().answerNext<client::AdminActionMessage>("notice",
                                                          server::Error{.message = "Notices are off."});
    // Counted before the action is sent, so that a reload caused by the refusal would show as a
    // higher number below.
    const std::size_t loads = queries().size();
    sheet->findChild<QPushButton*>("confirm")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane->runner().error() == "Notices are off."; }));
    EXPECT_EQ(pane->inputs().noticeText, "Please read the rules.");
    // The refusal stays on the member's detail: a refused action changed nothing to list again, and a
    // reload the server refused too took the detail and the refusal away.
    settle();
    EXPECT_EQ(queries().size(), loads);
    EXPECT_EQ(pane->selection(), 1002);
    EXPECT_EQ(shownText(pane->detail()->findChild<QWidget*>("error")->findChild<QLabel*>("text")),
              "Notices are off.");

    // Sent again from the same text; the member sees it; the text is emptied after.
    detailButton(*pane, "sendNotice")->click();
    sheet = askSheet(*pane);
    ASSERT_NE(sheet, nullptr);
    auto* kept = sheet->findChild<QPlainTextEdit*>("noticeText");
    EXPECT_EQ(kept->toPlainText(), "Please read the rules.");
    // The kept draft goes on from its end: what is typed next follows it.
    QTest::keyClicks(kept, " Thanks.");
    EXPECT_EQ(kept->toPlainText(), "Please read the rules. Thanks.");
    sheet->findChild<QPushButton*>("confirm")->click();
    ASSERT_TRUE(testing::eventually(
        [&] { return grace->operators().operatorNotice() == "Please read the rules. Thanks."; }));
    // The draft is emptied once the server has accepted the notice. After the refusal above it was
    // kept, which is what allowed it to be sent again.
    ASSERT_TRUE(testing::eventually([&] { return pane->inputs().noticeText.empty(); }));
    EXPECT_EQ(
        actions().back(),
        (AdminAction{
            .kind = "notice", .target = "1002", .reason = "", .text = "Please read the rules. Thanks."}));

    // A password reset's codes survive a change of member; the message does not.
    detailButton(*pane, "resetPassword")->click();
    confirmPassword(*pane);
    ASSERT_TRUE(testing::eventually([&] { return pane->runner().codes().size() == 1; }));
    pane->select(1003);
    // The message belongs to the member it was about and goes with the selection. The codes stay,
    // because the operator may still have to pass them on.
    EXPECT_EQ(pane->runner().message(), std::nullopt);
    EXPECT_EQ(pane->runner().codes().size(), 1u);

    // The allowance follows the member, not a reload of the same one: 3 by default, a custom one
    // where set.
    server.admin().members[1003].inviteAllowance = 10;
    pane->load();
    ASSERT_TRUE(
        testing::eventually([&] { return pane->selected() && pane->selected()->inviteAllowance == 10; }));
    settle();
    // The pane already knows the new allowance of 10, yet the box still shows 3: it is filled when
    // the selected member changes, not when the same one is loaded again. A number the operator is
    // typing is therefore not overwritten by a reload.
    EXPECT_EQ(pane->detail()->findChild<QSpinBox*>("allowance")->value(), 3);
    // Leaving 1003 and coming back counts as a change of member, and that fills the box with 10.
    pane->select(1002);
    pane->select(1003);
    settle();
    EXPECT_EQ(pane->detail()->findChild<QSpinBox*>("allowance")->value(), 10);
    EXPECT_EQ(detailButton(*pane, "defaultAllowance")->text(), "Back to 3");
    pane->select(1002);
    settle();
    EXPECT_EQ(pane->detail()->findChild<QSpinBox*>("allowance")->value(), 3);
    pane->detail()->findChild<QSpinBox*>("allowance")->setValue(5);
    detailButton(*pane, "setAllowance")->click();
    ASSERT_TRUE(
        testing::eventually([&] { return pane->selected() && pane->selected()->inviteAllowance == 5; }));
    // Setting the allowance asks for no password, so the action carries none and is sent by the
    // click itself.
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "setInviteAllowance", .target = "1002", .count = 5}));

    // A sheet whose member is no longer selected shows nothing and sends nothing.
    detailButton(*pane, "rename")->click();
    sheet = askSheet(*pane);
    ASSERT_NE(sheet, nullptr);
    const std::size_t sent = actions().size();
    pane->select(1003);
    // The field may be hidden itself or through a parent inside the sheet, and either way counts
    // as not shown.
    EXPECT_TRUE(sheet->findChild<QLineEdit*>("newName")->isHidden() ||
                !sheet->findChild<QLineEdit*>("newName")->isVisibleTo(sheet));
    // Accepting the sheet now does nothing and leaves it open, so the new name can't be applied to
    // 1003, who was selected after the sheet was opened for 1002. Rejecting it still closes it.
    sheet->accept();
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
    settle();
    EXPECT_EQ(actions().size(), sent);
    EXPECT_EQ(pane->asking(), std::nullopt);
}

// Fonts set in pixels (the text styles', or a desktop's font given in pixels): the pane's smaller
// captions and rows scale their pixel size, never a point size that isn't there (which Qt refuses,
// with a warning for every row drawn).
TEST_F(MembersPaneTest, SmallTextIsSmallerAndScaledWithoutWarnings) {
    // The message handler is a plain function pointer, so its lambda can't capture a local list. A
    // static one outlives the test and is emptied first in case the test runs again in the same
    // process.
    static QStringList warnings;
    warnings.clear();
    const QFont desktop = QApplication::font();
    QFont inPixels = desktop;
    inPixels.setPixelSize(13);
    QApplication::setFont(inPixels);
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    server.addAccount("Grace Hopper", "x");
    auto pane = makePane("#1002");
    // The result is kept and asserted further down. An ASSERT here would leave the test at once on
    // failure, with the handler and the pixel font still set for the tests that follow.
    const bool loaded = testing::eventually([&] { return pane->selection() == 1002; });
    // Drawing the pane into an image makes its rows paint while the handler is listening, and
    // painting is when the warnings would come.
    pane->grab();
    qInstallMessageHandler(before);
    QApplication::setFont(desktop);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(warnings.filter(QStringLiteral("Point size")).isEmpty()) << warnings.join('\n').toStdString();

    const QFont body = TextStyles::font(TextRole::body);
    for (const double factor : {0.77, 0.85, 1.4}) {
        const QFont scaled = TextStyles::scaled(body, factor);
        // Pixel sizes are whole numbers, so the scaled size is rounded: 13 pixels at 0.85 would be
        // 11.05 and give 11. Point sizes can be fractions and aren't rounded: 12 points at 0.85
        // give 10.2.
        EXPECT_EQ(scaled.pixelSize(), std::lround(body.pixelSize() * factor)) << factor;
        QFont points = body;
        points.setPointSizeF(12);
        EXPECT_DOUBLE_EQ(TextStyles::scaled(points, factor).pointSizeF(), 12 * factor) << factor;
    }
}

TEST_F(MembersPaneTest, FailedLoadsAndPlainText) {
    // The refusal is set before the pane is made, because the pane's first query goes out without
    // a call to load().
    server.admin().answerNext<client::AdminQueryMessage>(
        "members", server::Error{.message = "The member index is rebuilding."});
    auto pane = makePane("");
    ASSERT_TRUE(testing::eventually([&] { return pane->loadError().has_value(); }));
    settle();
    EXPECT_EQ(pane->findChild<EmptyState*>("emptyMembers")->title(), "The member index is rebuilding.");
    EXPECT_EQ(pane->selection(), std::nullopt);
    testing::saveScreenshots(*pane, "admin-members-pane-error");

    // Never answered: the load's time-out says so.
    server.admin().answerNext<client::AdminQueryMessage>("members", std::nullopt);
    pane->load();
    // The query must have reached the server before the clock moves. Two are expected: the refused
    // first load and this one.
    ASSERT_TRUE(testing::eventually([&] { return queries().size() == 2; }));
    // The session's timers are moved by hand, so the time-out passes without a real wait.
    ada.timers.advance(AdminLoader::answerTime);
    EXPECT_EQ(pane->findChild<EmptyState*>("emptyMembers")->title(),
              QString::fromUtf8(AdminLoader::noAnswer.data()));

    // A hostile name and reason show as typed, never as markup.
    LoopbackServer::Account& hostile = server.addAccount("<b>x</b><img src=x>", "pw");
    server.admin().members[hostile.number].restrictionReason = "<a href=\"https://evil.example\">appeal</a>";
    server.admin().members[hostile.number].banned = true;
    pane->load();
    // Ada, Grace and the new account are listed, which also shows that a load works again after
    // one refusal and one time-out.
    ASSERT_TRUE(testing::eventually([&] { return pane->members().size() == 3; }));
    pane->select(hostile.number);
    settle();
    auto* name = pane->detail()->findChild<QLabel*>("name");
    EXPECT_EQ(shownText(name), "<b>x</b><img src=x>");
    // The format is checked as well as the text, because a QLabel left on its automatic format
    // would take a name like this for rich text.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    auto* banned = pane->detail()->findChild<QLabel*>("value:Banned");
    EXPECT_EQ(shownText(banned), "  Reason: <a href=\"https://evil.example\">appeal</a>");
    EXPECT_EQ(banned->textFormat(), Qt::PlainText);
}

TEST_F(MembersPaneTest, AvatarTextReadsInDark) {
    // Avatars that are letters, not emoji, are drawn in the row's ink.
    server.account("Ada")->avatar = "W";
    server.account("Grace")->avatar = "W";
    const QPalette light = QApplication::palette();
    auto pane = makePane("");
    ASSERT_TRUE(testing::eventually([&] { return pane->members().size() == 2; }));
    // The palette turns dark after the rows are loaded, so the row has to take its ink from the
    // palette when it paints and not from colours kept since loading.
    QApplication::setPalette(AppearanceSync::palette(true, light));
    settle();
    auto* list = pane->findChild<QListView*>();
    ASSERT_NE(list, nullptr);
    const QImage drawn = list->viewport()->grab().toImage();
    // The light palette is put back as soon as the image is taken, before the checks, so a failure
    // doesn't leave the application dark for other tests.
    QApplication::setPalette(light);
    // Row 1 is used because the first row is the selected one after a load and may be drawn in
    // other colours. The rectangle is in the viewport's coordinates, which match the image grabbed
    // from the viewport.
    const QRect row = list->visualRect(list->model()->index(1, 0));
    int lightest = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x < row.left() + 30; ++x) {
            lightest = std::max(lightest, QColor(drawn.pixel(x, y)).lightness());
        }
    }
    // Lightness runs from 0 to 255. The loop keeps the lightest pixel in the row's first 30
    // columns, where the avatar is, so dark letters on the dark background would stay well below
    // 160.
    EXPECT_GT(lightest, 160);
}

// Compares no pictures itself: it fills one member with as many facts as possible and gives
// another a very long name and reason, then saves what the pane looks like with each.
TEST_F(MembersPaneTest, Pictures) {
    signOn(grace, "Grace", "hopper");
    LoopbackServer::Account& longName =
        server.addAccount("someone_with_a_remarkably_long_unbroken_screen_name_that_goes_on_and_on", "pw");
    longName.avatar = "\U0001F98A";
    LoopbackModeration& graceFacts = server.admin().members[1002];
    graceFacts.country = "CA";
    graceFacts.invite = "SPRING-24";
    graceFacts.invitedBy = "Ada";
    graceFacts.pushDevices = 2;
    graceFacts.warning = 35;
    graceFacts.formerNames = {FormerName{.name = "gracie", .until = 1'690'000'000'000}};
    graceFacts.invited = std::vector<std::string>{"Linus", "Ken"};
    // One day ahead of now in milliseconds (24 × 3,600 × 1,000 = 86,400,000), so the suspension is
    // still running whenever the test is run.
    server.admin().members[longName.number].suspendedUntil = QDateTime::currentMSecsSinceEpoch() + 86'400'000;
    server.admin().members[longName.number].restrictionReason =
        "Repeatedly posting the same link in every room of the directory";
    server.admin().members[longName.number].country = "ZZ";
    server.account("Grace")->invitesMade = 1;
    auto pane = makePane("");
    ASSERT_TRUE(testing::eventually([&] { return pane->members().size() == 3; }));
    pane->select(1002);
    settle();
    testing::saveScreenshots(*pane, "admin-members-pane");
    pane->select(longName.number);
    settle();
    testing::saveScreenshots(*pane, "admin-members-pane-long");
    detailButton(*pane, "sendNotice")->click();
    MemberAskSheet* sheet = askSheet(*pane);
    ASSERT_NE(sheet, nullptr);
    testing::saveScreenshots(*sheet, "admin-members-notice-sheet");
    // The sheet is closed without sending, and the pane then no longer counts a question as open.
    sheet->reject();
    EXPECT_EQ(pane->asking(), std::nullopt);
}

} // namespace
} // namespace velmorin
