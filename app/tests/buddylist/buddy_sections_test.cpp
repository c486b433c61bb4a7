// The buddy list's sections as tables: who lands where, the counts in the headers, merging with
// outside groups, and the collapsed sections.
#include "app/buddylist/buddy_sections.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/buddylist/collapsed_sections.hpp"
#include "clientkit/outside/networks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace std::string_literals;

Presence person(std::string name, Status status = Status::online) {
    return Presence{.name = std::move(name), .status = status};
}

Buddies buddies(std::initializer_list<Presence> people) {
    Buddies table;
    for (const Presence& presence : people) {
        table.insert_or_assign(OutsideText::lowercasedKey(presence.name), presence);
    }
    return table;
}

// "Friends (2/3): Ann Dee" for each section, and "Offline (1): Bo".
std::vector<std::string> shown(const std::vector<BuddyGroup>& groups, const Buddies& table,
                               const std::vector<NetworkConnection*>& networks = {}) {
    const SectionInput input{groups, table, networks};
    std::vector<std::string> lines;
    const auto describe = [](const QString& header, const std::vector<ListRow>& rows) {
        std::string line = header.toStdString() + ":";
        for (const ListRow& row : rows) {
            line += " " + row.name();
        }
        return line;
    };
    for (const MergedGroup& group : BuddySections::mergedGroups(input)) {
        lines.push_back(describe(BuddySections::header(group), group.rows));
    }
    const auto offline = BuddySections::offlineRows(input);
    if (!offline.empty()) {
        lines.push_back(describe(BuddySections::offlineHeader(offline.size()), offline));
    }
    return lines;
}

using Lines = std::vector<std::string>;

// A group's name is outside text in the app's own header: an override can't turn the count, a C1
// control or a next line can't hide it, a right-to-left name ends its direction before it, and a
// name too long for the row gives way to an ellipsis before the count.
TEST(BuddySections, AGroupsNameCantTurnHideOrCrowdOutTheCountAfterIt) {
    const QString hostile = BuddySections::header("Gr\u202Eoup\u009CHID\u0085nel", 2, 2);
    EXPECT_EQ(hostile, QStringLiteral("Gr\u21C4oup\uFFFDHID\u21B5nel (2/2)"));
    EXPECT_EQ(BuddySections::header("\u05D3\u05D5\u05D3", 1, 3),
              QStringLiteral("\u2068\u05D3\u05D5\u05D3\u2069 (1/3)"));
    const QFontMetrics metrics{QFont()};
    for (const QString& header :
         {hostile, BuddySections::header("Gr\u202E" + std::string(10000, 'H'), 2, 2)}) {
        const QString drawn = OutsideTextItems::fitted(header, metrics, 200, Qt::ElideMiddle);
        EXPECT_TRUE(drawn.startsWith(QStringLiteral("Gr\u21C4"))) << drawn.toStdString();
        EXPECT_TRUE(drawn.endsWith(QStringLiteral(" (2/2)"))) << drawn.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(drawn), 200);
    }
}

// A row shows a 100,000-character away message only as far as its line can: the rest is never shown
// through OutsideText nor measured on a paint, and an ellipsis stands for it. A text that fits a line
// is left whole, and a header keeps its count.
TEST(BuddySections, ARowShowsALongTextOnlyAsFarAsItsLineCan) {
    QString away;
    for (int i = 0; i < 50'000; ++i) {
        away += QStringLiteral("x\u202E");
    }
    const QString shown = OutsideTextItems::visible(away, 300);
    EXPECT_LT(shown.size(), 10'000);
    EXPECT_GE(shown.size(), 300);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(OutsideTextItems::visible(QStringLiteral("brb"), 300), QStringLiteral("brb"));
    const QString header = BuddySections::header(std::string(100'000, 'H'), 2, 2);
    EXPECT_TRUE(OutsideTextItems::visible(header, 300, Qt::ElideMiddle).endsWith(QStringLiteral(" (2/2)")));
    // Never half of a surrogate pair.
    const QString emoji = QString::fromUtf8("\U0001F600").repeated(50'000);
    const QString cut = OutsideTextItems::visible(emoji, 300);
    EXPECT_TRUE(cut.at(cut.size() - 2).isLowSurrogate());
}

TEST(BuddySections, ServiceGroupsTakeTheirOnlineMembersAndTheFirstTheUngrouped) {
    EXPECT_EQ(shown({}, {}), Lines{"Buddies (0/0):"});
    EXPECT_EQ(shown({}, buddies({person("cy"), person("Bo", Status::offline), person("ann", Status::idle)})),
              (Lines{"Buddies (2/3): ann cy", "Offline (1): Bo"}));
    const std::vector<BuddyGroup> groups{{"Friends", {"Ann", "Bo"}}, {"Work", {"Cy"}}, {"Empty", {}}};
    EXPECT_EQ(shown(groups, buddies({person("Ann"), person("Bo", Status::offline), person("Cy", Status::away),
                                     person("Dee")})),
              (Lines{"Friends (2/3): Ann Dee", "Work (1/1): Cy", "Empty (0/0):", "Offline (1): Bo"}));
    // Members without a presence are counted but not shown; names order without regard to case and
    // equal names keep their order.
    EXPECT_EQ(shown({{"Pals", {"zed", "Amy", "ghost", "amy2"}}},
                    buddies({person("zed"), person("Amy"), person("amy2")})),
              (Lines{"Pals (3/4): Amy amy2 zed"}));
}

TEST(BuddySections, OutsideGroupsMergeByNameOnSignedOnConnections) {
    NetworkConnection first(NetworkAccount{.host = "aim.example"}, "me");
    NetworkConnection second(NetworkAccount{.host = "other.example"}, "me2");
    first.setGroups(
        {{"friends", {"Zoe", "Gone Away", "Not Listed Here"}}, {"Old Pals", {}}, {"Quiet", {"Mo"}}});
    first.setBuddies({{"zoe", {.name = "Zoe", .online = true}},
                      {"goneaway", {.name = "Gone Away", .online = false}},
                      {"mo", {.name = "Mo", .online = false}}});
    second.setGroups({{"FRIENDS", {"ann"}}});
    second.setBuddies({{"ann", {.name = "ann", .online = true}}});
    const std::vector<BuddyGroup> groups{{"Friends", {"Ann"}}};
    const Buddies table = buddies({person("Ann")});
    // The service row comes before the outside row of the same name; the empty outside group goes, the
    // one whose buddies are all offline stays.
    EXPECT_EQ(shown(groups, table, {&first, &second}),
              (Lines{"Friends (3/5): Ann ann Zoe", "Quiet (0/1):", "Offline (2): Gone Away Mo"}));
    const SectionInput input{groups, table, {&first, &second}};
    const auto sections = BuddySections::mergedGroups(input);
    EXPECT_TRUE(sections[0].isVelmorin);
    EXPECT_EQ(sections[0].velmorin->index, 0);
    EXPECT_FALSE(sections[1].isVelmorin);
    // The outside row keeps its own group's spelling.
    EXPECT_EQ(sections[0].rows[1].outside()->group, "FRIENDS");
    // Without service groups the default section takes outside groups named like it.
    second.setGroups({{"buddies", {"ann"}}});
    EXPECT_EQ(shown({}, {}, {&second}), Lines{"Buddies (1/1): ann"});
}

TEST(BuddySections, SameNamedServiceGroupsShowEveryMemberOnce) {
    // The second group's online member used to show nowhere.
    const std::vector<BuddyGroup> groups{{"Friends", {"Ann", "Bo"}}, {"friends", {"Cy", "Bo"}}};
    EXPECT_EQ(
        shown(groups, buddies({person("Ann"), person("Bo"), person("Cy"), person("Dee", Status::offline)})),
        (Lines{"Friends (3/3): Ann Bo Cy", "Offline (1): Dee"}));
    const SectionInput input{groups, buddies({}), {}};
    EXPECT_EQ(BuddySections::mergedGroups(input)[0].velmorin->group.name, "Friends");
}

TEST(BuddySections, CollapsedSectionsIgnoreCaseAndRewriteTheOldForm) {
    using BuddySections::isExpanded;
    using BuddySections::withExpanded;
    std::string stored = withExpanded("", "Friends", false);
    EXPECT_EQ(stored, "[\"Friends\"]");
    EXPECT_FALSE(isExpanded(stored, "FRIENDS"));
    stored = CollapsedSections::encode({"Friends", "friends", "Work"});
    EXPECT_EQ(withExpanded(stored, "FRIENDS", true), "[\"Work\"]");
    // The old newline form keeps its groups collapsed; the first toggle writes JSON.
    EXPECT_FALSE(isExpanded("Family\nWork", "work"));
    EXPECT_EQ(withExpanded("Family\nWork", BuddySections::offlineKey, false),
              "[\"Family\",\"Work\",\"\\u0000offline\"]");
    EXPECT_TRUE(isExpanded(withExpanded("Family\nWork", BuddySections::offlineKey, false), "Offline"));
}

} // namespace
} // namespace velmorin
