// The demonstration member and the sample values: what the scenes rely on being exactly so.
#include "app/screenshots/snapshots.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/sample_state.hpp"

#include <QColor>

namespace velmorin {
namespace {

// Checks the sample data against fixed values. The fixture makes a client with
// Snapshots::demoClient over defaults held in memory, and its tests read that client's models; the
// DemoValues tests at the end need no client. The defaults are declared before the client, so they
// exist when it is made and are destroyed after it. GoogleTest builds the fixture anew for each
// test, so what one test changes through SampleState does not reach the next.
struct DemoSession : ::testing::Test {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::unique_ptr<ChatClient> client = Snapshots::demoClient(*defaults);
};

TEST_F(DemoSession, TheMemberIsSignedOnWithTheServersValues) {
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
    EXPECT_EQ(client->account().screenName(), "sk8rgrrl");
    EXPECT_TRUE(client->isEncrypted());
    ASSERT_TRUE(client->stats().has_value());
    EXPECT_EQ(client->stats()->online, 42);
    EXPECT_EQ(client->stats()->server, "") << "the statistics were made before the version was set";
    EXPECT_TRUE(client->serverVersion().starts_with("velmorind "));
    EXPECT_FALSE(client->serverSupports("admin"));
    EXPECT_TRUE(client->serverSupports("rooms"));
    // The key is the name in lower case, while the name shown is spelled "xXFoxXx"; at() throws on
    // a missing key, which fails the test.
    EXPECT_EQ(client->buddyList().numbers().at("xxfoxxx"), 10042);
}

// Counts memberships by name first, then asks for the count of each buddy: 1, or 0 while pending.
// A buddy listed in two groups counts 2 and fails.
TEST_F(DemoSession, EveryBuddyButThePendingOneIsInExactlyOneGroup) {
    std::map<std::string, int> groupsOf;
    for (const BuddyGroup& group : client->buddyList().groups()) {
        for (const std::string& name : group.members) {
            ++groupsOf[name];
        }
    }
    for (const auto& [key, presence] : client->buddyList().buddies()) {
        // operator[] makes a count of 0 for a name that no group held, so an ungrouped buddy shows
        // up as a wrong count and not as an exception. An unset pending flag is taken as not
        // pending.
        EXPECT_EQ(groupsOf[OutsideText::bytes(presence.name)], presence.pending.value_or(false) ? 0 : 1)
            << OutsideText::bytes(presence.name);
    }
    // Without this the loop above would also pass if no buddy were pending at all.
    EXPECT_EQ(client->buddyList().buddies().at("beigebox").pending, true);
}

TEST_F(DemoSession, ConversationsHoldTheirLinesInOrder) {
    const auto& fox = client->conversations().conversations().at("xxfoxxx");
    ASSERT_EQ(fox.size(), 2U);
    EXPECT_EQ(fox[0].kind, ChatLine::Kind::warning);
    EXPECT_EQ(fox[1].from, "xXFoxXx");

    const ChatLine& styled = client->conversations().conversations().at("n00b").at(3);
    // Both the style and its spans can be absent, so both are tested before the loop dereferences
    // them.
    ASSERT_TRUE(styled.style && styled.style->spans);
    std::vector<std::string> covered;
    for (const TextStyle::Span& span : *styled.style->spans) {
        // A span runs from its first byte up to, but not including, its end: from 4 to 10 would
        // cut six bytes, the length of "orange". The offsets are applied to the text's bytes, so a
        // changed line needs its offsets changed too.
        covered.push_back(
            OutsideText::bytes(styled.text)
                .substr(static_cast<size_t>(span.from), static_cast<size_t>(span.to - span.from)));
    }
    EXPECT_EQ(covered, (std::vector<std::string>{"orange", "highlights", "BIG"}));

    const auto& cactus = client->conversations().conversations().at("cactusjack");
    ASSERT_EQ(cactus.size(), 3U);
    EXPECT_TRUE(cactus[0].arrivedOffline && cactus[1].arrivedOffline);
    // The gap must be exactly 90 seconds, so both times have to be derived from one instant; two
    // separate readings of the clock would put it off by a little.
    EXPECT_EQ(cactus[1].time - cactus[0].time, std::chrono::seconds(90));
    EXPECT_EQ(cactus[2].delivery, ChatLine::Delivery::stored());
}

TEST_F(DemoSession, TheLobbyIsJoinedWithBalloonsThatNeverFade) {
    EXPECT_EQ(client->rooms().directory().size(), Snapshots::hubLobbies().size());
    const JoinedRoom& lobby = client->rooms().rooms().at("the lobby");
    EXPECT_EQ(lobby.info.topic, "Welcome in. Wipe your feet.");
    EXPECT_EQ(lobby.occupants.size(), 4U);
    EXPECT_EQ(lobby.log.size(), 6U);
    // This is 876,000 hours, leap days left out. A 64-bit clock of nanoseconds reaches about 292
    // years past 1970, so the sum itself still fits.
    const auto inAHundredYears = std::chrono::system_clock::now() + std::chrono::hours(24 * 365 * 100);
    // Also no overflow of the clock: a wrapped date would lie in the far past.
    ASSERT_EQ(lobby.balloons.size(), 3U);
    for (const auto& [key, balloon] : lobby.balloons) {
        EXPECT_GT(balloon.at, inAHundredYears) << key;
    }
}

// Silence can't be waited for, so a second client without a connection sets the time: the demo
// client is asked first, and once the second has had its answer, the first must still have none.
TEST_F(DemoSession, RequestsWaitAsOnASilentServer) {
    bool answered = false;
    client->account().setVisibleTo("n00b", true,
                                   [&answered](const std::optional<Sentence>&) { answered = true; });
    auto plain = std::make_unique<ChatClient>(ChatClient::Environment{.defaults = defaults.get()});
    bool plainAnswered = false;
    plain->account().setVisibleTo("n00b", true,
                                  [&](const std::optional<Sentence>&) { plainAnswered = true; });
    EXPECT_TRUE(testing::eventually([&] { return plainAnswered; }))
        << "without a connection a request fails at once";
    EXPECT_FALSE(answered);
}

TEST_F(DemoSession, TheSampleStateSetsWhatOnlyTheServerSets) {
    SampleState::setReconnect(*client, "The server is restarting.", std::chrono::milliseconds(2400));
    SampleState::setVisibleTo(*client, {BuddySummary{.name = "n00b"}});
    SampleState::setAdminWaiting(*client, AdminWaiting{.reports = 3, .pictures = 2});
    EXPECT_EQ(client->reconnectReason(), "The server is restarting.");
    ASSERT_TRUE(client->reconnectIn().has_value());
    // The wait is checked as a range because time passes between setting and reading it: 2390 ms
    // left would pass, while 0 or more than the 2400 set would not.
    EXPECT_GT(*client->reconnectIn(), std::chrono::milliseconds(0));
    EXPECT_LE(*client->reconnectIn(), std::chrono::milliseconds(2400));
    ASSERT_EQ(client->account().visibleTo().size(), 1U);
    EXPECT_EQ(client->account().visibleTo()[0].name, "n00b");
    EXPECT_EQ(client->operators().adminWaiting().reports, 3);
}

TEST(DemoValues, WhitePagesRows) {
    const auto& rows = Snapshots::demoResults();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].name, "xXFoxXx");
    // The middle row has no country at all, which is not the same as an empty one. An absent value
    // also compares unequal to "DE", so the next line needs no check of its own.
    EXPECT_EQ(rows[1].country, std::nullopt);
    EXPECT_EQ(rows[2].country, "DE");
}

// QImage counts y downwards from the top. The sun's middle is expected at y 115 of 400; drawn
// without the flip it would lie at 285, and the points on the sun would miss it.
TEST(DemoValues, TheLandscapeIsDrawnWithItsOriginAtTheBottomLeft) {
    const QImage picture = Snapshots::sampleLandscape();
    ASSERT_EQ(picture.size(), QSize(640, 400));
    struct Case {
        QPoint at;
        QColor colour;
        const char* what;
    };
    const QColor sky = QColor::fromRgbF(0.45F, 0.7F, 0.95F);
    const QColor sun = QColor::fromRgbF(1, 0.8F, 0.2F);
    const QColor hill = QColor::fromRgbF(0.3F, 0.6F, 0.3F);
    // The points near the sun's rim keep about 3 pixels off it, clear of blended edge pixels: the
    // top edge is at 60, so 57 is sky and 63 is sun. With the middle at 115 a round sun ends at
    // 170, and 173 is sky again.
    const std::vector<Case> cases{
        {{10, 10}, sky, "sky at the top left"},
        {{475, 57}, sky, "just above the sun"},
        {{475, 63}, sun, "the sun's top edge is at y 60"},
        {{475, 115}, sun, "the sun's middle"},
        {{475, 173}, sky, "just below the sun"},
        {{100, 390}, hill, "the left hill at the bottom"},
        {{600, 390}, hill, "the right hill at the bottom"},
        {{630, 200}, sky, "sky between the sun and the right edge"},
    };
    for (const Case& c : cases) {
        const QColor got = picture.pixelColor(c.at);
        // The differences of the three channels are added up and may reach 3, which leaves room
        // for rounding by one in each: a share of 0.3 is 76.5 of 255 and may be stored as 76 or
        // 77.
        EXPECT_LE(std::abs(got.red() - c.colour.red()) + std::abs(got.green() - c.colour.green()) +
                      std::abs(got.blue() - c.colour.blue()),
                  3)
            << c.what << ": " << got.name().toStdString();
    }
}

} // namespace
} // namespace velmorin
