// The Members pane's rules without widgets: badges, the rows of facts, the actions each button
// sends, which buttons show and the input sheets.
#include "app/admin/member_detail_rules.hpp"
#include "app/admin/members_pane_rules.hpp"
#include "app/tests/sentence_words.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using MembersPaneRules::Badge;
using MembersPaneRules::Tone;
namespace Detail = MemberDetailRules;

// Checks, without widgets or a server, the functions that turn an AdminMember into what the
// Members pane shows, offers and sends. Most tests start from member(), a plain online record, and
// change only the fields a case is about, so whatever is left unset is part of the case too. The
// record goes through badges, rows, buttons or askSheet to become texts and flags, and through
// action, together with the operator's typed Inputs, to become the AdminAction for the server. The
// tests share no state, so they need no order among themselves, though within a test a record is
// often changed step by step and later checks build on earlier values.
AdminMember member() {
    return AdminMember{.number = 1042,
                       .name = "Grace",
                       .avatar = "\U0001F98A",
                       .status = Status::online,
                       .memberSince = 1'700'000'000'000};
}

TEST(MembersRules, Badges) {
    // The expected badges are a vector, so equality covers their number, order, words and tone at
    // once.
    struct Case {
        const char* name;
        AdminMember member;
        std::vector<Badge> badges;
    };
    AdminMember idle = member();
    idle.status = Status::idle;
    AdminMember away = member();
    away.status = Status::away;
    // Being invisible only adds words in brackets: the tone still follows the real status,
    // secondary when offline and green when online.
    AdminMember hiding = member();
    hiding.status = Status::offline;
    hiding.invisible = true;
    AdminMember hidingOnline = member();
    hidingOnline.invisible = true;
    // Every flag at once pins the order: status, operator, banned, suspended, reports. Banned and
    // suspended each keep a badge here, while the rows of facts fold the two into one.
    AdminMember everything = member();
    everything.isOperator = true;
    everything.banned = true;
    everything.suspendedUntil = 1; // long past, still shown
    everything.openReportsAbout = 1;
    AdminMember reported = member();
    reported.openReportsAbout = 2;
    const Case cases[] = {
        {"idle counts as online", idle, {{"Online", Tone::green}}},
        {"away", away, {{"Away", Tone::orange}}},
        {"offline and invisible", hiding, {{"Offline (appearing offline)", Tone::secondary}}},
        {"online and invisible", hidingOnline, {{"Online (appearing offline)", Tone::green}}},
        {"every badge in order",
         everything,
         {{"Online", Tone::green},
          {"Operator", Tone::purple},
          {"Banned", Tone::red},
          {"Suspended", Tone::orange},
          {"1 open report", Tone::red}}},
        {"reports counted", reported, {{"Online", Tone::green}, {"2 open reports", Tone::red}}},
    };
    for (const Case& test : cases) {
        // All cases fail at the same EXPECT_EQ, so the trace is what tells which one it was.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(MembersPaneRules::badges(test.member), test.badges);
    }
}

TEST(MembersRules, QueryAndEmptyTitle) {
    // An empty search still makes a members query, with empty text.
    EXPECT_EQ(MembersPaneRules::query(""), (AdminQuery{.kind = "members", .text = ""}));
    // The search goes out exactly as typed, spaces and # included, so trimming it in query() would
    // fail here.
    EXPECT_EQ(MembersPaneRules::query(" #1042 "), (AdminQuery{.kind = "members", .text = " #1042 "}));
    // The argument is a load's error: without one the list says nobody was found, with one the
    // error itself becomes the title.
    EXPECT_EQ(MembersPaneRules::emptyTitle(std::nullopt), "Nobody Found");
    EXPECT_EQ(MembersPaneRules::emptyTitle("Not connected."), "Not connected.");
}

// The value of a labelled row; "<none>" when the row is left out.
std::string rowValue(const AdminMember& shown, const std::string& label) {
    for (const Detail::Row& row : Detail::rows(shown)) {
        if (row.label == label) {
            return row.value.sent();
        }
    }
    return "<none>";
}

TEST(MembersRules, RowsOfFacts) {
    AdminMember online = member();
    // A recorded time is set on purpose: for a member who is signed on, the row says "Now"
    // whatever was recorded.
    online.lastSeen = 5;
    EXPECT_EQ(rowValue(online, "Last seen"), "Now");
    AdminMember away = member();
    away.status = Status::away;
    EXPECT_EQ(rowValue(away, "Last seen"), "Now");
    AdminMember offline = member();
    // member() leaves lastSeen unset, so an offline member has no time to show and the row says so
    // instead of vanishing.
    offline.status = Status::offline;
    EXPECT_EQ(rowValue(offline, "Last seen"), "Never recorded");

    // Unset fields go two ways: the invite and the listing have words for "none", while the other
    // rows checked here are left out altogether.
    AdminMember plain = member();
    EXPECT_EQ(rowValue(plain, "Signed up with"), "No invite");
    EXPECT_EQ(rowValue(plain, "Notifications"), "<none>");
    EXPECT_EQ(rowValue(plain, "Warning level"), "<none>");
    EXPECT_EQ(rowValue(plain, "Invites"), "<none>");
    EXPECT_EQ(rowValue(plain, "Banned"), "<none>");
    EXPECT_EQ(rowValue(plain, "Suspended until"), "<none>");
    EXPECT_EQ(rowValue(plain, "White Pages"), "Unlisted");
    EXPECT_EQ(rowValue(plain, "Formerly"), "<none>");

    AdminMember full = member();
    full.invite = "SPRING-24";
    full.invitedBy = "Ada";
    // No inviteAllowance is set yet, so the "3" in "2 of 3" is the default allowance.
    full.invitesThisMonth = 2;
    full.invited = std::vector<std::string>{"Linus", "Ken"};
    full.pushDevices = 1;
    full.warning = 35;
    full.listed = true;
    full.reportsAbout = 4;
    full.openReportsAbout = 1;
    full.reportsFiled = 2;
    full.banned = true;
    full.restrictionReason = "spam";
    EXPECT_EQ(rowValue(full, "Signed up with"), "SPRING-24 (from Ada)");
    EXPECT_EQ(rowValue(full, "Invites"), "2 of 3 made this month");
    EXPECT_EQ(rowValue(full, "Invited"), "Linus, Ken");
    EXPECT_EQ(rowValue(full, "Notifications"), "On for 1 device (installed web app)");
    EXPECT_EQ(rowValue(full, "Warning level"), "35%");
    EXPECT_EQ(rowValue(full, "White Pages"), "Listed");
    EXPECT_EQ(rowValue(full, "Reports"), "4 about them (1 open) \u00B7 2 filed");
    // Banned without an end: the value starts with the reason's two spaces.
    EXPECT_EQ(rowValue(full, "Banned"), "  Reason: spam");
    // The same record goes on, so the 2 invites made still count. A set allowance replaces the 3
    // and adds the bracketed words.
    full.inviteAllowance = 10;
    // Zero devices is not the same as an unset count: unset leaves the Notifications row out, as
    // for plain above, while 0 says they are not turned on anywhere.
    full.pushDevices = 0;
    // A warning level of 0 drops its row, just as an unset one does.
    full.warning = 0;
    EXPECT_EQ(rowValue(full, "Invites"), "2 of 10 made this month (a custom allowance)");
    EXPECT_EQ(rowValue(full, "Notifications"), "Not turned on anywhere");
    EXPECT_EQ(rowValue(full, "Warning level"), "<none>");
    full.pushDevices = 3;
    EXPECT_EQ(rowValue(full, "Notifications"), "On for 3 devices (installed web app)");

    // Suspended and banned: one row, labelled "Banned", with the end time; no reason, no suffix.
    AdminMember both = member();
    both.banned = true;
    both.suspendedUntil = 1'700'000'000'000;
    // An empty reason counts as no reason, so the row must hold the end time alone. The checks
    // below don't compare the formatted time itself, only that something stands there without
    // "Reason".
    both.restrictionReason = "";
    const std::string banned = rowValue(both, "Banned");
    EXPECT_NE(banned, "<none>");
    EXPECT_EQ(banned.find("Reason"), std::string::npos);
    EXPECT_FALSE(banned.empty());
    EXPECT_EQ(rowValue(both, "Suspended until"), "<none>");
    // An allowance without this month's count shows no row.
    AdminMember custom = member();
    custom.inviteAllowance = 10;
    EXPECT_EQ(rowValue(custom, "Invites"), "<none>");
}

TEST(MembersRules, ActionsCarryTheNumberAndTheReasonAsTyped) {
    using Act = Detail::Act;
    // Every input is filled except the reason, so the expected actions show which one each act
    // picks: a notice takes "Hello", a rename "Grace2", and of these acts only suspend carries the
    // 30 days.
    const Detail::Inputs inputs{
        .reason = "", .days = 30, .noticeText = "Hello", .newName = "Grace2", .allowance = 10};
    const AdminMember shown = member();
    struct Case {
        Act act;
        AdminAction expected;
    };
    // Setting and resetting the allowance share the kind setInviteAllowance. The count tells them
    // apart: 10 sets a custom allowance, and leaving it out goes back to the default.
    const Case cases[] = {
        {Act::notice, {.kind = "notice", .target = "1042", .reason = "", .text = "Hello"}},
        {Act::kick, {.kind = "kick", .target = "1042", .reason = ""}},
        {Act::suspend, {.kind = "suspend", .target = "1042", .days = 30.0, .reason = ""}},
        {Act::ban, {.kind = "ban", .target = "1042", .reason = ""}},
        {Act::unban, {.kind = "unban", .target = "1042", .reason = ""}},
        {Act::rename, {.kind = "rename", .target = "1042", .reason = "", .text = "Grace2"}},
        {Act::resetPassword, {.kind = "resetPassword", .target = "1042", .reason = ""}},
        {Act::clearWarning, {.kind = "clearWarning", .target = "1042", .reason = ""}},
        {Act::testNotification, {.kind = "testNotification", .target = "1042", .reason = ""}},
        {Act::setAllowance, {.kind = "setInviteAllowance", .target = "1042", .count = 10}},
        {Act::defaultAllowance, {.kind = "setInviteAllowance", .target = "1042"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expected.kind);
        EXPECT_EQ(Detail::action(test.act, shown, inputs), test.expected);
    }
}

TEST(MembersRules, ButtonsFollowTheMember) {
    // The operator's own record, since the number passed to buttons() is the member's own 1042.
    // That switches the first row off and the note on. The zeros matter as well: 0 devices keeps
    // the test button but disables it with a help text, and 0 invites this month is a known count,
    // so the allowance row shows.
    AdminMember own = member();
    own.status = Status::offline;
    own.pushDevices = 0;
    own.warning = 35;
    own.invitesThisMonth = 0;
    const Detail::Buttons ownButtons = Detail::buttons(own, 1042);
    // Comparing the whole struct also catches a flag that changes without being the point of the
    // case.
    EXPECT_EQ(ownButtons,
              (Detail::Buttons{.firstRowEnabled = false,
                               .signOffEnabled = false,
                               .signOffWhy = "They aren't signed on.",
                               .offersLift = false,
                               .clearWarning = true,
                               .testNotification = true,
                               .testNotificationEnabled = false,
                               .testNotificationHelp = "They haven't turned on notifications on any device",
                               .allowanceRow = true,
                               .backToDefault = false,
                               .ownNote = true}));
    // The opposite case: idle still counts as signed on, so signing off is enabled, and a
    // suspension without a ban is enough to offer lifting it.
    AdminMember other = member();
    other.status = Status::idle;
    other.suspendedUntil = 5;
    other.pushDevices = 2;
    other.inviteAllowance = 10;
    // With no operator number to compare, the member is treated as somebody else and no own note
    // shows.
    const Detail::Buttons otherButtons = Detail::buttons(other, std::nullopt);
    EXPECT_TRUE(otherButtons.firstRowEnabled);
    EXPECT_TRUE(otherButtons.signOffEnabled);
    EXPECT_TRUE(otherButtons.offersLift);
    EXPECT_FALSE(otherButtons.clearWarning);
    EXPECT_TRUE(otherButtons.testNotificationEnabled);
    EXPECT_EQ(otherButtons.testNotificationHelp, "Sends a test notification to each of their devices");
    // Without this month's count, no allowance controls even with a custom allowance.
    EXPECT_FALSE(otherButtons.allowanceRow);
    EXPECT_FALSE(otherButtons.backToDefault);
    EXPECT_FALSE(otherButtons.ownNote);

    EXPECT_EQ(Detail::allowanceTitle(1), "1 invite a month");
    // Only 1 takes the singular; 0 reads as a plural.
    EXPECT_EQ(Detail::allowanceTitle(0), "0 invites a month");
    EXPECT_EQ(Detail::daysTitle(1), "For 1 day");
    EXPECT_EQ(Detail::daysTitle(365), "For 365 days");
    EXPECT_EQ(Detail::backToDefaultTitle(), "Back to 3");
    // The control starts at the member's custom allowance, here 10, and otherwise at the default 3
    // that the "Back to 3" title names.
    EXPECT_EQ(Detail::startingAllowance(other), 10);
    EXPECT_EQ(Detail::startingAllowance(member()), 3);
}

TEST(MembersRules, InputSheets) {
    // Names must match exactly, case included; an unknown one gives nullopt instead of some
    // default sheet. rawValue goes the other way.
    EXPECT_EQ(Detail::askFrom("rename"), Detail::Ask::rename);
    EXPECT_EQ(Detail::askFrom("Rename"), std::nullopt);
    EXPECT_EQ(Detail::rawValue(Detail::Ask::suspend), "suspend");

    // Away counts as signed on, so the note promises the notice right away; only the change to
    // offline below switches the wording.
    AdminMember shown = member();
    shown.status = Status::away;
    const Detail::AskSheet notice = Detail::askSheet(Detail::Ask::notice, shown);
    EXPECT_EQ(notice.title.sent(), "Send Grace a notice");
    EXPECT_EQ(notice.note, "They'll see it right away.");
    EXPECT_EQ(notice.confirm, "Send");
    shown.status = Status::offline;
    EXPECT_EQ(Detail::askSheet(Detail::Ask::notice, shown).note, "They'll see it at their next sign-on.");
    const Detail::AskSheet suspend = Detail::askSheet(Detail::Ask::suspend, shown);
    EXPECT_EQ(suspend.title.sent(), "Suspend Grace");
    // The suspend sheet has no note at all, which is nullopt and not an empty string.
    EXPECT_EQ(suspend.note, std::nullopt);
    EXPECT_EQ(suspend.confirm, "Suspend\u2026");
    // The sheet's words stand around the member's name whatever it is.
    for (const auto& [ask, words] : std::vector<std::pair<Detail::Ask, std::vector<std::string>>>{
             {Detail::Ask::notice, {"Send ", " a notice"}},
             {Detail::Ask::rename, {"Rename "}},
             {Detail::Ask::suspend, {"Suspend "}}}) {
        testing::expectWordsKept(
            [&, ask = ask](const std::string& name) {
                // Each tried name goes into a copy, so shown keeps its own name for the next one.
                AdminMember named = shown;
                named.name = name;
                return Detail::askSheet(ask, named).title;
            },
            words);
    }

    // Fresh Inputs hold no text, which blocks the notice and the rename. Suspend needs no text, so
    // it can be confirmed at once.
    Detail::Inputs inputs;
    EXPECT_FALSE(Detail::confirmEnabled(Detail::Ask::notice, inputs));
    EXPECT_FALSE(Detail::confirmEnabled(Detail::Ask::rename, inputs));
    EXPECT_TRUE(Detail::confirmEnabled(Detail::Ask::suspend, inputs));
    // confirmNotYet gives the words for why the button is off, one text for each kind of missing
    // input.
    EXPECT_EQ(Detail::confirmNotYet(Detail::Ask::notice, inputs), Detail::noNoticeText);
    EXPECT_EQ(Detail::confirmNotYet(Detail::Ask::rename, inputs), Detail::noNewNameText);
    // A single space is enough to enable both: the rule tests for emptiness and doesn't trim.
    inputs.noticeText = " ";
    inputs.newName = " ";
    EXPECT_TRUE(Detail::confirmEnabled(Detail::Ask::notice, inputs));
    EXPECT_TRUE(Detail::confirmEnabled(Detail::Ask::rename, inputs));
}

} // namespace
} // namespace velmorin
