// The admin panel's rules without widgets: the panes and the gate, the password sheet's sentences,
// join links, and the Server and Invites panes' texts, in a fixed locale, zone and clock.
#include "app/admin/admin_invites_rules.hpp"
#include "app/admin/admin_links.hpp"
#include "app/admin/admin_panes.hpp"
#include "app/admin/admin_password_rules.hpp"
#include "app/admin/admin_server_rules.hpp"
#include "app/tests/fixed_locale.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <QLocale>

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace velmorin {
namespace {

using testing::FixedLocale;

TEST(AdminWindowRulesTest, TenPanesInOrderAndTheGate) {
    std::vector<std::string> titles;
    for (const AdminPaneRow& row : AdminPanes::rows()) {
        titles.emplace_back(row.title);
        EXPECT_EQ(AdminPanes::titled(row.title), row.pane);
        EXPECT_NE(row.make, nullptr);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Reports", "Inbox", "Members", "Rooms", "Pictures", "Gallery",
                                                "Invites", "Server", "Problems", "Audit Log"}));
    EXPECT_EQ(AdminPanes::row(AdminPane::server).symbol, "server.rack");
    EXPECT_EQ(AdminPanes::titled("reports"), std::nullopt);
    EXPECT_EQ(AdminPanes::titled("Media"), std::nullopt);
    EXPECT_EQ(AdminWindowRules::shown(std::nullopt), AdminPane::reports);
    EXPECT_EQ(AdminWindowRules::shown(AdminPane::audit), AdminPane::audit);

    using Gate = AdminWindowRules::Gate;
    using State = ConnectionStatus::State;
    // An operator reconnecting waits for the panel; only a signed-on member is told they aren't one.
    const struct {
        State state;
        bool isOperator;
        Gate gate;
        QString title;
    } gates[] = {
        {State::signedOn, true, Gate::panel, "Operators Only"},
        {State::signedOn, false, Gate::notOperator, "Operators Only"},
        {State::reconnecting, true, Gate::reconnecting, "Reconnecting\u2026"},
        {State::reconnecting, false, Gate::signedOff, "Operators Only"},
        {State::connecting, true, Gate::signedOff, "Operators Only"},
        {State::signedOff, true, Gate::signedOff, "Operators Only"},
    };
    for (const auto& one : gates) {
        EXPECT_EQ(AdminWindowRules::gate(one.state, one.isOperator), one.gate)
            << static_cast<int>(one.state) << " " << one.isOperator;
        EXPECT_EQ(AdminWindowRules::closed(one.gate).title, one.title) << static_cast<int>(one.gate);
    }
    EXPECT_TRUE(AdminWindowRules::closed(Gate::notOperator)
                    .description.contains("<code>velmorind admin grant</code>"));
    EXPECT_EQ(AdminWindowRules::closed(Gate::signedOff).description,
              "Sign on as an operator to use the admin panel.");
    EXPECT_EQ(AdminWindowRules::closed(Gate::reconnecting).description,
              "The admin panel comes back once you're signed on again.");
}

TEST(AdminPasswordRulesTest, FirstMatchingSentence) {
    const auto action = [](std::string kind, std::optional<std::string> target = std::nullopt,
                           std::optional<double> days = std::nullopt,
                           std::optional<std::string> text = std::nullopt) {
        return AdminAction{
            .kind = std::move(kind), .target = std::move(target), .days = days, .text = std::move(text)};
    };
    AdminAction resolve = action("resolveReport");
    resolve.resolution = "suspend";
    struct Case {
        AdminAction action;
        std::string sentence;
    };
    for (
        const Case& test : std::vector<Case>{
            {action("ban", "1001"),
             "Ban 1001? They're signed off now and can't sign on again until unbanned."},
            {action("suspend", "1001", 1.0), "Suspend 1001 for 1 day?"},
            {action("suspend", "1001", 7.0), "Suspend 1001 for 7 days?"},
            {action("suspend", "1001", 1.5), "Suspend 1001 for 1 days?"},
            {action("suspend"), "Suspend them for 0 days?"},
            {action("unban", "1001"), "Lift 1001's ban or suspension?"},
            {action("rename", "1001", std::nullopt, "NewName"), "Rename 1001 to NewName?"},
            {action("resetPassword"),
             "Give them a new temporary password? Their old one stops working. Velmorin "
             "makes the new one and shows it to you to pass along; enter your own password "
             "here."},
            {action("mediaApproval", {}, {}, "on"),
             "Make everyone's new pictures wait for an operator's approval?"},
            {action("mediaApproval", {}, {}, "reported"),
             "Make new pictures wait for approval only from new members and members who've been reported?"},
            {action("mediaApproval", {}, 0.0, "reported"),
             "Make new pictures wait for approval only from members who've been reported?"},
            {action("mediaApproval", {}, 3.0, "reported"),
             "Make new pictures wait for approval only from members in their first 3 days, and members "
             "who've been "
             "reported?"},
            {action("mediaApproval", {}, {}, "off"),
             "Stop holding new pictures for approval? They'll show to everyone as soon as they're uploaded."},
            {action("mediaApproval", {}, {}, "On"),
             "Stop holding new pictures for approval? They'll show to everyone as soon as they're uploaded."},
            {action("galleryApproval", {}, {}, "reported"), "Make gallery shares wait for approval only from "
                                                            "new members, and members who've been reported?"},
            {action("galleryApproval"), "Let gallery shares appear right away, without approval?"},
            {resolve, "Resolve this report with suspend?"},
        }) {
        EXPECT_EQ(AdminPasswordRules::summary(test.action).sent(), test.sentence);
    }
    // The member and the new name stand in the sentence on their own.
    testing::expectWordsKept(
        [&](const std::string& name) {
            return AdminPasswordRules::summary(action("rename", name, {}, name));
        },
        {"Rename ", " to ", "?"});
    testing::expectWordsKept(
        [&](const std::string& name) { return AdminPasswordRules::summary(action("unban", name)); },
        {"Lift ", "'s ban or suspension?"});
    EXPECT_EQ(AdminPasswordRules::confirmTitle(action("resetPassword")), "Reset Password");
    EXPECT_EQ(AdminPasswordRules::confirmTitle(action("ban")), "Confirm");
    AdminAction reported = action("ban", "10001");
    reported.reportID = 12345678;
    EXPECT_EQ(AdminPasswordRules::sheetID(reported), "ban-10001-12345678");
    EXPECT_EQ(AdminPasswordRules::sheetID(action("ban")), "ban--0");
    EXPECT_FALSE(AdminPasswordRules::canConfirm(""));
    EXPECT_TRUE(AdminPasswordRules::canConfirm(" "));
}

TEST(AdminLinksTest, OneEscapedSegmentOnTheSignedOnHost) {
    struct Case {
        std::optional<std::string> host;
        std::string code;
        std::optional<QString> link;
    };
    for (const Case& test : std::vector<Case>{
             {"chat.example.org", "ABC-123", "https://chat.example.org/join/ABC-123"},
             {"::1", "ABC", "https://[::1]/join/ABC"},
             {"chat.example.org", "../../admin?x=1#y",
              "https://chat.example.org/join/..%2F..%2Fadmin%3Fx%3D1%23y"},
             {"chat.example.org", "100%", "https://chat.example.org/join/100%25"},
             {"chat.example.org", ".", std::nullopt},
             {"chat.example.org", "..", std::nullopt},
             {"chat.example.org", "", std::nullopt},
             {std::nullopt, "ABC", std::nullopt},
             {"evil.org/x", "ABC", std::nullopt},
         }) {
        EXPECT_EQ(AdminLinks::joinLink(test.host, test.code), test.link) << test.code;
        EXPECT_EQ(AdminLinks::copied(test.host, test.code),
                  test.link.value_or(QString::fromStdString(test.code)));
    }
}

TEST_F(FixedLocale, ServerTilesUptimeAndSummary) {
    for (const auto& [seconds, text] : std::vector<std::pair<int64_t, std::string>>{{0, "0 minutes"},
                                                                                    {59, "0 minutes"},
                                                                                    {90, "1 minute"},
                                                                                    {119, "1 minute"},
                                                                                    {120, "2 minutes"},
                                                                                    {3600, "1 hour"},
                                                                                    {7199, "1 hour"},
                                                                                    {86399, "23 hours"},
                                                                                    {86400, "1 day"},
                                                                                    {172799, "1 day"},
                                                                                    {172800, "2 days"},
                                                                                    {259200, "3 days"}}) {
        EXPECT_EQ(AdminServerRules::uptime(seconds), text) << seconds;
    }
    AdminServerInfo info;
    info.stats = PublicStats{.online = 14,
                             .away = 3,
                             .accounts = 61000,
                             .rooms = 6,
                             .chatting = 9,
                             .peakOnline = 22,
                             .uptime = 259200,
                             .server = "velmorind 0.36.0 (46)"};
    info.openReports = 1;
    EXPECT_EQ(AdminServerRules::summary(info).sent(),
              "velmorind 0.36.0 (46) \u00B7 up 3 days \u00B7 open sign-ups \u00B7 operators: ");
    info.stats.inviteOnly = true;
    info.operators = {"sk8rgrrl (#10001)", "ada"};
    EXPECT_EQ(
        AdminServerRules::summary(info).sent(),
        "velmorind 0.36.0 (46) \u00B7 up 3 days \u00B7 invite-only \u00B7 operators: sk8rgrrl (#10001), ada");

    auto tiles = AdminServerRules::tiles(info);
    ASSERT_EQ(tiles.size(), 8U);
    EXPECT_EQ(tiles[0], (AdminServerRules::Tile{"Online", 14, "3 away", false}));
    EXPECT_EQ(tiles[1], (AdminServerRules::Tile{"In rooms", 9, "6 rooms", false}));
    EXPECT_EQ(tiles[2], (AdminServerRules::Tile{"Members", 61000, std::nullopt, false}));
    EXPECT_EQ(tiles[3].detail, std::nullopt);
    EXPECT_EQ(tiles[4], (AdminServerRules::Tile{"Open reports", 1, std::nullopt, true}));
    EXPECT_EQ(tiles[5], (AdminServerRules::Tile{"Pictures waiting", 0, std::nullopt, false}));
    info.openReports = 0;
    info.mediaPending = 4;
    info.stats.peakAt = 1'700'000'000.5;
    tiles = AdminServerRules::tiles(info);
    EXPECT_FALSE(tiles[4].alert);
    EXPECT_TRUE(tiles[5].alert);
    EXPECT_EQ(tiles[3].detail, "Nov 14, 2023");
}

TEST_F(FixedLocale, EditorsKeepWhatTheOperatorTyped) {
    AdminServerInfo old;
    old.motd = "old motd";
    old.rules = "old rules";
    AdminServerInfo fresh;
    fresh.motd = "new motd";
    fresh.rules = "new rules";
    fresh.hostWelcome = "new welcome";
    using Editors = AdminServerRules::Editors;
    struct Case {
        Editors current;
        std::optional<AdminServerInfo> old;
        Editors expected;
    };
    for (const Case& test : std::vector<Case>{
             // Empty editors take the server's texts.
             {{}, std::nullopt, {"new motd", "new rules", "new welcome"}},
             // Untouched editors follow; typed ones stay.
             {{"old motd", "old rules", ""}, old, {"new motd", "new rules", "new welcome"}},
             {{"typed", "typed rules", "typed welcome"}, old, {"typed", "typed rules", "typed welcome"}},
             // Without an earlier answer, a filled editor stays.
             {{"old motd", "old rules", "x"}, std::nullopt, {"old motd", "old rules", "x"}},
         }) {
        EXPECT_EQ(AdminServerRules::refreshed(test.current, test.old, fresh), test.expected);
    }
    // An answer without rules empties an untouched rules editor.
    AdminServerInfo noRules = fresh;
    noRules.rules.reset();
    EXPECT_EQ(AdminServerRules::refreshed({"m", "old rules", ""}, old, noRules).rules, "");

    AdminServerInfo saved;
    saved.motd = "Hello";
    saved.rules = "Rules";
    saved.hostWelcome = "Hi";
    EXPECT_FALSE(AdminServerRules::canSaveMotd("Hello", saved));
    EXPECT_FALSE(AdminServerRules::canSaveMotd("", saved));
    EXPECT_TRUE(AdminServerRules::canSaveMotd("  ", saved));
    EXPECT_FALSE(AdminServerRules::canSaveRules("Rules", saved));
    EXPECT_FALSE(AdminServerRules::canSaveRules(" \n\t", saved));
    EXPECT_TRUE(AdminServerRules::canSaveRules("Other", saved));
    EXPECT_FALSE(AdminServerRules::canSaveHostWelcome("Hi", saved));
    EXPECT_FALSE(AdminServerRules::canSaveHostWelcome("\n ", saved));
    EXPECT_TRUE(AdminServerRules::canSaveHostWelcome("Hey", saved));
    EXPECT_FALSE(AdminServerRules::canAnnounce(""));
    EXPECT_TRUE(AdminServerRules::canAnnounce(" "));
    EXPECT_EQ(AdminServerRules::fromPreview(saved), (Editors{"", "Rules", "Hi"}));
}

TEST_F(FixedLocale, PictureApprovalChoices) {
    using Choice = AdminServerRules::Choice;
    AdminServerInfo info;
    info.mediaApproval = true;
    EXPECT_EQ(AdminServerRules::approvalChoices(info),
              (std::vector<Choice>{{"on", "Everyone's"}, {"off", "Nobody's"}}));
    EXPECT_FALSE(AdminServerRules::showsNewMemberWait(info));
    EXPECT_EQ(AdminServerRules::approvalNote(info), "Until approved, only the uploader sees them.");
    info.mediaApprovalMode = "reported";
    EXPECT_EQ(AdminServerRules::approvalChoices(info)[1],
              (Choice{"reported", "Only members who've been reported"}));
    EXPECT_FALSE(AdminServerRules::showsNewMemberWait(info));
    info.mediaNewDays = 7;
    info.mediaPending = 4;
    EXPECT_EQ(AdminServerRules::approvalChoices(info)[1],
              (Choice{"reported", "Only new members, and those who've been reported"}));
    EXPECT_TRUE(AdminServerRules::showsNewMemberWait(info));
    EXPECT_EQ(AdminServerRules::approvalNote(info), "4 waiting now, under Pictures.");
    EXPECT_EQ(AdminServerRules::newMemberWaitChoices().front(), (Choice{"0", "No new-member wait"}));
    EXPECT_EQ(AdminServerRules::newMemberWaitChoices()[2], (Choice{"7", "7 days"}));
    EXPECT_EQ(AdminServerRules::newMemberWaitAction(0),
              (AdminAction{.kind = "mediaApproval", .days = 0.0, .text = "reported"}));
    EXPECT_EQ(AdminServerRules::approvalAction("off"), (AdminAction{.kind = "mediaApproval", .text = "off"}));
    EXPECT_EQ(AdminServerRules::minimumAge(info), 13);
    EXPECT_EQ(AdminServerRules::minimumAgeChoices()[2], (Choice{"18", "18 or older"}));
    EXPECT_EQ(AdminServerRules::hostWelcomeTitle(std::nullopt).sent(), "Welcome IM from Velmorin");
    EXPECT_EQ(AdminServerRules::hostWelcomeTitle(HostAccount{"Velmorin Team", 1}),
              Sentence::of("Welcome IM from %1", {"Velmorin Team"}));
    info.stats.online = 12345;
    EXPECT_EQ(AdminServerRules::announceNote(info), "Shown as a dialog to the 12345 people online now.");
}

TEST_F(FixedLocale, ReleasesDownloadsVisitorsAndSystems) {
    using Mark = AdminServerRules::OfferedRow::Mark;
    auto rows = AdminServerRules::offered({{"Windows .msi", "0.36.0"}}, "velmorind 0.36.0 (46)");
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].name, "Mac");
    EXPECT_EQ(rows[0].mark, Mark::missing);
    EXPECT_EQ(rows[1].name, "Windows");
    EXPECT_EQ(rows[2].name, "Windows .msi");
    EXPECT_EQ(rows[2].mark, Mark::same);
    EXPECT_EQ(rows[2].help, "The same release the server is running.");
    EXPECT_EQ(rows[3].name, "Linux AppImage");
    // Exact texts: an added zero part is another release.
    rows = AdminServerRules::offered({{"Mac", "0.36.0.0"}, {"Linux .deb", "0.36.0"}}, "velmorind 0.36.0");
    EXPECT_EQ(rows[0].mark, Mark::other);
    EXPECT_EQ(rows[0].help, "Not the release the server is running (0.36.0).");
    EXPECT_EQ(rows.back().name, "Linux .deb");
    rows = AdminServerRules::offered({{"Mac", "0.36.0"}}, "velmorind");
    EXPECT_EQ(rows[0].mark, Mark::unknownRelease);
    EXPECT_EQ(rows[0].help, "Not the release the server is running (?).");

    const auto platforms = AdminServerRules::downloads(
        {{"mac", {{"0.36.0", 12}, {"0.35.0", 30}, {"0.34.0", 21}, {"0.33.1", 9}, {"0.9.0", 4}}},
         {"linux", {{"0.36.0", 2}}},
         {"windows", {{"0.36.0", 5}, {"0.10.0", 1}, {"0.9.0", 1}}},
         {"chrome os", {{"1.0", 3}}},
         {"bsd", {{"1.0", 1}}}});
    ASSERT_EQ(platforms.size(), 5U);
    EXPECT_EQ(platforms[0], (AdminServerRules::PlatformDownloads{
                                "Mac", 76, {{"0.36.0", 12}, {"0.35.0", 30}, {"0.34.0", 21}}, 13}));
    EXPECT_EQ(platforms[1].label, "Windows");
    EXPECT_EQ(platforms[1].older, std::nullopt);
    EXPECT_EQ(platforms[1].files[1].first, "0.10.0");
    EXPECT_EQ(platforms[2].label, "Linux (beta)");
    EXPECT_EQ(platforms[3].label, "Bsd");
    EXPECT_EQ(platforms[4].label, "Chrome Os");

    std::map<std::string, int64_t> visitors;
    for (int index = 0; index < 11; ++index) {
        visitors["unknown"] = 100;
        visitors[std::string(1, static_cast<char>('A' + index)) + "X"] = index;
    }
    visitors["CA"] = 50;
    const auto countries = AdminServerRules::countries(visitors);
    ASSERT_EQ(countries.size(), 10U);
    EXPECT_EQ(countries[0], (std::pair<std::string, int64_t>{"Unknown", 100}));
    EXPECT_EQ(countries[1].second, 50);
    EXPECT_NE(countries[1].first.find("Canada"), std::string::npos);

    std::vector<PlatformCount> systems(
        13, PlatformCount{.client = "Velmorin Web", .platform = "unknown", .count = 1});
    const auto listed = AdminServerRules::platforms(systems);
    EXPECT_EQ(listed.size(), 12U);
    EXPECT_EQ(OutsideText::shownSentenceUtf8(listed[0].first), "Velmorin Web on an unknown system");
    // Each name is a piece of its own: however long or turned the app's name, the word "on" and the
    // system's name stand after it, and the row copies as sent.
    const std::string longApp = "Vel\u202Emorin" + std::string(10000, '9');
    const auto named =
        AdminServerRules::platforms({PlatformCount{.client = longApp, .platform = "Linux", .count = 2}});
    ASSERT_EQ(named.size(), 1U);
    EXPECT_EQ(named[0].first, Sentence::of("%1 on %2", {longApp, "Linux"}));
    EXPECT_EQ(named[0].first.sent(), longApp + " on Linux");
    const QString shown = OutsideText::shownSentence(named[0].first);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026 on Linux"))) << shown.toStdString();
    EXPECT_EQ(shown.count(QChar(0x2026)), 1);
}

TEST_F(FixedLocale, AppsAndBackups) {
    using Dot = AdminServerRules::AppLine::Dot;
    AdminAppLink link{.id = "plonko", .name = "Plonko", .url = "https://plonko.example", .hasKey = false};
    auto line = AdminServerRules::app(link, now);
    EXPECT_EQ(line.dot, Dot::noKey);
    EXPECT_EQ(line.status, "no service key: set VELMORIN_APP_KEY_PLONKO");
    link.hasKey = true;
    EXPECT_EQ(AdminServerRules::app(link, now).status, "not connected since the server started");
    link.since = nowMs - 7'200'000;
    EXPECT_EQ(AdminServerRules::app(link, now).status, "not connected, since 2 hours ago");
    link.connected = true;
    line = AdminServerRules::app(link, now);
    EXPECT_EQ(line.dot, Dot::connected);
    EXPECT_EQ(line.status, "connected 2 hours ago");

    auto backup =
        AdminServerRules::backup(BackupStatus{.kind = "litestream", .lastSuccess = nowMs - 86'400'000}, now);
    EXPECT_EQ(backup.title.sent(), "Database stream (Litestream): last good yesterday");
    EXPECT_FALSE(backup.failed);
    backup = AdminServerRules::backup(BackupStatus{.kind = "tarsnap", .error = "disk full"}, now);
    EXPECT_EQ(backup.title.sent(), "tarsnap: never succeeded yet");
    // A kind the client doesn't know is the server's word, shown on a line and copied as sent.
    EXPECT_TRUE(backup.title.pieces().front().outside);
    EXPECT_TRUE(backup.failed);
    EXPECT_EQ(TimeTexts::relative(now.addSecs(-30), now), "now");
}

TEST_F(FixedLocale, InvitesFormAndRows) {
    EXPECT_EQ(AdminInvitesRules::countLabel(1), "1 code");
    EXPECT_EQ(AdminInvitesRules::countLabel(50), "50 codes");
    EXPECT_EQ(AdminInvitesRules::usesLabel(1), "1 use each");
    EXPECT_EQ(AdminInvitesRules::usesLabel(1000), "1000 uses each");
    EXPECT_EQ(AdminInvitesRules::daysLabel(1), "in 1 day");
    EXPECT_EQ(AdminInvitesRules::daysLabel(14), "in 14 days");

    AdminInvitesRules::Batch batch{
        .count = 5, .uses = 2, .expires = false, .days = 30, .note = " n ", .welcome = ""};
    EXPECT_EQ(AdminInvitesRules::create(batch),
              (AdminAction{.kind = "createInvites", .text = " n ", .count = 5, .uses = 2, .welcome = ""}));
    batch.expires = true;
    EXPECT_EQ(AdminInvitesRules::create(batch).days, 30.0);
    EXPECT_EQ(AdminInvitesRules::revoke("C"), (AdminAction{.kind = "revokeInvite", .text = "C"}));

    AdminInvite invite{.code = "C", .maxUses = 5, .uses = 2, .status = "used", .usedBy = {"ada", "grace"}};
    EXPECT_EQ(AdminInvitesRules::usesText(invite), "2/5");
    EXPECT_EQ(AdminInvitesRules::expiresText(invite), "Never");
    EXPECT_EQ(AdminInvitesRules::quotedWelcome(invite).sent(), "");
    EXPECT_EQ(AdminInvitesRules::usedBy(invite), "ada, grace");
    EXPECT_FALSE(AdminInvitesRules::available(invite));
    invite.expiresAt = nowMs;
    invite.welcome = "Hi!";
    invite.status = "available";
    EXPECT_EQ(AdminInvitesRules::expiresText(invite), "Nov 14, 2023, 10:13\u202FPM");
    EXPECT_EQ(AdminInvitesRules::quotedWelcome(invite).sent(), "\u201CHi!\u201D");
    EXPECT_TRUE(AdminInvitesRules::available(invite));
}

} // namespace
} // namespace velmorin
