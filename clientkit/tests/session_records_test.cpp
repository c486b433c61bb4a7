/*
 * Checks the small value records that a chat session keeps: lists of waiting conversations, the
 * daily limits on logging strangers, display texts, idle minutes, token text, equality and line
 * ids. Each test builds its own records in memory, with no server or client. The tests of waiting
 * conversations and log limits are sequences, where every expectation depends on the calls before
 * it. The text and time tests mostly run tables of inputs beside their exact results, with empty,
 * absent and extreme values among them.
 */
#include "clientkit/session/records/apns_token.hpp"
#include "clientkit/session/records/challenge_invite.hpp"
#include "clientkit/session/records/classic_password_info.hpp"
#include "clientkit/session/records/joined_room.hpp"
#include "clientkit/session/records/live_alert.hpp"
#include "clientkit/session/records/record_texts.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"
#include "clientkit/session/records/two_factor.hpp"
#include "clientkit/session/records/waiting_conversations.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

// The newest news first, a conversation once under the name its newest news gave, and a copy that
// goes on by itself once the one it was made from is gone.
TEST(WaitingConversations, KeepEachOnceNewestFirstAndCopyWhole) {
    using Kind = WaitingConversation::Kind;
    // Flattens the list to "key=name" strings, so that one comparison checks order, keys and names
    // together.
    const auto keys = [](const WaitingConversations& waiting) {
        std::vector<std::string> listed;
        for (const WaitingConversation& conversation : waiting.newestFirst()) {
            listed.push_back(conversation.key + "=" + conversation.name);
        }
        return listed;
    };
    // Held by pointer so that the test can destroy it while its copies live on; a copy still
    // leaning on the original's storage would then be caught out.
    auto original = std::make_unique<WaitingConversations>();
    EXPECT_TRUE(original->add({Kind::im, "ada", "Ada"}));
    EXPECT_TRUE(original->add({Kind::groupChat, "g1", ""}));
    EXPECT_TRUE(original->add({Kind::im, "bob", "Bob"}));
    // False because this kind and key already wait. The call still takes effect: the name becomes
    // "ADA" and the entry moves from last place to first.
    EXPECT_FALSE(original->add({Kind::im, "ada", "ADA"}));
    EXPECT_EQ(keys(*original), (std::vector<std::string>{"ada=ADA", "bob=Bob", "g1="}));
    // A rename is not news, so the entry keeps its place: rob stands second, where bob stood.
    EXPECT_TRUE(original->rename({Kind::im, "bob"}, {Kind::im, "rob", "Rob"}));

    WaitingConversations copy = *original;
    WaitingConversations assigned;
    assigned = copy;
    EXPECT_TRUE(original->remove({Kind::im, "ada"}));
    original.reset();
    EXPECT_EQ(keys(copy), (std::vector<std::string>{"ada=ADA", "rob=Rob", "g1="}));
    EXPECT_TRUE(copy == assigned);
    // Equality follows the contents, and the two copies are independent too: g1 leaves this one
    // and stays in the other.
    EXPECT_TRUE(copy.remove({Kind::groupChat, "g1"}));
    EXPECT_FALSE(copy == assigned);
    EXPECT_EQ(keys(assigned), (std::vector<std::string>{"ada=ADA", "rob=Rob", "g1="}));
}

// The strangers among those waiting are found oldest first, through adds, renames, removes and copies;
// buddies and group chats are not among them.
TEST(WaitingConversations, KnowTheirStrangersOldestFirst) {
    using Kind = WaitingConversation::Kind;
    WaitingConversations waiting;
    waiting.add({.kind = Kind::im, .key = "grace", .buddy = true});
    waiting.add({.kind = Kind::groupChat, .key = "g1"});
    waiting.add({.kind = Kind::im, .key = "eve"});
    waiting.add({.kind = Kind::outsideIM, .key = "aim/mal"});
    waiting.add({.kind = Kind::outsideIM, .key = "aim/ron", .buddy = true});
    // Only eve and aim/mal count. grace and aim/ron are marked as buddies, and g1 is a group chat.
    EXPECT_EQ(waiting.strangers(), 2U);
    EXPECT_EQ(waiting.oldestStranger()->key, "eve");
    waiting.add({.kind = Kind::im, .key = "eve"});
    EXPECT_EQ(waiting.oldestStranger()->key, "aim/mal") << "news made eve the newest";
    // The new key inherits the old one's age, so mallory is still older than eve, whose news came
    // later.
    EXPECT_TRUE(waiting.rename({Kind::outsideIM, "aim/mal"}, {Kind::outsideIM, "aim/mallory"}));
    const WaitingConversations copy = waiting;
    EXPECT_EQ(copy.oldestStranger()->key, "aim/mallory");
    EXPECT_TRUE(waiting.remove({Kind::outsideIM, "aim/mallory"}));
    EXPECT_TRUE(waiting.remove({Kind::im, "eve"}));
    EXPECT_EQ(waiting.strangers(), 0U);
    EXPECT_FALSE(waiting.oldestStranger());
    EXPECT_EQ(copy.strangers(), 2U);
    // Left are grace, g1 and aim/ron, none of which was ever among the strangers.
    EXPECT_EQ(waiting.size(), 3U);
}

// The log takes the first strangers of each day whole, every line of theirs that day, and counts the
// lines of the others; the next day begins afresh.
TEST(StrangerKeeping, TheLogTakesEachDaysFirstStrangers) {
    constexpr std::size_t most = 4;
    StrangerKeeping::LogBudget budget(most);
    // One instant serves for the whole day, so a midnight passing during the run can't split it.
    const Date day = std::chrono::system_clock::now();
    for (std::size_t i = 0; i < most; ++i) {
        EXPECT_TRUE(budget.admits("s" + std::to_string(i), day)) << i;
    }
    EXPECT_FALSE(budget.admits("late", day));
    EXPECT_FALSE(budget.admits("late", day));
    EXPECT_TRUE(budget.admits("s0", day)) << "one taken today goes on being taken";
    EXPECT_TRUE(budget.holds("s1"));
    EXPECT_FALSE(budget.holds("late"));
    // Counts refused lines, not names: "late" was turned away twice.
    EXPECT_EQ(budget.unlogged(), 2U);
    const Date next = day + std::chrono::hours(24);
    EXPECT_TRUE(budget.admits("late", next));
    EXPECT_FALSE(budget.holds("s1"));
    // The new day clears the names held but not this count, which carries on from the day before.
    EXPECT_EQ(budget.unlogged(), 2U);
}

// One stranger's lines go to the log up to the day's bytes for a name, all strangers' up to the day's
// whole; past either, that stranger's later lines stay out for the day, so its log has no gaps.
TEST(StrangerKeeping, AStrangersLinesStopAtTheDaysBytes) {
    // Four names a day, 100 bytes for each name and 250 for all of them together.
    StrangerKeeping::LogBudget budget(4, 100, 250);
    const Date day = std::chrono::system_clock::now();
    EXPECT_TRUE(budget.admits("flood", day, 60));
    // 60 + 40 reaches the limit of 100 exactly, which is still allowed; the next byte is not.
    EXPECT_TRUE(budget.admits("flood", day, 40));
    EXPECT_FALSE(budget.admits("flood", day, 1));
    EXPECT_FALSE(budget.admits("flood", day, 0)) << "no gaps: the rest of the day stays out";
    EXPECT_FALSE(budget.holds("flood"));
    EXPECT_TRUE(budget.admits("b", day, 100));
    // flood and b have used 200 bytes, so 60 more would make 260. The refused bytes are not
    // charged, which leaves room for d's 50 to end at exactly 250.
    EXPECT_FALSE(budget.admits("c", day, 60)) << "past the day's whole";
    EXPECT_TRUE(budget.admits("d", day, 50));
    EXPECT_TRUE(budget.holds("d"));
    // Two refused lines from flood and one from c.
    EXPECT_EQ(budget.unlogged(), 3U);
    EXPECT_TRUE(budget.admits("flood", day + std::chrono::hours(24), 100));
}

// Spaces go only between groups, so eight characters get one space and none at the end.
TEST(TwoFactorSetup, SpacedSecretGroupsFourCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"ABC", "ABC"},
        {"ABCDEFGH", "ABCD EFGH"},
        {"ABCDEFGHIJ", "ABCD EFGH IJ"},
        // Characters, not bytes: an accented letter made of two scalars stays whole.
        {"E\u0301BCDE", "E\u0301BCD E"},
    };
    for (const auto& [secret, spaced] : cases) {
        EXPECT_EQ((TwoFactorSetup{.secret = secret}.spacedSecret()), spaced) << secret;
    }
}

// Only an absent value is left out. An empty one counts as given, so two empty strings still
// produce " on ".
TEST(RecordTexts, DeviceShown) {
    const std::string none;
    struct Case {
        std::optional<std::string> client;
        std::optional<std::string> platform;
        const char* shown;
    };
    const Case cases[] = {
        {"Velmorin", "linux", "Velmorin on linux"},
        {"Velmorin", std::nullopt, "Velmorin"},
        {std::nullopt, "linux", "linux"},
        {std::nullopt, std::nullopt, "another device"},
        {"", std::nullopt, ""},
        {"", "", " on "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(Device{.client = c.client, .platform = c.platform}), c.shown);
    }
    // The device's time is in milliseconds from the start of Date, so 1500 is a second and a half.
    EXPECT_EQ(signedOnAt(Device{.since = 1500}), Date{} + 1500ms);
}

TEST(RecordTexts, CustomStatusShown) {
    EXPECT_EQ(shown(CustomStatus{.text = "Out to lunch"}), "Out to lunch");
    EXPECT_EQ(shown(CustomStatus{.text = "Busy", .emoji = "\u26D4"}), "\u26D4 Busy");
    // An emoji that is present but empty still brings its space.
    EXPECT_EQ(shown(CustomStatus{.text = "Busy", .emoji = ""}), " Busy");
}

// Part minutes are dropped, so 119,000 ms gives 1, and a time in the future gives 0. Subtracting
// INT64_MIN from now would overflow, so the expected result there is the largest difference an
// int64_t holds, in minutes.
TEST(IdleTime, WholeMinutesSince) {
    const int64_t nowMs = 1'700'000'000'250;
    const Date now = dateFromMilliseconds(nowMs);
    const std::pair<int64_t, int64_t> cases[] = {
        {nowMs - 59'000, 0},     {nowMs - 60'000, 1}, {nowMs - 119'000, 1},
        {nowMs - 3'600'000, 60}, {nowMs, 0},          {nowMs + 10'000, 0},
        {nowMs + 3'600'000, 0},  {0, 28'333'333},     {INT64_MIN, INT64_MAX / 60'000},
        {INT64_MAX, 0},
    };
    for (const auto& [since, minutes] : cases) {
        EXPECT_EQ(IdleTime::minutes(since, now), minutes) << since;
    }
}

TEST(APNsToken, HexFromDeviceTokenBytes) {
    const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    // Each byte becomes two lowercase digits with its leading zero kept, so 0x0f gives "0f".
    EXPECT_EQ(APNsToken::fromDeviceToken(bytes, true), (APNsToken{.token = "000fa0ff", .sandbox = true}));
    EXPECT_EQ(APNsToken::fromDeviceToken({}, false).token, "");
}

TEST(SessionRecords, EqualityComparesEveryField) {
    EXPECT_NE(ClassicPasswordInfo{}, ClassicPasswordInfo{.tocPort = 5190});
    // A date set to the very start of Date differs from no date set.
    EXPECT_NE(ClassicPasswordInfo{.made = Date{}}, ClassicPasswordInfo{});
    EXPECT_EQ((ClassicPasswordInfo{.made = Date{} + 1s, .oscarPort = 5191}),
              (ClassicPasswordInfo{.made = Date{} + 1s, .oscarPort = 5191}));
    const RememberedDevice laptop{.id = "d1", .name = "Laptop"};
    EXPECT_NE((TwoFactorInfo{.on = true, .devices = {laptop}}), (TwoFactorInfo{.on = true}));
    EXPECT_NE((CodeRequest{.name = "ada", .host = "h", .message = "m"}),
              (CodeRequest{.name = "ada", .host = "h", .message = "m", .wrong = true}));
    const ChallengeInvite invite{.id = "c1",
                                 .from = "bob",
                                 .app = "games",
                                 .game = "go",
                                 .gameName = "Go",
                                 .expiresAt = ChatLine::date(1000)};
    // A single millisecond in the expiry must change both equality and the hash.
    auto later = invite;
    later.expiresAt += 1ms;
    EXPECT_NE(invite, later);
    EXPECT_NE(std::hash<ChallengeInvite>{}(invite), std::hash<ChallengeInvite>{}(later));
    const Activity live{.kind = std::string(Activity::live), .title = "Speedrun"};
    // Each call makes a new id, so two alerts with the same name and activity are still unequal.
    const auto first = LiveAlert::make("bob", live);
    const auto second = LiveAlert::make("bob", live);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
}

// Lines are made on the main thread and on the workers that read logs back at once: no two of them,
// wherever made, share an id, and none has the null id of a line made without one.
TEST(ChatLine, LinesMadeOnSeveralThreadsAtOnceEachHaveTheirOwnId) {
    constexpr int perThread = 20'000;
    std::vector<std::vector<QUuid>> made(4);
    {
        // The threads join when this block ends, before the ids are read. Each one fills its own
        // vector, and the outer vector never grows meanwhile, so the references hold and no lock
        // is needed here.
        std::vector<std::jthread> threads;
        for (std::vector<QUuid>& ids : made) {
            threads.emplace_back([&ids] {
                for (int i = 0; i < perThread; ++i) {
                    ids.push_back(ChatLine::make({.text = "hi"}).id);
                }
            });
        }
    }
    std::set<QUuid> distinct;
    for (const std::vector<QUuid>& ids : made) {
        distinct.insert(ids.begin(), ids.end());
    }
    // One shared id would leave the set short of 4 × 20,000 = 80,000.
    EXPECT_EQ(distinct.size(), made.size() * perThread);
    EXPECT_FALSE(distinct.contains(QUuid()));
    // Never one a random or name-based id could be.
    EXPECT_EQ(ChatLine::make({}).id.version(), QUuid::VerUnknown);
}

TEST(JoinedRoom, StartsWithAnEmptyLogAndNoBalloons) {
    // Occupants are found by the key "ada", while the name to show, "Ada", is kept in the value.
    JoinedRoom room(RoomInfo{.name = "Lobby"}, {{"ada", Occupant{.name = "Ada"}}});
    EXPECT_TRUE(room.log.empty());
    EXPECT_TRUE(room.balloons.empty());
    room.balloons["ada"] = RoomBalloon{.text = "hi", .at = Date{}, .kind = Balloon::Kind::shout};
    EXPECT_EQ(room.occupants.at("ada").name, "Ada");
}

} // namespace
} // namespace velmorin
