// The Reports pane's rules and the evidence marks, without widgets.
#include "app/admin/evidence_marks_rules.hpp"
#include "app/admin/reports_pane_rules.hpp"
#include "app/tests/sentence_words.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Checks the words and actions that ReportsPaneRules builds from an AdminReport, and the marks
// EvidenceMarks gives, by comparing plain values with no widget made. report() returns a fresh
// open report by value, and each test that needs one changes its own copy, so nothing passes from
// one test to the next. Sentences are mostly compared through sent(), the text a copy gives; the
// test on names also puts them through OutsideText to compare the drawn form with the sent one.
AdminReport report() {
    return AdminReport{.id = 12,
                       .reason = ReportReason::harassment,
                       .note = "",
                       .at = 1,
                       .target = 1003,
                       .targetName = "Linus",
                       .reportedAs = "LINUS",
                       .reporter = 1002,
                       .reporterName = "Grace",
                       .open = true};
}

// What a copy of a sentence the detail may leave out gives.
std::optional<std::string> sent(const std::optional<Sentence>& sentence) {
    // An absent sentence stays nullopt and does not become an empty string, so a test can tell a
    // line that is left out from one that is blank.
    return sentence ? std::optional(sentence->sent()) : std::nullopt;
}

TEST(ReportsRules, EmptyListAndRows) {
    EXPECT_EQ(ReportsPaneRules::empty(std::nullopt, false),
              (ReportsPaneRules::Empty{"No Open Reports", "checkmark.seal"}));
    EXPECT_EQ(ReportsPaneRules::empty(std::nullopt, true),
              (ReportsPaneRules::Empty{"No Reports Yet", "checkmark.seal"}));
    // A problem text wins over the flag: it becomes the title itself and brings the warning
    // triangle, where the same flag without a problem gave "No Reports Yet".
    EXPECT_EQ(ReportsPaneRules::empty("Not connected.", true),
              (ReportsPaneRules::Empty{"Not connected.", "exclamationmark.triangle"}));
    EXPECT_EQ(ReportsPaneRules::query(true), (AdminQuery{.kind = "reports", .includeResolved = true}));
    EXPECT_EQ(ReportsPaneRules::query(false), (AdminQuery{.kind = "reports", .includeResolved = false}));

    AdminReport shown = report();
    EXPECT_EQ(ReportsPaneRules::byLine(shown).sent(), "Linus \u00B7 by Grace");
    // The lambda copies the report for each name and puts that name on both sides of the
    // separator, so the words are checked with a name before and after them. The report itself
    // stays unchanged for the lines below.
    testing::expectWordsKept(
        [&shown](const std::string& name) {
            AdminReport named = shown;
            named.targetName = named.reporterName = name;
            return ReportsPaneRules::byLine(named);
        },
        {" \u00B7 by "});
    // An open report has no resolved line; the same call gives one further down, once open is
    // false.
    EXPECT_EQ(ReportsPaneRules::resolvedLine(shown), std::nullopt);
    EXPECT_EQ(ReportsPaneRules::header(shown), "Report 12 \u00B7 Harassment or bullying");
    EXPECT_EQ(ReportsPaneRules::about(shown).sent(), "Linus  #1003");
    EXPECT_EQ(ReportsPaneRules::from(shown).sent(), "Grace  #1002");
    // report() attaches no messages, and the title still comes, counting 0.
    EXPECT_EQ(ReportsPaneRules::evidenceTitle(shown), "Messages the reporter attached (0)");
    // Neither share nor room is set in report(), so both lines are left out until the test fills
    // them in.
    EXPECT_EQ(sent(ReportsPaneRules::shared(shown)), std::nullopt);
    EXPECT_EQ(sent(ReportsPaneRules::room(shown)), std::nullopt);
    shown.share = "s-9";
    shown.room = "Lobby";
    EXPECT_EQ(sent(ReportsPaneRules::shared(shown)),
              "gallery/s-9, something they shared to the gallery (see Gallery)");
    EXPECT_EQ(sent(ReportsPaneRules::room(shown)), "Lobby (reported as their room)");
    shown.open = false;
    // Closed but with no resolution set: the line is still given, ending after the colon and its
    // space.
    EXPECT_EQ(ReportsPaneRules::resolvedLine(shown)->sent(), "Resolved: ");
    shown.resolution = "kick";
    EXPECT_EQ(ReportsPaneRules::resolvedLine(shown)->sent(), "Resolved: kick");
}

TEST(ReportsRules, ReportedAsIgnoresLetterCaseOnly) {
    struct Case {
        std::string reportedAs;
        std::optional<std::string> note;
    };
    // The rows with a note differ from "Linus" by more than case: "Linus " by a trailing space,
    // which is not trimmed and shows inside the brackets, and "Linux" by a letter.
    const Case cases[] = {
        {"LINUS", std::nullopt},
        {"linus", std::nullopt},
        {"Linus ", "(reported as Linus )"},
        {"Linux", "(reported as Linux)"},
        // Case folding, not lower-casing: the sharp s folds to "ss".
        {"STRASSE", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reportedAs);
        AdminReport shown = report();
        if (test.reportedAs == "STRASSE") {
            shown.targetName = "stra\u00DFe";
        }
        shown.reportedAs = test.reportedAs;
        EXPECT_EQ(sent(ReportsPaneRules::reportedAs(shown)), test.note);
    }
}

TEST(ReportsRules, HistoryAndResolvedLabel) {
    AdminReport shown = report();
    EXPECT_EQ(ReportsPaneRules::history(shown), std::nullopt);
    // With the count unset there was no line at all; 1 takes the singular "report" and 4 the
    // plural.
    shown.otherReports = 1;
    EXPECT_EQ(ReportsPaneRules::history(shown), "1 other report about them");
    shown.otherReports = 4;
    EXPECT_EQ(ReportsPaneRules::history(shown), "4 other reports about them");

    shown.open = false;
    shown.resolution = "dismiss";
    EXPECT_EQ(ReportsPaneRules::resolvedLabel(shown).sent(), "Resolved : dismiss");
    // An empty note counts as no note: the dash is left out too.
    shown.resolutionNote = "";
    EXPECT_EQ(ReportsPaneRules::resolvedLabel(shown).sent(), "Resolved : dismiss");
    shown.resolutionNote = "duplicate";
    EXPECT_EQ(ReportsPaneRules::resolvedLabel(shown).sent(), "Resolved : dismiss \u2014 duplicate");
    // Counted in milliseconds since 1970 this is in November 2023, far enough from New Year to be
    // 2023 in every time zone. The checks look for the year and the ending only, so the exact form
    // of the date is not fixed here.
    shown.resolvedAt = 1'700'000'000'000;
    EXPECT_NE(ReportsPaneRules::resolvedLabel(shown).sent().find(": dismiss \u2014 duplicate"),
              std::string::npos);
    EXPECT_NE(ReportsPaneRules::resolvedLabel(shown).sent().find("2023"), std::string::npos);
}

TEST(ReportsRules, ResolveFormAndAction) {
    EXPECT_EQ(ReportsPaneRules::buttonTitle("dismiss"), "Dismiss");
    for (const char* other : {"warn", "kick", "suspend", "ban"}) {
        EXPECT_EQ(ReportsPaneRules::buttonTitle(other), "Resolve");
    }
    // Stops the test on a wrong size, because the next lines read entries 0 and 4.
    ASSERT_EQ(ReportsPaneRules::choices.size(), 5u);
    EXPECT_EQ(ReportsPaneRules::choices[0].title, "Dismiss (no action)");
    EXPECT_EQ(ReportsPaneRules::choices[4].resolution, "ban");

    ReportsPaneRules::Form form{.resolution = "warn", .days = 30, .reason = "note", .warning = "Be kind"};
    // A warning typed before switching still travels; days only with a suspension.
    form.resolution = "kick";
    // The form still holds 30 days, yet the expected action leaves days unset. Comparing whole
    // actions also catches a field that is sent when it should not be.
    EXPECT_EQ(ReportsPaneRules::resolve(report(), form), (AdminAction{.kind = "resolveReport",
                                                                      .reportID = 12,
                                                                      .resolution = "kick",
                                                                      .reason = "note",
                                                                      .text = "Be kind"}));
    form.resolution = "suspend";
    EXPECT_EQ(ReportsPaneRules::resolve(report(), form), (AdminAction{.kind = "resolveReport",
                                                                      .reportID = 12,
                                                                      .resolution = "suspend",
                                                                      .days = 30.0,
                                                                      .reason = "note",
                                                                      .text = "Be kind"}));
    // The need for a password follows the resolution: the same report asks for one with "suspend"
    // here and for none with "dismiss" at the end.
    EXPECT_TRUE(ReportsPaneRules::resolve(report(), form).needsPassword());
    // Changes the form in place, so a reason or warning written for one report is not carried to
    // the next one selected.
    ReportsPaneRules::resetForSelection(form);
    EXPECT_EQ(form,
              (ReportsPaneRules::Form{.resolution = "dismiss", .days = 30, .reason = "", .warning = ""}));
    // Empty texts are sent as empty texts.
    EXPECT_EQ(
        ReportsPaneRules::resolve(report(), form),
        (AdminAction{
            .kind = "resolveReport", .reportID = 12, .resolution = "dismiss", .reason = "", .text = ""}));
    EXPECT_FALSE(ReportsPaneRules::resolve(report(), form).needsPassword());
}

TEST(ReportsRules, EvidenceMarks) {
    // No verdict gives no mark, which differs from a failed check: false has a mark of its own
    // below.
    EXPECT_EQ(EvidenceMarks::mark(std::nullopt), std::nullopt);
    const auto verified = EvidenceMarks::mark(true);
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->label, "Verified");
    EXPECT_EQ(verified->symbol, "checkmark.seal.fill");
    EXPECT_EQ(verified->help, "An encrypted IM: the server checked this is what was sent");
    EXPECT_TRUE(verified->verified);
    const auto failed = EvidenceMarks::mark(false);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->label, "Not verified");
    EXPECT_EQ(failed->symbol, "exclamationmark.triangle");
    EXPECT_EQ(failed->help, "Its proof didn't check out: this may not be what was sent");
    EXPECT_FALSE(failed->verified);
}

} // namespace
} // namespace velmorin

namespace velmorin {
namespace {

// The names in the detail's sentences are outside pieces: each shows on a line, isolated from the
// pane's words, and a copy of the sentence gives it as it was sent.
TEST(ReportsRules, NamesInTheSentencesAreOutsidePieces) {
    AdminReport shown = report();
    // U+2028 is a line separator, which would break the line in two if it were drawn as it came.
    shown.targetName = "Li\u2028nus";
    // A Hebrew letter, then U+202E, the right-to-left override, which would reverse the order of
    // the text after it.
    shown.reporterName = "\u05D0\u202E Grace";
    shown.open = false;
    shown.resolution = "kick";
    shown.resolutionNote = "one\ntwo";
    for (const Sentence& sentence : {ReportsPaneRules::about(shown), ReportsPaneRules::from(shown),
                                     ReportsPaneRules::resolvedLabel(shown)}) {
        // The form the pane would draw: none of the three characters put in above may be left in
        // it.
        const QString drawn = OutsideText::joinedShown(OutsideText::mixedLine(sentence));
        EXPECT_FALSE(drawn.contains(QChar::LineSeparator) || drawn.contains(u'\n') ||
                     drawn.contains(QChar(0x202E)))
            << drawn.toStdString();
    }
    // The same sentences as sent keep every one of those characters, so cleaning for the screen
    // must not change what a copy gives.
    EXPECT_EQ(ReportsPaneRules::about(shown).sent(), "Li\u2028nus  #1003");
    EXPECT_EQ(ReportsPaneRules::from(shown).sent(), "\u05D0\u202E Grace  #1002");
    EXPECT_EQ(ReportsPaneRules::resolvedLabel(shown).sent(), "Resolved : kick \u2014 one\ntwo");
}

} // namespace
} // namespace velmorin
