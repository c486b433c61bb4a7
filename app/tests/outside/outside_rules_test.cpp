// The outside networks' window rules as tables: targets, lines, chips, lights, sentences, countdowns,
// rows, menus, the add-buddy groups, the account rows and the account sheet's checks.
#include "app/outside/account_rules.hpp"
#include "app/outside/network_rules.hpp"
#include "app/outside/network_window_rules.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/sentence_words.hpp"
#include "oscar/oscar.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace std::chrono_literals;
using State = NetworkConnection::State;

// A fixed instant in place of the real clock, so that idle times, retries and countdowns worked
// out from it are the same on every run.
const Date now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));

// Stands in for the time formatter and ignores its argument, so the sentences do not depend on
// locale or time zone.
QString fixedTime(Date) {
    return QStringLiteral("3:07 PM");
}

// Sets the name and the online flag and leaves the rest at its defaults, so each test adds just
// the fields it is about.
OSCARBuddy buddy(std::string name, bool online = true) {
    OSCARBuddy made;
    made.name = std::move(name);
    made.online = online;
    return made;
}

TEST(NetworkTarget, SplitsAtTheFirstSlashAndBuildsTheUpperCaseForm) {
    // Given in lower case with braces, while the target is built in capitals without them. The
    // checks below compare QUuid values, so the case of the letters does not matter there.
    const QUuid id("{0f8fad5b-d9cb-469f-a165-70867728950e}");
    const std::string made = MainWindowRules::outsideConversation(id, OSCAR::normalize("Some Buddy"));
    EXPECT_EQ(made, "0F8FAD5B-D9CB-469F-A165-70867728950E/somebuddy");

    struct Case {
        std::string target;
        bool names;
        std::string key;
    };
    // The cut is at the first slash, so later ones stay in the key: "…/a/b" gives "a/b" and "…//b"
    // gives "/b". Without a slash the whole text is the id and the key is empty. The id may be in
    // either case but needs its dashes and no braces, although QUuid itself reads the braced form
    // above. A bad id does not lose the key: "not-a-uuid/somebuddy" still gives "somebuddy".
    const std::vector<Case> cases{
        {made, true, "somebuddy"},
        {"0f8fad5b-d9cb-469f-a165-70867728950e/x", true, "x"},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E/", true, ""},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true, ""},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E/a/b", true, "a/b"},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E//b", true, "/b"},
        {"/0F8FAD5B-D9CB-469F-A165-70867728950E", false, ""},
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}/x", false, "x"},
        {"0F8FAD5BD9CB469FA16570867728950E/x", false, "x"},
        {"not-a-uuid/somebuddy", false, "somebuddy"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const NetworkTarget split = NetworkTarget::split(c.target);
        EXPECT_EQ(split.accountID.has_value(), c.names) << c.target;
        if (c.names) {
            EXPECT_EQ(*split.accountID, id) << c.target;
        }
        // For a target that starts with a slash the test settles just that no account is named and
        // leaves the key open.
        if (c.target.empty() || c.target.front() != '/') {
            EXPECT_EQ(split.key, c.key) << c.target;
        }
    }
}

TEST(NetworkIMRules, StatusLinesInTheirOrder) {
    OSCARBuddy away = buddy("Ann");
    away.away = true;
    OSCARBuddy awayBlank = away;
    awayBlank.awayMessage = "";
    OSCARBuddy awayWith = away;
    awayWith.awayMessage = "<b>out</b>";
    OSCARBuddy phone = buddy("Ann");
    phone.mobile = true;
    OSCARBuddy idle = buddy("Ann");
    // 61 minutes crosses the hour and gives "1 hour 1 minute"; the 30 seconds below stay under the
    // first minute and have wording of their own.
    idle.idleSince = now - 61min;
    OSCARBuddy idleNew = buddy("Ann");
    idleNew.idleSince = now - 30s;
    const OSCARBuddy offline = buddy("Ann", false);

    using State = NetworkConnection::State;
    const State online = State::online();
    using enum NetworkIMRules::OfflineIMs;
    struct Case {
        State state;
        NetworkIMRules::OfflineIMs offline;
        // Points at the buddies declared above, which outlive the table; null stands for someone
        // who is not on the buddy list.
        const OSCARBuddy* buddy;
        std::string line;
    };
    // The account's own state is looked at before the buddy, so a buddy known to be on their phone
    // still gives "You're signed off", even when a failed connection has a retry time. Connecting
    // passes its text through unchanged. An away message that is present but empty gives "Away: ",
    // while a missing one gives "Away". Markup in a message comes through as it was written.
    const std::vector<Case> cases{
        {State::offline(), kept, &phone, "You're signed off"},
        {State::failed("Wrong password"), kept, &phone, "You're signed off"},
        {State::failed("Lost", now + 30s), notKept, &phone, "You're signed off"},
        // Signing on, whatever is known of the buddy: a flood can open a window before the buddy list.
        {State::connecting("Signing on…"), notKept, nullptr, "Signing on…"},
        {State::connecting("Connecting…"), kept, &phone, "Connecting…"},
        {online, kept, nullptr, "Not on your buddy list"},
        // The promise only where the server has kept an IM for an offline buddy.
        {online, notKept, &offline, "Offline"},
        {online, kept, &offline, "Offline · messages will be delivered when they sign on"},
        {online, kept, &away, "Away"},
        {online, kept, &awayBlank, "Away: "},
        {online, kept, &awayWith, "Away: <b>out</b>"},
        {online, kept, &phone, "Online, on their phone"},
        {online, kept, &idle, "Idle for 1 hour 1 minute"},
        {online, kept, &idleNew, "Idle for less than a minute"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkIMRules::statusText(c.state, c.offline, c.buddy, now), c.line);
    }
    // The account's name is said once, as a piece of its own.
    const Sentence signedOff =
        NetworkIMRules::subtitle(NetworkIMRules::statusText(State::offline(), kept, &phone, now), "DEDE");
    // sent() gives the whole sentence as plain text, while pieces() keeps the parts, so the
    // account's name can be marked as text from outside apart from the app's own words.
    EXPECT_EQ(signedOff.sent(), "You're signed off · AIM on DEDE");
    EXPECT_EQ(signedOff.pieces().back().text, "DEDE");
    EXPECT_TRUE(signedOff.pieces().back().outside);
    EXPECT_EQ(NetworkIMRules::title("Some Buddy", "aim.example").sent(),
              "Some Buddy — Instant Message (aim.example)");
    EXPECT_EQ(NetworkIMRules::typingLine("Ann").sent(), "Ann is typing…");
    testing::expectWordsKept([](const std::string& name) { return NetworkIMRules::typingLine(name); },
                             {" is typing…"});
    testing::expectWordsKept([](const std::string& host) { return NetworkIMRules::subtitle("Online", host); },
                             {"Online · AIM on "});
    // One name fills both places, so the fixed words are checked with outside text before and
    // between them.
    testing::expectWordsKept([](const std::string& name) { return NetworkIMRules::title(name, name); },
                             {" — Instant Message (", ")"});
}

TEST(NetworkIMRules, SendTrimsAndTheButtonIgnoresOnlySpacesAndTabs) {
    struct Case {
        QString draft;
        bool enabled;
        std::optional<std::string> sent;
    };
    // The button and the sending use different rules. canSend() passes over spaces and tabs, the
    // no-break and ideographic spaces included, but counts a line break as content; toSend() trims
    // line breaks too. So "\n\n" enables the button and yet gives nothing to send. "/buzz" goes
    // out as ordinary text.
    const std::vector<Case> cases{
        {"", false, std::nullopt},    {" \t\u00a0\u3000", false, std::nullopt},
        {"\n\n", true, std::nullopt}, {"  hi there \n", true, "hi there"},
        {"/buzz", true, "/buzz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkIMRules::canSend(c.draft), c.enabled) << c.draft.toStdString();
        EXPECT_EQ(NetworkIMRules::toSend(c.draft), c.sent) << c.draft.toStdString();
    }
}

TEST(NetworkInfoRules, PresenceWarningAndTitles) {
    OSCARInfo info;
    EXPECT_EQ(NetworkInfoRules::presence(info, now), "Online");
    // The fields are added to the same info and none is cleared, so each step shows which one
    // wins: idle over phone, then away over both. The away message is not repeated in the presence
    // line.
    info.mobile = true;
    EXPECT_EQ(NetworkInfoRules::presence(info, now), "Online, on their phone");
    info.idleSince = now - 5min;
    EXPECT_EQ(NetworkInfoRules::presence(info, now), "Idle for 5 minutes");
    info.away = true;
    info.awayMessage = "lunch";
    EXPECT_EQ(NetworkInfoRules::presence(info, now), "Away");
    // No warning means no line at all, not one that says 0%.
    EXPECT_EQ(NetworkInfoRules::warning(0), std::nullopt);
    EXPECT_EQ(NetworkInfoRules::warning(12), "Warning level: 12%");
    EXPECT_EQ(NetworkInfoRules::title("Ann", "DEDE").sent(), "Ann: Info (DEDE)");
    EXPECT_EQ(NetworkInfoRules::subtitle("DEDE").sent(), "AIM on DEDE");
}

TEST(NetworkBarRules, ChipLabelsTellAccountsOfOneServiceApart) {
    const std::vector<std::string> one{"DEDE", "aim.example"};
    EXPECT_EQ(NetworkBarRules::label("DEDE", "ann", one), "DEDE");
    EXPECT_EQ(NetworkBarRules::label("aim.example", "bo", one), "aim.example");
    // The list holds the service name of every account, the one being labelled included. A name
    // found once is label enough; "DEDE" found twice gives way to the screen name, while
    // "aim.example" in the same list keeps its own.
    const std::vector<std::string> two{"DEDE", "DEDE", "aim.example"};
    EXPECT_EQ(NetworkBarRules::label("DEDE", "ann", two), "ann");
    EXPECT_EQ(NetworkBarRules::label("aim.example", "cy", two), "aim.example");
    // Exact comparison: a host in other capitals is another service name.
    EXPECT_EQ(NetworkBarRules::label("AIM.example", "cy", {"aim.example", "AIM.example"}), "AIM.example");
}

TEST(NetworkBarRules, LightsAndSentencesFollowTheState) {
    // A failure with a retry time is shown as connecting, not failed, and its sentence gains the
    // time. How far off the retry is does not matter here, as the formatter answers with a fixed
    // text.
    const Date retry = now + 90s;
    struct Case {
        State state;
        bool invisible;
        // The away message in force, apart from the account's own status setting below. The look
        // is worked out from the first and the sentence from both.
        std::optional<std::string> away;
        NetworkStatus status;
        ConnectionLook look;
        std::string sentence;
    };
    // The connection's state comes first, and presence counts once it is online, where invisible
    // wins over an away message. "(as on Velmorin)" is added where the online account follows
    // Velmorin's status: "brb" reads "Away: brb (as on Velmorin)" when followed and "Away: brb"
    // when set on the account itself.
    const std::vector<Case> cases{
        {State::connecting("Connecting…"),
         false,
         {},
         NetworkStatus::velmorin(),
         ConnectionLook::connecting,
         "Connecting…"},
        {State::failed("Wrong password."),
         false,
         {},
         NetworkStatus::velmorin(),
         ConnectionLook::failed,
         "Wrong password."},
        {State::failed("Lost.", retry),
         false,
         {},
         NetworkStatus::velmorin(),
         ConnectionLook::connecting,
         "Lost. Trying again at 3:07 PM."},
        {State::offline(), false, {}, NetworkStatus::velmorin(), ConnectionLook::offline, "Signed off"},
        {State::online(), true, "x", NetworkStatus::velmorin(), ConnectionLook::invisible,
         "Invisible (as on Velmorin)"},
        {State::online(), false, "brb", NetworkStatus::velmorin(), ConnectionLook::away,
         "Away: brb (as on Velmorin)"},
        {State::online(), false, "brb", NetworkStatus::away("brb"), ConnectionLook::away, "Away: brb"},
        {State::online(), false, {}, NetworkStatus::available(), ConnectionLook::online, "Available"},
        {State::online(),
         false,
         {},
         NetworkStatus::velmorin(),
         ConnectionLook::online,
         "Available (as on Velmorin)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkBarRules::look(c.state, c.invisible, c.away), c.look) << c.sentence;
        EXPECT_EQ(NetworkBarRules::stateText(c.state, c.invisible, c.away, c.status, fixedTime), c.sentence);
    }
}

TEST(NetworkBarRules, TheMainChipPutsReconnectingFirst) {
    using Facts = NetworkBarRules::VelmorinFacts;
    struct Case {
        Facts facts;
        ConnectionLook look;
        std::string tooltip;
    };
    // The first rows each drop the flag that won the row before, which shows the order:
    // reconnecting, invisible, away, then available. Fields left out keep their defaults, and an
    // away status without a message ends without a colon.
    const std::vector<Case> cases{
        {{.reconnecting = true, .invisible = true, .away = true, .screenName = "me"},
         ConnectionLook::connecting,
         "me on Velmorin: Reconnecting…"},
        {{.invisible = true, .away = true, .screenName = "me"},
         ConnectionLook::invisible,
         "me on Velmorin: Appearing offline"},
        {{.away = true, .screenName = "me"}, ConnectionLook::away, "me on Velmorin: Away"},
        {{.away = true, .screenName = "me", .awayMessage = "out"},
         ConnectionLook::away,
         "me on Velmorin: Away: out"},
        {{.screenName = "me"}, ConnectionLook::online, "me on Velmorin: Available"},
    };
    for (const Case& c : cases) {
        const auto chip = NetworkBarRules::velmorinChip(c.facts);
        EXPECT_EQ(chip.look, c.look);
        EXPECT_EQ(chip.tooltip, c.tooltip);
    }
}

TEST(NetworkBarRules, TheChipMenuChecksTheStoredStatusAndSetsItAgain) {
    NetworkAccount account = NetworkAccount::make("Ann");
    account.host = "aim.example";
    account.status = NetworkStatus::available();
    // Built directly and never signed on, so the menu offers "Sign On" and its heading says
    // "Signed off".
    NetworkConnection connection(account, "Ann");
    std::vector<NetworkStatus> set;
    int asked = 0;
    int signOns = 0;
    // The callbacks hold references to the counters above, so those have to outlive the menu items
    // that carry them.
    const NetworkBarRules::ChipActions actions{.signOn = [&] { ++signOns; },
                                               .signOff = [] {},
                                               .setStatus = [&](const NetworkStatus& s) { set.push_back(s); },
                                               .askAway = [&] { ++asked; }};
    auto items = NetworkBarRules::chipMenu(connection, fixedTime, actions);
    // Asserted, not just expected, because the checks below index into the list.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].title, "Ann on aim.example: Signed off");
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[2].title, "Sign On");
    // The pointer leads into the items, so it must not be used once the menu is built again below;
    // entries are looked up anew there.
    const MenuItem* available = MenuItem::find(items, "Available");
    ASSERT_NE(available, nullptr);
    EXPECT_TRUE(available->checked);
    // Choosing an entry that is already checked would uncheck it, which is the false passed here.
    // The status has to be set again all the same, not cleared.
    available->run(false);
    EXPECT_EQ(set, std::vector<NetworkStatus>{NetworkStatus::available()});
    MenuItem::find(items, "Away…")->run(true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(MenuItem::find(items, "Invisible")->enabled);

    account.kind = AIMProtocol::toc;
    account.status = NetworkStatus::away("gone");
    // The connection was built from the account as it was then, so the changed kind and status are
    // handed over before the menu is built again.
    connection.setAccount(account);
    items = NetworkBarRules::chipMenu(connection, fixedTime, actions);
    EXPECT_TRUE(MenuItem::find(items, "Away…")->checked);
    // On TOC the entry stays in the menu but is disabled, and its title gives the reason.
    const MenuItem* invisible = MenuItem::find(items, "Invisible (not on TOC)");
    ASSERT_NE(invisible, nullptr);
    EXPECT_FALSE(invisible->enabled);
}

TEST(NetworkBarRules, AwayPromptAndCountdown) {
    // Line breaks are trimmed along with spaces and tabs, and a message with nothing left falls
    // back to "Away", so the status is not set with an empty text.
    EXPECT_EQ(NetworkBarRules::awayToSet("  \n\t "), "Away");
    EXPECT_EQ(NetworkBarRules::awayToSet("\n at lunch \n"), "at lunch");
    // The field starts with the account's own away message if it has one, otherwise with the last
    // one used.
    EXPECT_EQ(NetworkBarRules::awayField(NetworkStatus::away("mine"), "last"), "mine");
    EXPECT_EQ(NetworkBarRules::awayField(NetworkStatus::available(), "last"), "last");
    EXPECT_EQ(NetworkBarRules::awayTitle(std::nullopt), "Away on AIM");
    EXPECT_EQ(NetworkBarRules::awayMessage("Ann"), "Just for Ann. Your other accounts keep their status.");
    EXPECT_EQ(NetworkBarRules::awayMessage(std::nullopt),
              "Just for this account. Your other accounts keep their status.");
    // Part seconds are cut off, so 1500 ms shows as 1s. A minute stays in seconds, and a time
    // already past stops at 0s instead of going negative.
    EXPECT_EQ(NetworkBarRules::countdown(now + 1500ms, now), "Trying again in 1s");
    EXPECT_EQ(NetworkBarRules::countdown(now + 60s, now), "Trying again in 60s");
    EXPECT_EQ(NetworkBarRules::countdown(now - 5s, now), "Trying again in 0s");
    EXPECT_EQ(NetworkBarRules::badgeTooltip("DEDE").sent(), "AIM, on DEDE");
}

TEST(NetworkRowRules, WhatARowShows) {
    OSCARBuddy offline = buddy("Ann", false);
    // A warning level and an idle time left on an offline buddy must not reach the row, which
    // shows neither a warning nor a second line.
    offline.warning = 20;
    offline.idleSince = now - 10min;
    auto row = NetworkRowRules::content(offline, false, now);
    EXPECT_FALSE(row.showsIcon);
    EXPECT_FALSE(row.semibold);
    EXPECT_TRUE(row.secondary);
    EXPECT_FALSE(row.warning);
    EXPECT_FALSE(row.secondLine);

    OSCARBuddy away = buddy("Ann");
    away.away = true;
    away.awayMessage = "out to lunch";
    away.idleSince = now - 3min;
    away.warning = 15;
    row = NetworkRowRules::content(away, false, now);
    EXPECT_TRUE(row.showsIcon && row.semibold && row.italic && row.awayNote);
    EXPECT_EQ(row.warning, "(15%)");
    EXPECT_EQ(row.warningTooltip, "Warning level: 15%");
    // The buddy is also idle, so this shows the away message taking the second line ahead of the
    // idle time.
    EXPECT_EQ(row.secondLine, "out to lunch");
    EXPECT_EQ(row.tooltip, "out to lunch");
    // A skin with its own font keeps weight and italics to itself.
    row = NetworkRowRules::content(away, true, now);
    EXPECT_FALSE(row.semibold || row.italic);

    // With an empty away message the second line falls back to the idle time, three minutes here.
    away.awayMessage = "";
    EXPECT_EQ(NetworkRowRules::content(away, false, now).secondLine, "Idle 3m");
    struct Idle {
        std::chrono::seconds ago;
        std::string line;
    };
    // Each side of the limits: under a minute has no number, 59 minutes are still minutes, and 60
    // become "1h 0m" with the zero kept.
    for (const Idle& c : std::vector<Idle>{{30s, "Idle"}, {59min, "Idle 59m"}, {60min, "Idle 1h 0m"}}) {
        OSCARBuddy idle = buddy("Bo");
        idle.idleSince = now - c.ago;
        row = NetworkRowRules::content(idle, false, now);
        EXPECT_EQ(row.secondLine, c.line);
        EXPECT_TRUE(row.secondary);
    }

    OSCARBuddy phone = buddy("Cy");
    phone.mobile = true;
    // The phone comes from the buddy's mobile flag. A null buddy gets the general picture, and one
    // who is offline gets the sleeping one.
    EXPECT_EQ(NetworkRowRules::placeholder(&phone), QStringLiteral("📱"));
    EXPECT_EQ(NetworkRowRules::placeholder(nullptr), QStringLiteral("🏃"));
    EXPECT_EQ(NetworkRowRules::placeholder(&offline), QStringLiteral("💤"));
    // The placeholder is three quarters of the icon's size, 22 × 0.75 = 16.5, and the corner
    // radius below is 0.15 of it, 32 × 0.15 = 4.8.
    EXPECT_DOUBLE_EQ(NetworkRowRules::placeholderSize(22), 16.5);
    EXPECT_DOUBLE_EQ(NetworkRowRules::cornerRadius(32), 4.8);
}

TEST(NetworkRowRules, MoveToDisablesTheBuddysGroupIgnoringCase) {
    const std::vector<OSCARGroup> account{{"Buddies", {"Some Buddy", "Other"}}, {"Work", {"Other"}}};
    // The buddy is given by normalized key, so "somebuddy" has to match "Some Buddy" in the
    // account's groups. That group is "Buddies", which disables the "BUDDIES" target. "Work" holds
    // someone else and stays enabled, as does "Family", which the account does not have yet.
    const auto targets = NetworkRowRules::moveTargets({"BUDDIES", "Work", "Family"}, account, "somebuddy");
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_FALSE(targets[0].enabled);
    EXPECT_TRUE(targets[1].enabled);
    EXPECT_TRUE(targets[2].enabled);

    std::vector<std::string> moved;
    int removed = 0;
    const auto menu =
        NetworkRowRules::rowMenu(targets, {.sendMessage = [] {},
                                           .getInfo = [] {},
                                           .moveTo = [&](const std::string& g) { moved.push_back(g); },
                                           .remove = [&] { ++removed; }});
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[0].title, "Send Instant Message");
    EXPECT_EQ(menu[1].title, "Get Info");
    EXPECT_EQ(menu[2].title, "Move to");
    EXPECT_EQ(menu[2].items[0].title, "BUDDIES");
    // The third entry is "Family", so the callback has to receive that entry's own name, not the
    // first or the last of the list.
    menu[2].items[2].run(false);
    EXPECT_EQ(moved, std::vector<std::string>{"Family"});
    EXPECT_TRUE(menu[4].destructive);
    // Without groups there is no "Move to".
    EXPECT_EQ(NetworkRowRules::rowMenu({}, {}).size(), 4u);
}

TEST(NetworkSections, BlocksFollowEachAccountsState) {
    NetworkAccount off = NetworkAccount::make("Off Line");
    off.host = "aim.example";
    // With an empty second argument the account's screen name is what gets shown, "Off Line"
    // below; "Bare One" replaces "Bare" in the same way.
    NetworkConnection signedOff(off, "");
    NetworkConnection bare(NetworkAccount::make("Bare"), "Bare One");
    // Puts the connection online without a server, which is all that these rules look at.
    bare.setOnline(true);
    NetworkConnection full(NetworkAccount::make("Full"), "Full");
    full.setOnline(true);
    full.setGroups({{"Buddies", {"x"}}});

    // Blocks come in the order of the connections. The signed-off account gets its state, the
    // online one without groups gets an offer to add a buddy, and the one that has a group gets no
    // block, so three connections give two blocks.
    const auto blocks = NetworkSections::blocks({&signedOff, &bare, &full});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].kind, NetworkSections::Block::Kind::state);
    EXPECT_EQ(blocks[0].text, "Off Line");
    EXPECT_EQ(blocks[0].badge, "aim.example");
    EXPECT_EQ(blocks[1].kind, NetworkSections::Block::Kind::addBuddy);
    EXPECT_EQ(blocks[1].text, "Bare One");

    // The actions are left empty because the test reads titles and never runs an entry.
    const auto signOnMenu = NetworkSections::headerMenu(signedOff, {});
    ASSERT_EQ(signOnMenu.size(), 1u);
    EXPECT_EQ(signOnMenu[0].title, "Sign On Off Line");
    const auto online = NetworkSections::headerMenu(bare, {});
    ASSERT_EQ(online.size(), 3u);
    // No host was set on this account, so the expected title takes its service name from the
    // account itself instead of spelling it out.
    EXPECT_EQ(online[0].title, "Add Buddy on " + bare.account().serviceName() + "…");
    EXPECT_EQ(online[2].title, "Sign Off Bare One");
    EXPECT_TRUE(NetworkSections::blocks({}).empty());
}

TEST(AddNetworkBuddyRules, GroupsAndTheDefault) {
    const std::vector<OSCARGroup> groups{{"Buddies", {}}, {"Work", {}}};
    EXPECT_EQ(AddNetworkBuddyRules::groupNames(groups, std::nullopt),
              (std::vector<std::string>{"Buddies", "Work"}));
    EXPECT_EQ(AddNetworkBuddyRules::defaultGroup(groups, std::nullopt), "Buddies");
    // A wanted group that the account lacks goes at the end of the list. "WORK" below matches
    // "Work" without regard to case and adds nothing.
    EXPECT_EQ(AddNetworkBuddyRules::groupNames(groups, "Family"),
              (std::vector<std::string>{"Buddies", "Work", "Family"}));
    EXPECT_EQ(AddNetworkBuddyRules::groupNames(groups, "WORK"),
              (std::vector<std::string>{"Buddies", "Work"}));
    // The wanted group is returned in the capitals it was given in, while the list above keeps the
    // account's spelling.
    EXPECT_EQ(AddNetworkBuddyRules::defaultGroup(groups, "WORK"), "WORK");
    EXPECT_TRUE(AddNetworkBuddyRules::groupNames({}, std::nullopt).empty());
    // With no groups the default is empty text, which groupToSend() below turns into no group at
    // all instead of a group with an empty name.
    EXPECT_EQ(AddNetworkBuddyRules::defaultGroup({}, std::nullopt), "");
    EXPECT_EQ(AddNetworkBuddyRules::groupToSend(""), std::nullopt);
    // The name is judged without the space around it, so blanks alone count as missing and " ann "
    // will do.
    EXPECT_EQ(AddNetworkBuddyRules::notYet(" \t "), AddNetworkBuddyRules::noNameText);
    EXPECT_EQ(AddNetworkBuddyRules::notYet(" ann "), std::nullopt);
}

TEST(AccountRules, TheRowsStateLine) {
    struct Case {
        // Empty when the account has no connection, which reaches the rule as a null pointer.
        std::optional<State> state;
        bool autoSignOn;
        bool invisible;
        std::optional<std::string> away;
        std::string line;
    };
    // Without a connection the line depends on whether the account signs on by itself. A failure
    // shows just its own text, with no retry time added although one is set, unlike the chip's
    // sentence. Once online, invisible wins over away, and the away message itself is left out.
    const std::vector<Case> cases{
        {std::nullopt, true, false, {}, "Signs on with Velmorin"},
        {std::nullopt, false, false, {}, "Signed off"},
        {State::connecting("Signing on…"), true, false, {}, "Signing on…"},
        {State::failed("Wrong password.", now), true, false, {}, "Wrong password."},
        {State::online(), true, true, "x", "Signed on, invisible"},
        {State::online(), true, false, "x", "Signed on, away"},
        {State::online(), true, false, {}, "Signed on"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            AccountRules::statusLine(c.state ? &*c.state : nullptr, c.autoSignOn, c.invisible, c.away).sent(),
            c.line);
    }
    EXPECT_FALSE(AccountRules::offersSignOff(nullptr));
}

TEST(AccountSheetRules, PortTextsAndSaving) {
    namespace Rules = AccountSheetRules;
    struct Port {
        QString text;
        std::optional<uint16_t> value;
    };
    // A port is an optional sign and the digits 0 to 9, with no space on either side. Leading
    // zeros are fine and "-0" is 0, but "-1" and 65536 are out of range. The twenty nines must be
    // refused and not wrap round to some valid port. Digits of other scripts are refused too.
    const std::vector<Port> ports{
        {"0", 0},      {"65535", 65535}, {"+5190", 5190}, {"5190", 5190},    {" 5190", {}},
        {"5190 ", {}}, {"65536", {}},    {"-1", {}},      {"-0", 0},         {"12a", {}},
        {"", {}},      {"+", {}},        {"٥١٩٠", {}},    {"0005190", 5190}, {"99999999999999999999", {}}};
    for (const Port& p : ports) {
        EXPECT_EQ(Rules::readPort(p.text), p.value) << p.text.toStdString();
    }

    // The port changes with the protocol while the text is exactly the old protocol's default,
    // 5190 for OSCAR or 9898 for TOC. "5191" was chosen by the user and stays, and so does
    // "+5190", since the text is compared and not its value.
    EXPECT_EQ(Rules::portAfterSwitch("5190", AIMProtocol::oscar, AIMProtocol::toc), "9898");
    EXPECT_EQ(Rules::portAfterSwitch("9898", AIMProtocol::toc, AIMProtocol::oscar), "5190");
    EXPECT_EQ(Rules::portAfterSwitch("5191", AIMProtocol::oscar, AIMProtocol::toc), "5191");
    EXPECT_EQ(Rules::portAfterSwitch("+5190", AIMProtocol::oscar, AIMProtocol::toc), "+5190");

    using Fields = Rules::Fields;
    using Server = Rules::Server;
    struct Save {
        Fields fields;
        std::optional<std::string_view> notYet;
    };
    // A missing password stops a new account but not an existing one, whose field may stay empty.
    // With the DEDE server the port is not checked, so "junk" passes. For another server a host of
    // blanks is missing, and the port follows readPort(), so " 5190" is refused while "+5190" and
    // "0" pass. Rows that leave out isNew count as existing accounts.
    const std::vector<Save> saves{
        {{.isNew = true, .screenName = "", .password = "pw"}, Rules::noNameText},
        {{.isNew = true, .screenName = " \t", .password = "pw"}, Rules::noNameText},
        {{.isNew = true, .screenName = "ann", .password = ""}, Rules::noPasswordText},
        {{.isNew = true, .screenName = "ann", .password = "pw", .server = Server::dede, .port = "junk"},
         std::nullopt},
        {{.isNew = false, .screenName = "ann", .password = ""}, std::nullopt},
        {{.screenName = "ann", .server = Server::other, .host = " ", .port = "5190"}, Rules::noHostText},
        {{.screenName = "ann", .server = Server::other, .host = "h", .port = ""}, Rules::badPortText},
        {{.screenName = "ann", .server = Server::other, .host = "h", .port = "65536"}, Rules::badPortText},
        {{.screenName = "ann", .server = Server::other, .host = "h", .port = " 5190"}, Rules::badPortText},
        {{.screenName = "ann", .server = Server::other, .host = "h", .port = "+5190"}, std::nullopt},
        {{.screenName = "\nann", .server = Server::other, .host = "h", .port = "0"}, std::nullopt},
    };
    for (const Save& s : saves) {
        // The name and port are printed on failure, since several rows expect the same answer and
        // could not be told apart by it.
        EXPECT_EQ(Rules::notYet(s.fields), s.notYet)
            << s.fields.screenName.toStdString() << "|" << s.fields.port.toStdString();
    }

    NetworkAccount account = NetworkAccount::make("x");
    account.kind = AIMProtocol::toc;
    // Neither default port, so the saves below show that it is replaced each time.
    account.port = 1234;
    // The name and host are trimmed and the port text is read as a number, so "+6000" is stored as
    // 6000.
    NetworkAccount stored = Rules::saved(
        account,
        {.screenName = "  Ann B ", .server = Server::other, .host = " aim.example ", .port = "+6000"},
        "login.dede");
    EXPECT_EQ(stored.screenName, "Ann B");
    EXPECT_EQ(stored.host, "aim.example");
    EXPECT_EQ(stored.port, 6000);
    // With the DEDE server the typed host and port are ignored. The login host is used, with the
    // default port of the account's protocol, here 9898 because the kind is TOC.
    stored = Rules::saved(
        account, {.screenName = "Ann", .server = Server::dede, .host = "typed", .port = "7"}, "login.dede");
    EXPECT_EQ(stored.host, "login.dede");
    EXPECT_EQ(stored.port, 9898);
    // The id has to survive the edit, so that saving updates this account and does not add
    // another.
    EXPECT_EQ(stored.id, account.id);

    // Hosts are compared without regard to case when the sheet decides which server to preselect.
    EXPECT_EQ(Rules::serverFor("LOGIN.dede", "login.dede"), Server::dede);
    EXPECT_EQ(Rules::serverFor("aim.example", "login.dede"), Server::other);
    // A build without a login host offers only another server.
    EXPECT_EQ(Rules::serverFor("", ""), Server::other);
    // An empty field means that there is no password to save, which is how an existing account can
    // be edited without typing it again.
    EXPECT_EQ(Rules::passwordToSave(""), std::nullopt);
    // The host is added in brackets when one is given; without one the choice is the plain name.
    EXPECT_EQ(Rules::dedeChoice(std::nullopt), "DEDE");
    EXPECT_EQ(Rules::dedeChoice(QStringLiteral("dede.example")), "DEDE (dede.example)");
}

} // namespace
} // namespace velmorin
