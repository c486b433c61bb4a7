// The sixteen sample sessions and the scene table: each session carries what its scenes show.
#include "app/screenshots/sample_sessions.hpp"
#include "app/screenshots/snapshot_scenes.hpp"
#include "app/screenshots/snapshots.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"

#include <set>

namespace velmorin {
namespace {

// Checks the sample clients and the scene table that goes with them. Indexing the sessions with a
// SampleSession value gives a ChatClient, whose models the first test compares with fixed counts,
// names and states; the second walks the scene table and needs no client. The defaults are handed
// to the sessions by reference, so they are declared first and outlive them.
struct SampleSessionsTest : ::testing::Test {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    SampleSessions sessions{*defaults};
};

TEST_F(SampleSessionsTest, EachSessionCarriesWhatItsScenesShow) {
    using S = SampleSession;
    EXPECT_EQ(sessions[S::signedOff].state(), ChatClient::State::signedOff);
    // The assertion ends the test here if there is no request, before the next line dereferences
    // it.
    ASSERT_TRUE(sessions[S::codeRequest].codeRequest().has_value());
    EXPECT_EQ(sessions[S::codeRequest].codeRequest()->host, "localhost");
    EXPECT_EQ(sessions[S::demo].state(), ChatClient::State::signedOn);
    EXPECT_EQ(sessions[S::twoFactor].account().twoFactor()->devices.size(), 2U);
    EXPECT_EQ(sessions[S::reconnecting].state(), ChatClient::State::reconnecting);
    const std::string song = OutsideText::bytes(sessions[S::longStatus].account().myCustomStatus()->text);
    EXPECT_EQ(song.size(), 62U);
    // The same text has 62 bytes in UTF-8 but 60 UTF-16 units in a QString, as a single three-byte
    // character among ASCII would give. An edit to the status has to keep both lengths.
    EXPECT_EQ(QString::fromStdString(song).size(), 60);

    ChatClient& apps = sessions[S::apps];
    EXPECT_EQ(apps.apps().apps().size(), 2U);
    EXPECT_EQ(apps.buddyList().buddies().at("n00b").activity->title, "Spades");
    EXPECT_FALSE(apps.buddyList().buddies().at("n00b").custom.has_value());
    EXPECT_EQ(apps.conversations().conversations().at("n00b").back().action->label, "Join Spades table 12");
    EXPECT_TRUE(apps.conversations().typing().empty());

    EXPECT_TRUE(sessions[S::recovery].account().recoveryNeeded());
    // Gathering the kinds by name lets one comparison catch a missing balloon, an extra one and a
    // wrong kind.
    std::map<std::string, Balloon::Kind> kinds;
    for (const auto& [name, balloon] : sessions[S::balloons].rooms().rooms().at("the lobby").balloons) {
        kinds[name] = balloon.kind;
    }
    EXPECT_EQ(kinds, (std::map<std::string, Balloon::Kind>{{"n00b", Balloon::Kind::shout},
                                                           {"sk8rgrrl", Balloon::Kind::think},
                                                           {"xxfoxxx", Balloon::Kind::sticky}}));
    EXPECT_TRUE(sessions[S::invisible].account().invisible());
    EXPECT_EQ(sessions[S::tour].tourStep(), 2);
    const auto& log = sessions[S::chatLog].conversations().conversations().at("gh0st");
    ASSERT_EQ(log.size(), 4U);
    // The lines from the log come first and the live one last; the size was asserted above, so the
    // four indexes are valid.
    EXPECT_TRUE(log[0].fromLog && log[1].fromLog && log[2].fromLog && !log[3].fromLog);
    EXPECT_EQ(sessions[S::streams].apps().liveAlerts().size(), 1U);
    EXPECT_EQ(sessions[S::host].operators().hostChats().at("rollerqueen").size(), 3U);
    EXPECT_TRUE(sessions[S::host].buddyList().buddies().at("xxfoxxx").newMember.value_or(false));
    EXPECT_TRUE(sessions[S::operator_].operators().isOperator());
    EXPECT_EQ(sessions[S::buddyRequest].buddyList().buddyRequests().front().name, "BeigeBox");
    // The group chat's scenes show someone still invited beside the members.
    const GroupChat& club =
        sessions[S::demo].groupChats().groupChats().at(std::string(Snapshots::demoGroupChat));
    EXPECT_EQ(club.members.size(), 3U);
    // The invited list is optional and is counted apart from the three members; an absent list
    // stops the test before it is dereferenced.
    ASSERT_TRUE(club.invited.has_value());
    EXPECT_EQ(club.invited->size(), 1U);
}

TEST_F(SampleSessionsTest, FiftyTwoScenesWithDistinctFiles) {
    std::set<std::string> ids;
    for (const SnapshotScene& scene : SnapshotScenes::all()) {
        // insert() reports false for an id already in the set, which names the repeated scene. The
        // count below could miss it: 53 rows with one id repeated still make 52 ids.
        EXPECT_TRUE(ids.insert(scene.id).second) << scene.id;
        // A size counts as empty as soon as its width or its height is zero or less.
        EXPECT_FALSE(scene.size.isEmpty()) << scene.id;
    }
    // Adding or removing a scene changes this number; one put at either end of the table also
    // changes the first or last id below.
    EXPECT_EQ(ids.size(), 52U);
    EXPECT_EQ(SnapshotScenes::all().front().id, "1-sign-on");
    EXPECT_EQ(SnapshotScenes::all().back().id, "7-certificate-changed");
    EXPECT_TRUE(ids.contains("40-appearance-settings"));
    // Two scenes share the number 40, so the whole id has to be distinct, not its number.
    EXPECT_TRUE(ids.contains("40-turn-on-sign-in-codes"));
    EXPECT_TRUE(ids.contains("7-certificate-changed"));
    EXPECT_TRUE(ids.contains("41-group-chat"));
}

} // namespace
} // namespace velmorin
