// The buddy list's rules without widgets: what a row says, which menu items show and can be chosen,
// the toolbar, the own status line and menu, the custom status record, and the avatar choices.
#include "app/buddylist/avatar_choices.hpp"
#include "app/buddylist/buddy_list_rules.hpp"
#include "app/buddylist/buddy_menus.hpp"
#include "app/buddylist/buddy_row_look.hpp"
#include "app/buddylist/custom_status_rules.hpp"
#include "app/buddylist/my_header_rules.hpp"
#include "app/buddylist/toolbar_rules.hpp"
#include "app/buddylist/word_elision.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/outside/networks.hpp"
#include "oscar/oscar.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Tests that hand plain facts to the rule functions and compare the finished text, marks and
// commands, so no window is ever opened. Menus come back as nested item lists, which titles() and
// commands() flatten: the first shows wording, order and state, the second what the items ask for,
// and several tests check one menu both ways. Tests of buddy and group menus share the fields of
// MenuFixture, which they may change before asking it for facts again. Row tests measure idle time
// against this fixed moment instead of the clock, so their expected lines stay the same from run
// to run.
const Date now = dateFromMilliseconds(1'700'000'000'000);

// "title" for an enabled item, "(title)" for a disabled one, "[x] title" for a checked toggle,
// "title > a, (b)" for a submenu, "—" for a divider; slots show as "{title}".
std::vector<std::string> titles(const std::vector<MenuItem>& items) {
    // Submenus recurse, so a whole menu tree becomes one flat list with one line for each
    // top-level item.
    std::vector<std::string> out;
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::divider:
            out.push_back("\u2014");
            continue;
        case MenuItem::Kind::slot:
            out.push_back("{" + item.title.sent() + "}");
            continue;
        case MenuItem::Kind::submenu: {
            std::string line = item.title.sent() + " >";
            // Inner titles are joined by a single space and nothing else: a submenu of Friends,
            // Work and Empty reads "Move to > (Friends) Work Empty". A submenu without items would
            // end in " >".
            for (const std::string& inner : titles(item.items)) {
                line += " " + inner;
            }
            out.push_back(line);
            continue;
        }
        case MenuItem::Kind::toggle:
            // A toggle shows whether it is checked but not whether it is enabled, and a submenu's
            // own enabled state isn't shown either. Only buttons reveal that, through the
            // parentheses.
            out.push_back((item.checked ? "[x] " : "[ ] ") + item.title.sent());
            continue;
        case MenuItem::Kind::button:
            out.push_back(item.enabled ? item.title.sent() : "(" + item.title.sent() + ")");
            continue;
        }
    }
    return out;
}

using Titles = std::vector<std::string>;
using Commands = std::vector<BuddyListCommand>;

// What each item asks for, in order, submenus included; items without a command are left out.
Commands commands(const std::vector<MenuItem>& items) {
    // The order is depth first: an item's own command, then those of the items inside it, then the
    // next item.
    Commands out;
    for (const MenuItem& item : items) {
        // The enabled flag isn't looked at, so a greyed-out item still contributes its command.
        // Expected lists therefore hold entries such as RemoveGroup{"Friends"} although titles()
        // shows "(Delete Group)" for the same menu.
        if (item.command) {
            out.push_back(*item.command);
        }
        for (const BuddyListCommand& inner : commands(item.items)) {
            out.push_back(inner);
        }
    }
    return out;
}

// Fields left out of a Presence keep their defaults, so each case sets just what its expectation
// depends on.
TEST(BuddyRowLook, AvatarSlotNameAndMarks) {
    const auto look = [](Presence presence, bool host = false) {
        return BuddyRowLook::of(presence, host, now);
    };
    const BuddyRowLook plain = look({.name = "Ann", .status = Status::online, .avatar = "🦊"});
    EXPECT_EQ(plain.avatarText, "🦊");
    EXPECT_TRUE(plain.semibold);
    EXPECT_EQ(plain.secondaryKind, BuddyRowLook::Secondary::none);
    EXPECT_EQ(plain.mark, BuddyRowLook::Mark::none);
    EXPECT_EQ(plain.tooltip, "");

    // The away message serves twice, as the second line and as the whole tooltip, while a buddy
    // with nothing to say has an empty tooltip.
    const BuddyRowLook away = look({.name = "Bo", .status = Status::away, .awayMessage = "Lunch"});
    EXPECT_TRUE(away.italic);
    EXPECT_EQ(away.secondary, "Lunch");
    EXPECT_EQ(away.mark, BuddyRowLook::Mark::away);
    EXPECT_EQ(away.tooltip, "Lunch");

    // ⏳ wins over 💤, whatever the status; the pending line wins over the away message.
    const BuddyRowLook pending =
        look({.name = "Cy", .status = Status::offline, .awayMessage = "x", .pending = true});
    EXPECT_EQ(pending.avatarText, "\u23F3");
    EXPECT_EQ(pending.secondary, "Waiting for them to accept");
    // This buddy has every badge at once to show that being offline drops the warning, the new
    // badge and the classic badge. The host mark is the one that stays.
    const BuddyRowLook offline = look(
        {.name = "Dee", .status = Status::offline, .warning = 30, .newMember = true, .classic = "Classic 5"},
        true);
    EXPECT_EQ(offline.avatarText, "\U0001F4A4");
    EXPECT_FALSE(offline.semibold);
    EXPECT_TRUE(offline.dimmedName);
    EXPECT_FALSE(offline.warning);
    EXPECT_FALSE(offline.newBadge);
    EXPECT_FALSE(offline.classicBadge);
    EXPECT_TRUE(offline.hostMark);

    // A warning of 0 is a known level and is shown as "(0%)"; only a missing one leaves the field
    // empty. A check for non-zero in place of a check for presence would break this.
    EXPECT_EQ(look({.name = "Eve", .status = Status::online, .warning = 0}).warning, "(0%)");
    EXPECT_EQ(look({.name = "Eve", .status = Status::online, .warning = 30}).warningTooltip,
              "Warning level: 30%");
    // A busy custom status sets the mark only while the buddy is connected; offline, the same
    // record leaves no mark. Its line is the emoji, a space and the text.
    const CustomStatus busy{.text = "Busy", .emoji = "⛔️", .busy = true};
    EXPECT_EQ(look({.name = "F", .status = Status::online, .custom = busy}).mark, BuddyRowLook::Mark::busy);
    EXPECT_EQ(look({.name = "F", .status = Status::offline, .custom = busy}).mark, BuddyRowLook::Mark::none);
    EXPECT_EQ(look({.name = "F", .status = Status::away, .custom = busy}).secondary, "⛔️ Busy");
}

// The first rule that applies to a buddy decides the second line, even if it has little or nothing
// to show. Later rules aren't tried as a fallback.
TEST(BuddyRowLook, SecondaryLineRulesStopEvenWhenEmpty) {
    // 75 minutes of 60,000 ms each, 4,500,000 ms before now, which must come out as "Idle 1h 15m".
    const int64_t seventyFiveMinutesAgo = 1'700'000'000'000 - 75 * 60'000;
    const Activity chess{
        .kind = "game", .title = "Chess", .source = "Board Room", .url = "https://chess.example"};
    struct Case {
        const char* what;
        Presence buddy;
        BuddyRowLook::Secondary kind;
        std::string line;
    };
    // Idle time is cut to whole minutes, so 5,000 ms gives a bare "Idle", the same as an unknown
    // start. An activity takes the line from idle, however long the idle time is. Offline buddies
    // show neither their custom status nor their activity.
    const std::vector<Case> cases{
        {"idle",
         {.name = "a", .status = Status::idle, .idleSince = seventyFiveMinutesAgo},
         BuddyRowLook::Secondary::idle,
         "Idle 1h 15m"},
        {"idle without a start",
         {.name = "a", .status = Status::idle},
         BuddyRowLook::Secondary::idle,
         "Idle"},
        {"idle under a minute",
         {.name = "a", .status = Status::idle, .idleSince = 1'700'000'000'000 - 5'000},
         BuddyRowLook::Secondary::idle,
         "Idle"},
        {"idle with an activity",
         {.name = "a", .status = Status::idle, .idleSince = 0, .activity = chess},
         BuddyRowLook::Secondary::activity,
         "🎮 Chess"},
        {"offline with a custom status",
         {.name = "a", .status = Status::offline, .custom = CustomStatus{.text = "x"}},
         BuddyRowLook::Secondary::none,
         ""},
        {"offline with an activity",
         {.name = "a", .status = Status::offline, .activity = chess},
         BuddyRowLook::Secondary::none,
         ""},
    };
    // The name of the case is streamed into both checks, since a failure inside the loop would
    // otherwise not say which buddy it was about.
    for (const Case& c : cases) {
        const BuddyRowLook look = BuddyRowLook::of(c.buddy, false, now);
        EXPECT_EQ(look.secondaryKind, c.kind) << c.what;
        EXPECT_EQ(look.secondary, c.line) << c.what;
    }
    // For an online buddy the game's source appears only in the tooltip, in parentheses, and the
    // action for a game with a URL is titled "Join".
    const BuddyRowLook playing =
        BuddyRowLook::of({.name = "a", .status = Status::online, .activity = chess}, false, now);
    EXPECT_EQ(playing.actionTitle, "Join");
    EXPECT_EQ(playing.tooltip, "🎮 Chess (Board Room)");
}

// "bob" in Friends and "Bob" in Work are the same buddy in two spellings and two groups. That lets
// the tests see how names are matched and which group counts as the current one.
struct MenuFixture : ::testing::Test {
    std::vector<BuddyGroup> groups{{"Friends", {"bob", "Cy"}}, {"Work", {"Bob"}}, {"Empty", {}}};
    std::vector<NetworkConnection*> online;
    bool supportsInvisible = true;

    // Builds the facts anew from the current fields, so a test that changes groups, online or
    // supportsInvisible must call this again to see the effect.
    MenuFacts facts() {
        return {.groups = groups,
                .onlineNetworks = online,
                .isHost = [](const std::string& name) { return name == "Host"; },
                .isBlocked = [](const std::string& name) { return name == "Troll"; },
                .isVisibleTo = [](const std::string& name) { return name == "Bob"; },
                .supportsInvisible = supportsInvisible,
                .challengeMenu =
                    [](const std::string&) {
                        // This button is made with a callback and not a command, so it appears in
                        // titles() but adds nothing to the lists from commands().
                        return std::optional<MenuItem>(MenuItem{.kind = MenuItem::Kind::submenu,
                                                                .title = "Challenge to",
                                                                .items = {MenuItem::button("Chess", [] {})}});
                    }};
    }
};

TEST_F(MenuFixture, BuddyMenuFollowsStatusPendingHostAndBlock) {
    const Titles moveFromFriends{"Move to > (Friends) Work Empty"};
    // Friends is greyed out because it already holds the buddy: "Bob" matches "bob" there
    // regardless of case. Work holds him too but stays choosable, so the first group that matches
    // counts as his current one.
    EXPECT_EQ(
        titles(BuddyMenus::buddyMenu({.name = "Bob", .status = Status::online}, facts())),
        (Titles{"Send Instant Message", "Get Info", "Challenge to > Chess", "Move to > (Friends) Work Empty",
                "[x] Visible When I Appear Offline", "\u2014", "Block", "Report\u2026", "Remove Buddy"}));
    // An offline buddy isn't offered a challenge. As this one is in none of the groups, each
    // target can be chosen, and being blocked turns "Block" into "Unblock".
    EXPECT_EQ(
        titles(BuddyMenus::buddyMenu({.name = "Troll", .status = Status::offline}, facts())),
        (Titles{"Send Instant Message", "Get Info", "Move to > Friends Work Empty",
                "[ ] Visible When I Appear Offline", "\u2014", "Unblock", "Report\u2026", "Remove Buddy"}));
    // Position 2 is where "Challenge to" stood for Bob. Finding "Move to" there shows that the
    // host gets no challenge item even when online.
    EXPECT_EQ(titles(BuddyMenus::buddyMenu({.name = "Host", .status = Status::online}, facts()))[2],
              "Move to > Friends Work Empty");
    // A live activity puts a "Watch" item with its title after "Get Info". This pending, away
    // buddy gets neither the challenge submenu nor the visibility toggle.
    const Presence live{.name = "Cy",
                        .status = Status::away,
                        .pending = true,
                        .activity =
                            Activity{.kind = "live", .title = "Speedrun", .url = "https://live.example"}};
    EXPECT_EQ(titles(BuddyMenus::buddyMenu(live, facts())),
              (Titles{"Send Instant Message", "Get Info", "Watch Speedrun", "Move to > (Friends) Work Empty",
                      "\u2014", "Block", "Report\u2026", "Remove Buddy"}));
    // With no groups there is nowhere to move to, so the whole submenu goes instead of standing
    // empty. Without support for invisibility the toggle goes as well.
    groups.clear();
    supportsInvisible = false;
    EXPECT_EQ(
        titles(BuddyMenus::buddyMenu({.name = "Zed", .status = Status::offline}, facts())),
        (Titles{"Send Instant Message", "Get Info", "\u2014", "Block", "Report\u2026", "Remove Buddy"}));
}

TEST_F(MenuFixture, BuddyMenuCommandsCarryTheNameAsGiven) {
    using namespace Command;
    // With an app given, watching becomes OpenApp with that app and the activity's URL.
    const Activity live{.kind = "live", .title = "Speedrun", .url = "https://live.example", .app = "tv"};
    struct Case {
        Presence buddy;
        Commands asked;
    };
    // Windows open by the lowercased key; everything else asks with the name as shown. A toggle asks
    // for the value it turns to.
    const std::vector<Case> cases{
        {{.name = "Bob", .status = Status::online},
         {OpenWindow{"im", "bob"}, OpenWindow{"profile", "bob"}, MoveBuddy{"Bob", "Friends"},
          MoveBuddy{"Bob", "Work"}, MoveBuddy{"Bob", "Empty"}, SetVisibleTo{"Bob", false}, Block{"Bob"},
          Report{"Bob"}, RemoveBuddy{"Bob"}}},
        {{.name = "Troll", .status = Status::offline},
         {OpenWindow{"im", "troll"}, OpenWindow{"profile", "troll"}, MoveBuddy{"Troll", "Friends"},
          MoveBuddy{"Troll", "Work"}, MoveBuddy{"Troll", "Empty"}, SetVisibleTo{"Troll", true},
          Unblock{"Troll"}, Report{"Troll"}, RemoveBuddy{"Troll"}}},
        {{.name = "Cy", .status = Status::away, .pending = true, .activity = live},
         {OpenWindow{"im", "cy"}, OpenWindow{"profile", "cy"}, OpenApp{"tv", "https://live.example"},
          MoveBuddy{"Cy", "Friends"}, MoveBuddy{"Cy", "Work"}, MoveBuddy{"Cy", "Empty"}, Block{"Cy"},
          Report{"Cy"}, RemoveBuddy{"Cy"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commands(BuddyMenus::buddyMenu(c.buddy, facts())), c.asked)
            << OutsideText::bytes(c.buddy.name);
    }
}

TEST_F(MenuFixture, GroupMenusAndOutsideItems) {
    using namespace Command;
    // The index passed beside the group decides the moves: index 0 can't go up and the last index
    // can't go down. MoveGroup carries the step, -1 for up and 1 for down. Friends, which has
    // members, can't be deleted.
    const auto friends = BuddyMenus::groupMenu(groups[0], 0, facts());
    EXPECT_EQ(titles(friends), (Titles{"Rename Group\u2026", "(Move Up)", "Move Down", "\u2014",
                                       "New Group\u2026", "(Delete Group)"}));
    EXPECT_EQ(commands(friends),
              (Commands{RenameGroup{"Friends"}, MoveGroup{"Friends", -1}, MoveGroup{"Friends", 1},
                        ShowSheet{Sheet::newGroup}, RemoveGroup{"Friends"}}));
    // The last group is empty and others remain, so here "Delete Group" can be chosen.
    EXPECT_EQ(titles(BuddyMenus::groupMenu(groups[2], 2, facts())),
              (Titles{"Rename Group\u2026", "Move Up", "(Move Down)", "\u2014", "New Group\u2026",
                      "Delete Group"}));
    // A lone group is first and last at once, so both moves are greyed out. It can't be deleted
    // either, although it is empty.
    groups = {{"Only", {}}};
    EXPECT_EQ(titles(BuddyMenus::groupMenu(groups[0], 0, facts())),
              (Titles{"Rename Group\u2026", "(Move Up)", "(Move Down)", "\u2014", "New Group\u2026",
                      "(Delete Group)"}));

    // One connection to DEDE and two to the same host "H". Only the two that would read alike get
    // their screen name added, giving "H (alice)" and "H (bob)", while "DEDE" stands alone.
    NetworkConnection dede(NetworkAccount{.host = std::string(OSCAR::dedeHost())}, "me");
    NetworkConnection alice(NetworkAccount{.host = "H"}, "alice");
    NetworkConnection bob(NetworkAccount{.host = "H"}, "bob");
    // The facts hold pointers to these local connections, and so do the commands compared below,
    // so the connections must outlive the menus built from them.
    online = {&dede, &alice, &bob};
    MergedGroup outsideOnly("Pals");
    const auto pals = BuddyMenus::mergedGroupMenu(outsideOnly, facts());
    EXPECT_EQ(titles(pals), (Titles{"Rename Group\u2026", "\u2014", "Add Buddy on DEDE\u2026",
                                    "Add Buddy on H (alice)\u2026", "Add Buddy on H (bob)\u2026"}));
    // Each command names the connection and the merged group, so the new buddy lands in "Pals"
    // whichever network is picked.
    EXPECT_EQ(commands(pals), (Commands{RenameGroup{"Pals"}, AddNetworkBuddy{&dede, "Pals"},
                                        AddNetworkBuddy{&alice, "Pals"}, AddNetworkBuddy{&bob, "Pals"}}));
    // The service's own section without a group of its own adds to the section's name.
    MergedGroup stand("Buddies");
    stand.isVelmorin = true;
    const auto items = BuddyMenus::mergedGroupMenu(stand, facts());
    // The divider comes first here because this section has no "Rename Group" above it, unlike
    // "Pals".
    EXPECT_EQ(titles(items).front(), "\u2014");
    EXPECT_EQ(commands(items),
              (Commands{AddNetworkBuddy{&dede, "Buddies"}, AddNetworkBuddy{&alice, "Buddies"},
                        AddNetworkBuddy{&bob, "Buddies"}}));
}

// The four counts stand for reports, pictures, messages and gallery shares, in that order.
TEST(ToolbarRules, WaitingTextBadgeAndAppTooltips) {
    struct Case {
        AdminWaiting waiting;
        std::string text;
        std::string badge;
    };
    // Zero counts are left out, the rest are joined with " and ", and a count of 1 takes the
    // singular. The badge is the sum: 1 + 3 + 1 + 2 gives "7". It shows up to 99, so 50 + 50 = 100
    // becomes "99+", and a sum of zero leaves it empty.
    const std::vector<Case> cases{
        {{2, 0, 1, 0}, "2 reports and 1 message waiting", "3"},
        {{0, 0, 0, 1}, "1 gallery share waiting", "1"},
        {{1, 3, 1, 2}, "1 report and 3 pictures and 1 message and 2 gallery shares waiting", "7"},
        {{1, 0, 0, 0}, "1 report waiting", "1"},
        {{99, 0, 0, 0}, "99 reports waiting", "99"},
        {{50, 50, 0, 0}, "50 reports and 50 pictures waiting", "99+"},
        {{0, 0, 0, 0}, " waiting", ""},
        // Counts at the ends of the range add up to a full badge, never overflowing.
        {{INT64_MAX, 0, 123456789012, 0},
         "9223372036854775807 reports and 123456789012 messages waiting",
         "99+"},
        {{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX},
         "9223372036854775807 reports and 9223372036854775807 pictures and 9223372036854775807 messages and "
         "9223372036854775807 gallery shares waiting",
         "99+"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToolbarRules::waitingText(c.waiting), c.text);
        EXPECT_EQ(ToolbarRules::badgeText(c.waiting), c.badge) << c.text;
    }
    // The label comes first and the name follows in parentheses only if it differs, compared with
    // case: "chess" and "Chess" count as different. Without a label the name stands alone.
    EXPECT_EQ(ToolbarRules::appTooltip({.name = "Chess", .label = "Chess"}).sent(), "Chess");
    EXPECT_EQ(ToolbarRules::appTooltip({.name = "Chess", .label = "chess"}).sent(), "chess (Chess)");
    EXPECT_EQ(ToolbarRules::appTooltip({.name = "Chess"}).sent(), "Chess");
    // A right-to-left or turned name can't reach the words around it: each name is a piece of its own.
    const auto outsidePieces = [](const Sentence& sentence) {
        // Pieces that come from outside are put in square brackets and the program's own words are
        // left bare, so the expected lists show exactly where the borders run.
        std::vector<std::string> out;
        for (const Sentence::Piece& piece : sentence.pieces()) {
            out.push_back((piece.outside ? "[" : "") + std::string(piece.text) + (piece.outside ? "]" : ""));
        }
        return out;
    };
    // The label ends in U+202E, the right-to-left override, and nothing closes it. Joined into one
    // string, it would reverse the text after it.
    const AppInfo turned{.id = "chess", .name = "\u05E9\u05D7", .label = "Chess\u202E", .emoji = "\u265F"};
    EXPECT_EQ(outsidePieces(ToolbarRules::appTooltip(turned)),
              (std::vector<std::string>{"[Chess\u202E]", " (", "[\u05E9\u05D7]", ")"}));
    const auto menu = ToolbarRules::items({.apps = {turned, {.id = "go", .name = "Go"}}}, true);
    const auto apps =
        std::find_if(menu.begin(), menu.end(), [](const auto& item) { return item.objectName == "apps"; });
    // The iterator is dereferenced below, so the test has to stop here if no "apps" item was
    // found; an EXPECT would carry on.
    ASSERT_NE(apps, menu.end());
    // The emoji is a separate outside piece as well, and the space between it and the label
    // belongs to the program.
    EXPECT_EQ(outsidePieces(apps->menu.front().title),
              (std::vector<std::string>{"[\u265F]", " ", "[Chess\u202E]"}));
    // The shared tooltip lists both apps, using the label where there is one and otherwise the
    // name. The comma stays a piece of the program's own.
    EXPECT_EQ(outsidePieces(apps->tooltip), (std::vector<std::string>{"[Chess\u202E]", ", ", "[Go]"}));
}

TEST(ToolbarRules, ItemsFollowAppsCapabilitiesAndConnections) {
    using namespace Command;
    // The flexible space becomes "|", so an expected list also fixes which items stand before it
    // and which after.
    const auto kinds = [](const std::vector<ToolbarItem>& items) {
        std::vector<std::string> names;
        for (const ToolbarItem& item : items) {
            names.push_back(item.kind == ToolbarItem::Kind::space ? "|" : item.objectName);
        }
        return names;
    };
    // Default facts give the smallest toolbar: no apps, no invites and no admin item. Later steps
    // add to this same object, so their order matters.
    ToolbarFacts facts;
    EXPECT_EQ(kinds(ToolbarRules::items(facts, true)),
              (Titles{"addBuddy", "rooms", "find", "myProfile", "|", "lock", "signOff"}));
    facts.apps = {{.id = "chess", .name = "Chess", .emoji = "♟️"}};
    // One app is a button in every variant.
    EXPECT_EQ(kinds(ToolbarRules::items(facts, true))[4], "app:chess");
    // With a second app the flag passed to items() starts to matter: true gathers the apps into
    // one "apps" menu, false gives each app a button.
    facts.apps.push_back({.id = "go", .name = "Go", .label = "Go!"});
    facts.isOperator = true;
    facts.supportsInvites = true;
    const auto asMenu = ToolbarRules::items(facts, true);
    EXPECT_EQ(kinds(asMenu), (Titles{"addBuddy", "rooms", "find", "myProfile", "invite", "apps", "admin", "|",
                                     "lock", "signOff"}));
    // The positions follow from the list above: 5 is the apps menu, 6 the admin item and 8 the
    // lock, as the space takes position 7.
    EXPECT_EQ(asMenu[5].tooltip.sent(), "Chess, Go!");
    // "Go!" was given no emoji, so its entry is the label alone, with no leading space.
    EXPECT_EQ(titles(asMenu[5].menu), (Titles{"♟️ Chess", "Go!"}));
    EXPECT_EQ(asMenu[6].tooltip.sent(), "Admin Panel");
    EXPECT_EQ(asMenu[8].tooltip.sent(), "Unencrypted connection");
    const auto asButtons = ToolbarRules::items(facts, false);
    // With separate buttons position 5 is Chess and 6 is Go. The app without an emoji shows the
    // symbol "dice", and its anchor is "app:" followed by its id.
    EXPECT_EQ(asButtons[6].symbol, "dice");
    EXPECT_EQ(asButtons[6].anchor, "app:go");
    EXPECT_EQ(asButtons[6].tooltip.sent(), "Go! (Go)");
    // What each control asks for, by its object name; the space and the lock ask for nothing.
    const std::vector<std::pair<std::string, std::optional<BuddyListCommand>>> clicks{
        {"addBuddy", ShowSheet{Sheet::addBuddy}},
        {"rooms", OpenWindow{"directory", std::nullopt}},
        {"find", OpenWindow{"find", ""}},
        {"myProfile", OpenMyProfile{}},
        {"invite", ShowSheet{Sheet::invites}},
        {"app:chess", OpenApp{"chess", std::nullopt}},
        {"app:go", OpenApp{"go", std::nullopt}},
        {"admin", OpenWindow{"admin", std::nullopt}},
        {"", std::nullopt},
        {"lock", std::nullopt},
        {"signOff", SignOff{}},
    };
    // The loop indexes both lists together, so a difference in length must end the test before it
    // reads past the shorter one.
    ASSERT_EQ(asButtons.size(), clicks.size());
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(asButtons[i].objectName, clicks[i].first);
        EXPECT_EQ(asButtons[i].command, clicks[i].second) << clicks[i].first;
    }
    EXPECT_EQ(commands(asMenu[5].menu),
              (Commands{OpenApp{"chess", std::nullopt}, OpenApp{"go", std::nullopt}}));

    // "New Group" is shown but greyed out while hasGroups is unset; the larger menu below has it
    // enabled. No divider is added when no network is online.
    EXPECT_EQ(titles(ToolbarRules::addMenu(facts)), (Titles{"Add Buddy\u2026", "(New Group\u2026)"}));
    NetworkConnection dede(NetworkAccount{.host = "LOGIN.DEDE.EXAMPLE"}, "me");
    NetworkConnection other(NetworkAccount{.host = std::string(OSCAR::dedeHost())}, "me2");
    // A single connection needs no screen name after "DEDE". This menu doesn't belong to a group,
    // so its command carries no group name, unlike those from the group menu.
    facts.onlineNetworks = {&other};
    facts.hasGroups = true;
    facts.supportsGroupChats = true;
    const auto adds = ToolbarRules::addMenu(facts);
    EXPECT_EQ(titles(adds), (Titles{"Add Buddy\u2026", "New Group Chat\u2026", "New Group\u2026", "\u2014",
                                    "Add Buddy on DEDE\u2026"}));
    EXPECT_EQ(commands(adds), (Commands{ShowSheet{Sheet::addBuddy}, ShowSheet{Sheet::newGroupChat},
                                        ShowSheet{Sheet::newGroup}, AddNetworkBuddy{&other, std::nullopt}}));
    // The second host is written in capitals and still counts as DEDE. Now two entries would read
    // alike, so each needs its screen name, and the first becomes "DEDE (me2)".
    facts.onlineNetworks = {&other, &dede};
    EXPECT_EQ(titles(ToolbarRules::addMenu(facts))[4], "Add Buddy on DEDE (me2)\u2026");
}

// The parts stand in a fixed order, invisible, then the status, then the warning, joined by " · ".
TEST(MyHeaderRules, StatusLine) {
    const Activity chess{.kind = "game", .title = "Chess", .source = "Board Room"};
    const CustomStatus lunch{.text = "Out to lunch", .emoji = "🍔"};
    struct Case {
        MyStatusFacts facts;
        std::string line;
    };
    // An away status wins over a custom one, and the app's activity wins over the member's other
    // activity. Being invisible hides the activity but keeps away and custom text. Idle still
    // reads "Available". A warning of 0 is left out here, although a buddy's row does show "(0%)".
    const std::vector<Case> cases{
        {{.myStatus = Status::away, .awayMessage = "Lunch", .invisible = true, .myWarning = 25},
         "👻 Invisible · Away: Lunch · Warning: 25%"},
        {{.myCustomStatus = lunch, .invisible = true}, "👻 Invisible · 🍔 Out to lunch"},
        {{.myActivity = chess, .invisible = true}, "👻 Invisible"},
        {{.myActivity = Activity{.kind = "music", .title = "Song"}, .myAppActivity = chess},
         "🎮 Chess on Board Room"},
        {{.myAppActivity = Activity{.kind = "game", .title = "Chess"}}, "🎮 Chess"},
        {{.myStatus = Status::idle}, "Available"},
        {{.myStatus = Status::away, .awayMessage = "brb", .myCustomStatus = lunch}, "Away: brb"},
        {{.myCustomStatus = CustomStatus{.text = "Plain"}, .myWarning = 0}, "Plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MyHeaderRules::statusLine(c.facts).sent(), c.line);
    }
    // The account number follows two spaces and a "#", and both disappear when there is no number.
    EXPECT_EQ(MyHeaderRules::nameLine({.screenName = "Ada", .accountNumber = 1042}).sent(), "Ada  #1042");
    EXPECT_EQ(MyHeaderRules::nameLine({.screenName = "Ada"}).sent(), "Ada");
    // The member's number and warning stand after their name and away message whatever those are.
    testing::expectWordsKept(
        [](const std::string& name) {
            return MyHeaderRules::nameLine({.screenName = name, .accountNumber = 1042});
        },
        {"  #1042"});
    // The away message stands between fixed words on both sides, so the words before it and the
    // warning after it are both listed.
    testing::expectWordsKept(
        [](const std::string& away) {
            return MyHeaderRules::statusLine(
                {.myStatus = Status::away, .awayMessage = away, .invisible = true, .myWarning = 25});
        },
        {"\U0001F47B Invisible \u00B7 Away: ", " \u00B7 Warning: 25%"});
}

TEST(MyHeaderRules, StatusMenuAndAvailable) {
    using namespace Command;
    EXPECT_EQ(titles(MyHeaderRules::statusMenu({.devices = 1})),
              (Titles{"Available", "Away\u2026", "\u2014", "Set a Status\u2026", "\u23F3 Be right back",
                      "\u26D4\uFE0F Busy", "\U0001F4DE On the phone", "\U0001F6B6 Not at my desk"}));
    // Sets everything that adds an item, so this is the longest menu; the dividers appear only
    // between sections that are present.
    const MyStatusFacts everything{.myStatus = Status::away,
                                   .myCustomStatus = CustomStatus{.text = "x"},
                                   .invisible = true,
                                   .devices = 3,
                                   .supportsInvisible = true};
    const auto items = MyHeaderRules::statusMenu(everything);
    EXPECT_EQ(titles(items),
              (Titles{"I'm Back", "\u2014", "Available", "Away\u2026", "[x] Appear Offline",
                      "Visible To\u2026", "\u2014", "Set a Status\u2026", "\u23F3 Be right back",
                      "\u26D4\uFE0F Busy", "\U0001F4DE On the phone", "\U0001F6B6 Not at my desk", "\u2014",
                      "Clear Status", "\u2014", "Signed On at 3 Places\u2026"}));
    const auto& presets = CustomStatus::presets;
    // Ending something is asked for with an empty value: SetAway without a message comes back, and
    // SetCustomStatus without a record clears the status. Invisible is on, so its toggle asks for
    // false.
    EXPECT_EQ(
        commands(items),
        (Commands{SetAway{std::nullopt}, BecomeAvailable{true, true, true}, ShowSheet{Sheet::away},
                  SetInvisible{false}, ShowSheet{Sheet::visibleTo}, ShowSheet{Sheet::customStatus},
                  SetCustomStatus{presets[0]}, SetCustomStatus{presets[1]}, SetCustomStatus{presets[2]},
                  SetCustomStatus{presets[3]}, SetCustomStatus{std::nullopt}, ShowSheet{Sheet::devices}}));
    EXPECT_EQ(presets[1], (CustomStatus{.text = "Busy", .emoji = "\u26D4\uFE0F", .busy = true}));
    // The same toggle asks for true when invisible is off.
    EXPECT_EQ(
        MenuItem::find(MyHeaderRules::statusMenu({.supportsInvisible = true}), "Appear Offline")->command,
        BuddyListCommand(SetInvisible{true}));

    // "Available" asks only for what differs from available.
    struct Case {
        MyStatusFacts facts;
        BecomeAvailable asked;
    };
    // Idle asks for nothing, just as the status line calls it "Available". The other three each
    // set one field, and the full menu above sets all three together.
    for (const Case& c : {Case{{}, {}}, Case{{.myStatus = Status::idle}, {}},
                          Case{{.myStatus = Status::away}, {.back = true}},
                          Case{{.myCustomStatus = CustomStatus{.text = "x"}}, {.clearStatus = true}},
                          Case{{.invisible = true}, {.appearOnline = true}}}) {
        EXPECT_EQ(MyHeaderRules::becomeAvailable(c.facts), c.asked);
    }
}

TEST(CustomStatusRules, SetBuildsTheRecord) {
    const QTimeZone berlin("Europe/Berlin");
    // Parses a time with its offset and turns it into Berlin local time, which the end of "today"
    // depends on.
    const auto at = [&](const char* text) {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toTimeZone(berlin);
    };
    const auto ms = [&](const char* text) {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toMSecsSinceEpoch();
    };
    // Spaces and tabs around the text are trimmed. Comparing with a record that has only a text
    // also proves that "never" leaves no end time.
    CustomStatus status = CustomStatusRules::status("  Working late \t", "", false, ClearAfter::never,
                                                    at("2026-03-10T12:00:00.000+01:00"), berlin);
    EXPECT_EQ(status, (CustomStatus{.text = "Working late"}));
    // Half an hour is added to the exact moment, so the 750 ms survive and the status ends at
    // 12:30:00.750.
    status = CustomStatusRules::status("Busy", "⛔️", true, ClearAfter::halfHour,
                                       at("2026-03-10T12:00:00.750+01:00"), berlin);
    EXPECT_EQ(
        status,
        (CustomStatus{
            .text = "Busy", .emoji = "⛔️", .busy = true, .until = ms("2026-03-10T12:30:00.750+01:00")}));
    struct Case {
        const char* now;
        const char* midnight;
    };
    // Today ends at the next local midnight, also on the 23-hour and 25-hour days.
    for (const Case& c : {Case{"2026-03-10T23:59:00.000+01:00", "2026-03-11T00:00:00.000+01:00"},
                          Case{"2026-03-29T10:00:00.000+02:00", "2026-03-30T00:00:00.000+02:00"},
                          Case{"2026-10-25T01:30:00.000+02:00", "2026-10-26T00:00:00.000+01:00"}}) {
        EXPECT_EQ(CustomStatusRules::until(ClearAfter::today, at(c.now), berlin), ms(c.midnight)) << c.now;
    }
    EXPECT_EQ(CustomStatusRules::until(ClearAfter::fourHours, at("2026-03-10T12:00:00.000+01:00"), berlin),
              ms("2026-03-10T16:00:00.000+01:00"));
    // Only spaces and tabs count as blank; a line break counts as text. canSet() and the trimming
    // in status() agree on this, so a text that may be set never trims down to nothing.
    EXPECT_FALSE(CustomStatusRules::canSet(" \t "));
    EXPECT_TRUE(CustomStatusRules::canSet(" \n "));
    EXPECT_EQ(CustomStatusRules::status(" \nx\n ", "", false, ClearAfter::never,
                                        at("2026-03-10T12:00:00.000+01:00"), berlin)
                  .text,
              "\nx\n");
    // The field keeps the first character as the reader sees it. The flag is two code points that
    // must stay together, so cutting after one code point would break it. Letters are accepted
    // too: "ab" becomes "a".
    EXPECT_EQ(CustomStatusRules::emojiField("🇩🇪 Germany"), "🇩🇪");
    EXPECT_EQ(CustomStatusRules::emojiField("ab"), "a");
    // Text is limited to 60 characters, so the 61st is dropped.
    EXPECT_EQ(CustomStatusRules::textField(std::string(61, 'x')), std::string(60, 'x'));
}

TEST(AvatarChoices, GridTypedEmojiAndNotes) {
    EXPECT_EQ(AvatarChoices::grid.front(), "😎");
    EXPECT_EQ(AvatarChoices::grid[22], "\u2B50\uFE0F");
    EXPECT_EQ(AvatarChoices::grid.back(), "🥸");
    // The first visible character is taken, whatever it is: a leading space isn't skipped. The
    // thumb keeps its skin tone, a second code point. Empty input gives no emoji at all.
    EXPECT_EQ(AvatarChoices::typedEmoji("🐸🦊"), "🐸");
    EXPECT_EQ(AvatarChoices::typedEmoji(" x"), " ");
    EXPECT_EQ(AvatarChoices::typedEmoji("👍🏽!"), "👍🏽");
    EXPECT_FALSE(AvatarChoices::typedEmoji(""));
    MediaInfo pending;
    pending.status = "pending";
    // The note depends on the picture's review status: while pending it tells the owner that
    // others still see the emoji, and once approved it must read differently.
    EXPECT_EQ(AvatarChoices::iconNote(pending),
              "Only you see it until an operator approves it. Everyone else sees your emoji until then.");
    pending.status = "approved";
    EXPECT_NE(AvatarChoices::iconNote(pending), AvatarChoices::iconNote(MediaInfo{.status = "pending"}));
    EXPECT_EQ(AvatarChoices::pictureButtonTitle(std::nullopt), "Use a Picture\u2026");
}

TEST(BuddyListRules, PendingAddNewcomersAndStats) {
    // The key is lowercase while the Presence keeps the spelling to show. That is how "BOB" finds
    // the entry and the sentence still says "Bob".
    Buddies buddies{{"bob", Presence{.name = "Bob"}}};
    // A buddy already listed is named as the list has them, the name kept apart as outside text.
    const Sentence listed = std::get<Sentence>(BuddyListRules::addPrefill("BOB", buddies, "Ada"));
    EXPECT_EQ(listed.text, "Bob is already your buddy.");
    // The span runs from 0 up to but not including 3, which covers just "Bob" and leaves the rest
    // as the program's own words.
    EXPECT_EQ(listed.spans, (std::vector<TextSpan>{{.from = 0, .to = 3}}));
    EXPECT_EQ(std::get<Sentence>(BuddyListRules::addPrefill("aDA", buddies, "Ada")).text,
              "You can't add yourself as a buddy.");
    // addPrefill() answers with one of two types: a Sentence when the name can't be added, or a
    // string to fill in when it can. Asking std::get for the wrong one throws and fails the test.
    EXPECT_EQ(std::get<std::string>(BuddyListRules::addPrefill("Cy", buddies, "Ada")), "Cy");
    using Sheet = BuddyListRules::NewcomerSheet;
    // Only one sheet is chosen, and the recovery code goes first when both conditions hold.
    EXPECT_EQ(BuddyListRules::newcomerSheet(true, true), Sheet::recoveryCode);
    EXPECT_EQ(BuddyListRules::newcomerSheet(false, true), Sheet::interests);
    EXPECT_EQ(BuddyListRules::newcomerSheet(false, false), Sheet::none);
    EXPECT_EQ(BuddyListRules::statsLine({.online = 12, .chatting = 3}).toStdString(),
              "12 online · 3 chatting");
    EXPECT_EQ(BuddyListRules::statsTooltip({.peakOnline = 40}).toStdString(), "Most ever online at once: 40");
    // Only the beginning is checked, so the way the date is written stays open. Without a peak
    // time the line above ends after the number.
    EXPECT_TRUE(BuddyListRules::statsTooltip({.peakOnline = 40, .peakAt = 1.7e9})
                    .startsWith("Most ever online at once: 40, on "));
}

TEST(WordElision, ALongStatusEndsAfterItsLastWholeWord) {
    // Ten units a character.
    const auto advance = [](const QString& text) { return static_cast<int>(text.size()) * 10; };
    struct Case {
        const char* text;
        int width;
        const char* shown;
    };
    // The ellipsis counts as a character. "Listening to Strawberry…" is 24 characters, so it just
    // fits 240; at 200 the cut falls inside "Strawberry" and goes back to "Listening to". A text
    // that fits exactly, 12 characters in 120, stays whole. In a width of 5 not even the ellipsis
    // fits, so nothing is shown.
    const Case cases[] = {
        {"Out to lunch", 120, "Out to lunch"},
        {"Listening to Strawberry Fields", 200, "Listening to\u2026"},
        {"Listening to Strawberry Fields", 240, "Listening to Strawberry\u2026"},
        // Punctuation after a word is dropped with the rest.
        {"Back soon, promise, really", 200, "Back soon, promise\u2026"},
        // A word too long for the room on its own is cut inside, as nothing else could be.
        {"Supercalifragilistic", 60, "Super\u2026"},
        {"Supercalifragilistic stuff", 60, "Super\u2026"},
        {"Anything", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WordElision::elided(QString::fromUtf8(c.text), c.width, advance),
                  QString::fromUtf8(c.shown));
    }
}

// A row is cut on every repaint: what it measures follows the room it has, never the length of the
// text, whether the text has words or is one word. An isolated name cut short still closes its isolate.
TEST(WordElision, CuttingMeasuresWhatTheRoomShowsNotTheWholeText) {
    int measured = 0;
    const auto advance = [&measured](const QString& text) {
        // Adds up the length of each text passed in for measuring, so measuring a long text once
        // or a short one many times both show in the total.
        measured += static_cast<int>(text.size());
        return static_cast<int>(text.size()) * 10;
    };
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    // 250 units hold 25 characters, that is 24 and the ellipsis. The isolated text comes out at 26
    // with U+2068 and U+2069, so the closing mark isn't counted against the room. Dropping that
    // mark would leave the isolate open for whatever follows on the line.
    const Case cases[] = {
        {"words", QStringLiteral("back soon ").repeated(10'000),
         QStringLiteral("back soon back soon back\u2026")},
        {"one word", QStringLiteral("abcdefghij").repeated(10'000),
         QStringLiteral("abcdefghijabcdefghijabcd\u2026")},
        {"isolated",
         QStringLiteral("\u2068") + QStringLiteral("\u05D0 ").repeated(50'000) + QStringLiteral("\u2069"),
         QStringLiteral("\u2068") + QStringLiteral("\u05D0 ").repeated(11) +
             QStringLiteral("\u05D0\u2026\u2069")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared by all cases, so it starts again at zero for each; otherwise one
        // case would use up the next one's allowance.
        measured = 0;
        EXPECT_EQ(WordElision::elided(c.text, 250, advance), c.shown);
        // The texts are about 100,000 characters long, so measuring even one of them whole would
        // far exceed this limit. It leaves room for a search that tries several short cuts.
        EXPECT_LT(measured, 3'000);
    }
}

} // namespace
} // namespace velmorin
