// The Reports pane on a real operator session: a report a member files, its evidence and marks,
// resolving it with a suspension that signs the reported member off, the form's reset, the jump to
// the member, failed loads, plain text, and the pictures.
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_window.hpp"
#include "app/admin/evidence_marks.hpp"
#include "app/admin/members_pane.hpp"
#include "app/admin/reports_pane.hpp"
#include "app/admin/reports_pane_detail.hpp"
#include "app/appearance/theme.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace velmorin {
namespace {

using testing::AdminTest;
using testing::settle;
using testing::shownText;

// Runs AdminReportsPane against a test server with real sessions: Grace files reports about Linus,
// and Ada, the operator, loads and resolves them. The pane's query fills reports() and
// selection(), the selected report fills detail() and the form, and the resolve button sends an
// AdminAction whose outcome is followed by a reload. Tests therefore check both ends, the widgets
// and the messages the server received. Answers arrive asynchronously, so each step waits for its
// effect before the next one looks at widgets. Grace has to be signed on before a report is filed,
// and a scripted refusal has to be queued before the request it answers.
ReportProof proofStamped(const std::string& stamp) {
    return ReportProof{.id = "m1", .at = 1, .payload = "p", .key = "k", .commitment = "c", .stamp = stamp};
}

// Ada is signed on for every test; a test that needs Grace or Linus signs them on itself.
class ReportsPaneTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        server.addAccount("Linus", "torvalds");
        // The verdict rests on the stamp alone: "good" passes and anything else, such as "forged",
        // fails. The other proof fields are fillers.
        server.admin().checkProof = [](const ReportProof& proof) { return proof.stamp == "good"; };
        signOn(ada, "Ada", "op-secret-7");
    }

    // Grace reports Linus with three lines: verified, failed and without a proof.
    void fileReport(const std::string& note) {
        // An hour back, so the evidence lies in the past; the second line follows a minute later
        // (60'000 ms) and the third has no time at all.
        const int64_t at = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
        const std::vector<ReportedLine> evidence{
            {.from = "Linus", .text = "you'll regret this", .at = at, .proof = proofStamped("good")},
            {.from = "Linus",
             .text = "everyone hates you",
             .at = at + 60'000,
             .proof = proofStamped("forged")},
            {.from = "Linus", .text = "said in a room, no proof at all"},
        };
        bool done = false;
        // The name is given in lower case although the account is "Linus", which the check for the
        // missing reportedAs note depends on. The callback only marks that an answer came and
        // ignores any error in it, so a refused report would show up later as a missing row.
        grace->operators().report("linus", ReportReason::harassment, note, evidence, std::nullopt,
                                  std::nullopt, [&](const std::optional<Sentence>&) { done = true; });
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(testing::eventually([&] { return done; }));
    }

    // The queries the server has received so far, first to last. Tests compare its size to tell
    // that a reload has gone out.
    std::vector<AdminQuery> queries() const {
        std::vector<AdminQuery> sent;
        for (const auto& message : server.receivedOf<client::AdminQueryMessage>()) {
            sent.push_back(message.query);
        }
        return sent;
    }

    std::unique_ptr<AdminReportsPane> makePane() {
        // The callback writes into the fixture's shownMembers, so the pane must not outlive the
        // fixture; the returned unique_ptr lets it go with the test body. The pane makes its first
        // query by itself, without a call to load().
        auto pane = std::make_unique<AdminReportsPane>(
            ada.models(), [this](const std::string& member) { shownMembers.push_back(member); });
        pane->resize(900, 720);
        pane->show();
        return pane;
    }

    // Looks the widget up afresh on each call, after pending work is done, because the detail's
    // contents change with the selection and with reloads. It uses EXPECT_NE because the ASSERT
    // macros don't compile in a function that returns a value.
    template <class T> T* inDetail(AdminReportsPane& pane, const char* name) {
        settle();
        T* found = pane.detail() != nullptr ? pane.detail()->findChild<T*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The member numbers the pane handed over through "viewMember", as text and in click order.
    std::vector<std::string> shownMembers;
    testing::Signed linus;
};

TEST_F(ReportsPaneTest, AFiledReportIsResolvedWithASuspension) {
    // Both sessions are needed: Grace's to file the report, and Linus's so that the suspension has
    // somebody to sign off.
    signOn(grace, "Grace", "hopper");
    signOn(linus, "Linus", "torvalds");
    fileReport("He keeps messaging me after I blocked him: see https://example.com/<b>proof</b>");
    auto pane = makePane();
    // Until the answer: the open-reports placeholder.
    EXPECT_EQ(pane->findChild<EmptyState*>("emptyReports")->title(), "No Open Reports");
    ASSERT_TRUE(testing::eventually([&] { return pane->reports().size() == 1; }));
    EXPECT_EQ(queries().front(), (AdminQuery{.kind = "reports", .includeResolved = false}));
    // Nobody has clicked a row: the pane selects a report by itself once the list arrives.
    EXPECT_EQ(pane->selection(), 1);
    settle();
    EXPECT_EQ(shownText(inDetail<QLabel>(*pane, "header")), "Report 1 \u00B7 Harassment or bullying");
    EXPECT_EQ(shownText(inDetail<QLabel>(*pane, "about")), "Linus  #1003");
    // Reported as "linus": the same name but for case, so no note.
    EXPECT_EQ(pane->detail()->findChild<QLabel*>("reportedAs"), nullptr);
    auto* note = inDetail<QLabel>(*pane, "note");
    EXPECT_EQ(shownText(note),
              "He keeps messaging me after I blocked him: see https://example.com/<b>proof</b>");
    // The note holds a tag on purpose. Under Qt's automatic text format, a label could render it
    // as rich text and lose the characters the member typed.
    EXPECT_EQ(note->textFormat(), Qt::PlainText);

    // The server's verdicts: verified, not verified, and no mark at all for the line without a proof.
    const auto marks = pane->detail()->findChildren<EvidenceCheck*>("evidenceCheck");
    // All three lines have a mark widget, including the one without a proof; that one is hidden
    // and takes no width, as checked further down.
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(shownText(marks[0]->findChild<QLabel*>("markLabel")), "Verified");
    EXPECT_EQ(marks[0]->toolTip(), "An encrypted IM: the server checked this is what was sent");
    EXPECT_EQ(shownText(marks[1]->findChild<QLabel*>("markLabel")), "Not verified");
    // The title in the mark's colour: green, or orange for a proof that failed, made only as much darker
    // as its small face needs to read on the window as drawn.
    for (const auto& [mark, colour] :
         {std::pair{marks[0], &AdminLook::green}, std::pair{marks[1], &AdminLook::orange}}) {
        const QLabel* title = mark->findChild<QLabel*>("markLabel");
        const QColor ink = title->palette().color(title->foregroundRole());
        const QColor given = colour(mark->palette());
        // The ink may be darkened but must stay the same colour, within 6 degrees of hue.
        EXPECT_NEAR(ink.hslHue(), given.hslHue(), 6) << shownText(title);
        // The lower bound: the title has to reach the contrast its font needs against the window's
        // background.
        EXPECT_GE(ColorMath::contrast(ink, mark->palette().color(QPalette::Window)),
                  Theme::drawnContrastFor(title->font()))
            << shownText(title);
        // The upper bound keeps the darkening small. The ink may reach 1.15 times the needed
        // contrast, so 5.175 if the need were 4.5, or the given colour's own contrast where that
        // is already higher.
        EXPECT_LE(ColorMath::contrast(ink, mark->palette().color(QPalette::Window)),
                  std::max(ColorMath::contrast(given, mark->palette().color(QPalette::Window)),
                           Theme::drawnContrastFor(title->font()) * 1.15))
            << shownText(title);
    }
    EXPECT_TRUE(marks[2]->isHidden());
    EXPECT_EQ(marks[2]->width(), 0);
    // Lines are named from zero, so "line2" is the third one. It was reported without a time, so
    // it gets no time label.
    EXPECT_EQ(pane->detail()->findChild<QWidget*>("line2")->findChild<QLabel*>("time"), nullptr);
    testing::saveScreenshots(*pane, "admin-reports-pane");

    // Suspend for 30 days: the password first, then Linus is signed off and the report resolved.
    inDetail<QRadioButton>(*pane, "suspend")->click();
    EXPECT_EQ(inDetail<QPushButton>(*pane, "resolveButton")->text(), "Resolve");
    inDetail<QSpinBox>(*pane, "days")->setValue(30);
    EXPECT_EQ(shownText(inDetail<QLabel>(*pane, "daysTitle")), "For 30 days");
    inDetail<QLineEdit>(*pane, "reason")->setText(QStringLiteral("Harassment after a block"));
    inDetail<QPushButton>(*pane, "resolveButton")->click();
    auto* sheet = pane->findChild<AdminPasswordSheet*>("adminPasswordSheet");
    ASSERT_NE(sheet, nullptr);
    // Resolving with a suspension only opens the password sheet; until it is confirmed, no action
    // may have reached the server.
    EXPECT_TRUE(server.receivedOf<client::AdminActionMessage>().empty());
    sheet->findChild<QLineEdit*>("password")->setText(QStringLiteral("op-secret-7"));
    sheet->findChild<QPushButton*>("confirm")->click();
    // Waiting on Linus's own session shows that the suspension took effect at the server and not
    // just in the pane.
    ASSERT_TRUE(testing::eventually([&] { return linus->state() == ChatClient::State::signedOff; }));
    EXPECT_EQ(linus->lastError(), "Your account is suspended for 30 days. Reason: Harassment after a block");
    // The whole action is compared: the days go out as 30.0, the unused warning as empty text, and
    // the password travels inside the action.
    EXPECT_EQ(server.receivedOf<client::AdminActionMessage>().back().action,
              (AdminAction{.kind = "resolveReport",
                           .reportID = 1,
                           .resolution = "suspend",
                           .days = 30.0,
                           .reason = "Harassment after a block",
                           .text = "",
                           .password = "op-secret-7"}));
    // No longer open: the list empties and nothing is selected.
    ASSERT_TRUE(testing::eventually([&] { return pane->reports().empty(); }));
    EXPECT_EQ(pane->selection(), std::nullopt);
    EXPECT_EQ(server.admin().audit.back().action, "resolveReport");

    // Shown with the resolved ones: the resolved label in place of the form.
    pane->findChild<QCheckBox*>("showResolved")->click();
    // The checkbox reloads with includeResolved set, which brings back the report that had just
    // left the list.
    ASSERT_TRUE(testing::eventually([&] { return pane->reports().size() == 1; }));
    EXPECT_EQ(queries().back().includeResolved, true);
    settle();
    EXPECT_EQ(pane->detail()->findChild<QWidget*>("resolve"), nullptr);
    const std::string resolved = shownText(inDetail<QLabel>(*pane, "resolvedLabel"));
    // Only the start and the end of the label are checked; what stands between them is left open.
    EXPECT_TRUE(resolved.starts_with("Resolved ")) << resolved;
    EXPECT_NE(resolved.find(": suspend \u2014 Harassment after a block"), std::string::npos) << resolved;
    testing::saveScreenshots(*pane, "admin-reports-pane-resolved");

    // View Member hands over the number.
    inDetail<QPushButton>(*pane, "viewMember")->click();
    EXPECT_EQ(shownMembers, std::vector<std::string>{"1003"});
}

TEST_F(ReportsPaneTest, TheFormResetsWithTheSelectionButKeepsTheDays) {
    // Two reports about the same member get the ids 1 and 2, which the selection checks below use.
    signOn(grace, "Grace", "hopper");
    fileReport("first");
    fileReport("");
    auto pane = makePane();
    ASSERT_TRUE(testing::eventually([&] { return pane->reports().size() == 2; }));
    // Newest first; the other report is counted.
    EXPECT_EQ(pane->selection(), 2);
    EXPECT_EQ(shownText(inDetail<QLabel>(*pane, "history")), "1 other report about them");

    // The warning is typed before the choice moves on to suspend. The form keeps it although
    // suspend doesn't use it, and the check after the reload expects both.
    inDetail<QRadioButton>(*pane, "warn")->click();
    inDetail<QLineEdit>(*pane, "warning")->setText(QStringLiteral("Stop it."));
    inDetail<QRadioButton>(*pane, "suspend")->click();
    inDetail<QSpinBox>(*pane, "days")->setValue(30);
    // A reload that keeps the report keeps the form.
    pane->load();
    // One query came from the pane appearing and the second from load(). Its arrival at the server
    // doesn't mean the pane has the answer yet, so settle() follows.
    ASSERT_TRUE(testing::eventually([&] { return queries().size() == 2; }));
    settle();
    EXPECT_EQ(pane->form(), (ReportsPaneRules::Form{
                                .resolution = "suspend", .days = 30, .reason = "", .warning = "Stop it."}));
    EXPECT_TRUE(inDetail<QRadioButton>(*pane, "suspend")->isChecked());

    pane->select(1);
    // Another report clears the resolution, reason and warning, so that nothing typed about one is
    // sent for the other. Only the days stay at 30.
    EXPECT_EQ(pane->form(),
              (ReportsPaneRules::Form{.resolution = "dismiss", .days = 30, .reason = "", .warning = ""}));
    EXPECT_TRUE(inDetail<QRadioButton>(*pane, "dismiss")->isChecked());
    EXPECT_EQ(inDetail<QPushButton>(*pane, "resolveButton")->text(), "Dismiss");

    // Dismissed at once, no password; refusals show in the result view and keep the form.
    server.admin().answerNext<client::AdminActionMessage>("resolveReport",
                                                          server::Error{.message = "Try later."});
    inDetail<QLineEdit>(*pane, "reason")->setText(QStringLiteral("dup"));
    inDetail<QPushButton>(*pane, "resolveButton")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane->runner().error() == "Try later."; }));
    settle();
    // The refused reason is still in the form, which is why the second click can send "dup"
    // without typing it again.
    EXPECT_EQ(pane->form().reason, "dup");
    // The scripted refusal covered one action only, so this click gets the server's own answer.
    // Report 1 is then closed and report 2 remains.
    inDetail<QPushButton>(*pane, "resolveButton")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane->reports().size() == 1; }));
    EXPECT_EQ(
        server.receivedOf<client::AdminActionMessage>().back().action,
        (AdminAction{
            .kind = "resolveReport", .reportID = 1, .resolution = "dismiss", .reason = "dup", .text = ""}));
}

TEST_F(ReportsPaneTest, ARefusalWhoseReportWentAwaySaysWhyAndGivesBackWhatWasTyped) {
    signOn(grace, "Grace", "hopper");
    fileReport("");
    auto pane = makePane();
    ASSERT_TRUE(testing::eventually([&] { return pane->reports().size() == 1; }));
    inDetail<QRadioButton>(*pane, "warn")->click();
    inDetail<QLineEdit>(*pane, "warning")->setText(QStringLiteral("Last warning."));
    inDetail<QLineEdit>(*pane, "reason")->setText(QStringLiteral("Third time this week"));
    // Another operator resolved it meanwhile: refused, and the reload of open reports leaves it out.
    server.admin().reports.front().open = false;
    // The pane still lists the report as open, since only the server's record was changed, so the
    // button is there to click.
    inDetail<QPushButton>(*pane, "resolveButton")->click();
    // The second query is the reload after the refusal. It comes back empty and takes the report's
    // detail away, so the refusal has to show on a line outside it.
    ASSERT_TRUE(testing::eventually([&] { return queries().size() == 2 && pane->reports().empty(); }));
    settle();
    EXPECT_EQ(pane->selection(), std::nullopt);
    auto* line = pane->findChild<QWidget*>("actionRefusal");
    ASSERT_NE(line, nullptr);
    // isVisibleTo asks about visibility relative to the pane, so the answer doesn't hang on the
    // pane's own window being shown.
    EXPECT_TRUE(line->isVisibleTo(pane.get()));
    EXPECT_EQ(shownText(line->findChild<QWidget*>("error")->findChild<QLabel*>("text")),
              "That report is already resolved.");
    std::vector<std::string> typed;
    for (const QLabel* label : line->findChildren<QLabel*>("typedText")) {
        typed.push_back(shownText(label));
    }
    // The order is fixed as reason, then warning, although the warning was typed first. The first
    // copy button below therefore copies the reason.
    EXPECT_EQ(typed, (std::vector<std::string>{"Third time this week", "Last warning."}));
    line->findChildren<QPushButton*>("copyTyped").front()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "Third time this week");
    testing::saveScreenshots(*pane, "admin-reports-pane-refused-gone");

    // A refusal whose report is still listed stays in its detail, and the line goes with the next action.
    fileReport("");
    pane->load();
    ASSERT_TRUE(testing::eventually([&] { return pane->reports().size() == 1; }));
    settle();
    server.admin().answerNext<client::AdminActionMessage>("resolveReport",
                                                          server::Error{.message = "Try later."});
    inDetail<QPushButton>(*pane, "resolveButton")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane->runner().error() == "Try later."; }));
    // The count runs through the whole test: the first load, the reload after the first refusal,
    // the explicit load() and the reload after this refusal.
    ASSERT_TRUE(testing::eventually([&] { return queries().size() == 4; }));
    settle();
    // The same pointer is used as before, so the pane must hide the line and not delete it.
    EXPECT_FALSE(line->isVisibleTo(pane.get()));
    EXPECT_EQ(pane->runner().error(), "Try later.");
    EXPECT_EQ(pane->selection(), 2);
}

TEST_F(ReportsPaneTest, ViewMemberOpensTheMembersPaneOnThem) {
    signOn(grace, "Grace", "hopper");
    fileReport("");
    AdminWindow window(ada.models());
    window.resize(980, 640);
    window.show();
    // The window opens on the Reports pane, so its first detail widget is the one to cast.
    auto* reports = qobject_cast<AdminReportsPane*>(window.detail());
    ASSERT_NE(reports, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return reports->reports().size() == 1; }));
    inDetail<QPushButton>(*reports, "viewMember")->click();
    // The switch happens within the click, so nothing is waited for here. The selection further
    // down does need a wait, because it depends on the answer to the search for 1003.
    EXPECT_EQ(window.pane(), AdminPane::members);
    auto* members = qobject_cast<AdminMembersPane*>(window.detail());
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->search(), "1003");
    ASSERT_TRUE(testing::eventually([&] { return members->selection() == 1003; }));
    settle();
    testing::saveScreenshots(window, "admin-window-members");
}

TEST_F(ReportsPaneTest, FailedLoads) {
    // Queued before the pane exists, because the pane queries as soon as it appears and would
    // otherwise get the normal answer.
    server.admin().answerNext<client::AdminQueryMessage>(
        "reports", server::Error{.message = "Reports are being moved."});
    auto pane = makePane();
    ASSERT_TRUE(testing::eventually([&] { return pane->loadError().has_value(); }));
    // One placeholder serves both purposes: the error takes the place of the "No Open Reports"
    // title, so a failed load can't be mistaken for an empty list.
    EXPECT_EQ(pane->findChild<EmptyState*>("emptyReports")->title(), "Reports are being moved.");
    EXPECT_TRUE(pane->findChild<EmptyState*>("noSelection")->isVisibleTo(pane.get()));
    testing::saveScreenshots(*pane, "admin-reports-pane-error");
    // Changing the filter loads again, and with the scripted error used up this load succeeds. It
    // clears loadError(), and the title now speaks of no reports at all because resolved ones were
    // asked for too.
    pane->setIncludeResolved(true);
    ASSERT_TRUE(testing::eventually([&] { return !pane->loadError().has_value(); }));
    EXPECT_EQ(pane->findChild<EmptyState*>("emptyReports")->title(), "No Reports Yet");
}

} // namespace
} // namespace velmorin
