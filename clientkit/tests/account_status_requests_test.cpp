// The member's own presence: away, custom status, invisibility and who may see the member, the
// avatar and the idle watch.
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"

#include <chrono>

namespace velmorin {
namespace {

using testing::RequestTest;
using namespace std::chrono_literals;
// Each setStatus sent: the status and its message.
using Statuses = std::vector<std::pair<Status, std::optional<std::string>>>;

// Runs against a loopback server that announces the given capabilities, so a derived fixture can
// drop them by passing another list. The tests change the account through the client, then compare
// three things: the client's own state, the messages the server received, and what was passed on
// to the outside networks.
class StatusRequestTest : public RequestTest {
protected:
    explicit StatusRequestTest(std::vector<std::string> capabilities = {"invisible", "devices"})
        : RequestTest(testing::LoopbackServer::Options::withCapabilities(capabilities)) {}

    // Gives the SetStatus messages since the start of the test, not since the last call, in the
    // order the server received them. The round trip comes first so that what the client has
    // already sent is in the list before it is read.
    Statuses statuses() {
        roundTrip();
        Statuses all;
        for (const auto& entry : server.received()) {
            if (const auto* status = std::get_if<client::SetStatus>(&entry.message)) {
                // A status is sent without a tag because no answer is awaited. This is EXPECT
                // rather than ASSERT because ASSERT can only be used in a function that returns
                // void.
                EXPECT_FALSE(entry.tag);
                all.emplace_back(status->status, status->message);
            }
        }
        return all;
    }
};

TEST_F(StatusRequestTest, AwayIsCutToItsLimitAndClearedByNoMessage) {
    client->account().setAway(std::string(1500, 'z'));
    EXPECT_EQ(client->account().myStatus(), Status::away);
    EXPECT_EQ(client->account().myAwayMessage(), std::string(1000, 'z'));
    // A character is a grapheme: an accented letter written in two scalars counts once.
    const std::string accented = "e\u0301";
    // 1001 letters of three UTF-8 bytes each, 3003 bytes in all. Cutting by grapheme leaves 1000
    // letters or 3000 bytes; cutting by scalar would leave only 500 letters.
    std::string long_;
    for (int i = 0; i < 1001; ++i) {
        long_ += accented;
    }
    client->account().setAway(long_);
    EXPECT_EQ(client->account().myAwayMessage()->size(), 1000 * accented.size());
    // No message means back online, so the third call sends a status of its own rather than an
    // away with empty text.
    client->account().setAway(std::nullopt);
    EXPECT_EQ(client->account().myStatus(), Status::online);
    EXPECT_FALSE(client->account().myAwayMessage());

    const Statuses went = statuses();
    // One message for each of the three setAway calls. It has to be an ASSERT, since the lines
    // below index into the list.
    ASSERT_EQ(went.size(), 3U);
    EXPECT_EQ(went[0].first, Status::away);
    EXPECT_EQ(went[0].second, std::string(1000, 'z'));
    EXPECT_EQ(went[2].first, Status::online);
    EXPECT_FALSE(went[2].second);
    EXPECT_EQ(networks->away.back(), std::nullopt);
    // The outside networks get the message already cut to 1000, not the 1500 characters passed in.
    EXPECT_EQ(networks->away.front(), std::string(1000, 'z'));
    // Every change of away clears the outside networks' idle time.
    EXPECT_EQ(networks->idle, std::vector<std::optional<QDateTime>>(3, std::nullopt));
}

TEST_F(StatusRequestTest, CustomStatusAvatarAndInvisibilityGoUntagged) {
    client->account().setCustomStatus(CustomStatus{.text = "Reading", .emoji = "📚"});
    client->account().setCustomStatus(std::nullopt);
    EXPECT_FALSE(client->account().myCustomStatus());
    // The number picks the message of that type, counting from 1: the first carries the text, and
    // the second, from the clearing call, carries no status at all.
    EXPECT_EQ(sent<client::SetCustomStatus>(1).first.status->text, "Reading");
    EXPECT_FALSE(sent<client::SetCustomStatus>(2).first.status);
    EXPECT_FALSE(sent<client::SetCustomStatus>(2).second);

    client->account().requestInvisible(true);
    // The flag is set by the request itself; the test sends no answer before checking it.
    EXPECT_TRUE(client->account().invisible());
    EXPECT_EQ(networks->invisibility, std::vector<bool>{true});
    const auto [invisible, tag] = sent<client::SetInvisible>();
    EXPECT_TRUE(invisible.invisible);
    EXPECT_FALSE(tag);

    // Two rooms made by hand: the signed-on member, ada, is in den but not in hall, and bob is in
    // both. That shows which occupants a change of avatar touches.
    JoinedRoom withMe(RoomInfo{.name = "Den"}, {{"ada", Occupant{.name = "Ada", .avatar = "🐱"}},
                                                {"bob", Occupant{.name = "Bob", .avatar = "🐶"}}});
    JoinedRoom withoutMe(RoomInfo{.name = "Hall"}, {{"bob", Occupant{.name = "Bob", .avatar = "🐶"}}});
    JoinedRooms rooms;
    rooms.emplace("den", withMe);
    rooms.emplace("hall", withoutMe);
    client->rooms().setRooms(rooms);
    client->account().setAvatar("🦊");
    // The member's own figure changes at once, without waiting for the server.
    EXPECT_EQ(client->rooms().rooms().at("den").occupants.at("ada").avatar, "🦊");
    EXPECT_EQ(client->rooms().rooms().at("den").occupants.at("bob").avatar, "🐶");
    // Updating the avatar must look the member up and not insert: a room without the member stays
    // without.
    EXPECT_FALSE(client->rooms().rooms().at("hall").occupants.contains("ada"));
    EXPECT_EQ(client->account().myAvatar(), "🦊");
    EXPECT_EQ(defaults->string("avatar"), "🦊");
    EXPECT_EQ(sent<client::SetAvatar>().first.avatar, "🦊");
}

class NoInvisibleStatusTest : public StatusRequestTest {
protected:
    // An empty list takes away both default capabilities, "invisible" among them.
    NoInvisibleStatusTest() : StatusRequestTest({}) {}
};

// Without the capability the request stops before it has any effect: no local flag, no call to the
// outside networks and no message to the server.
TEST_F(NoInvisibleStatusTest, AServerWithoutInvisibilityChangesNothing) {
    client->account().requestInvisible(true);
    EXPECT_FALSE(client->account().invisible());
    EXPECT_TRUE(networks->invisibility.empty());
    EXPECT_EQ(count<client::SetInvisible>(), 0U);
}

// Four requests in turn meet the four ways one can end: accepted, refused, answered with the wrong
// kind of message, and cut off by a lost connection. The callback runs once for each, so the size
// of the list tells which have ended.
TEST_F(StatusRequestTest, VisibleToFollowsOnlyTheServersAnswer) {
    std::vector<std::optional<std::string>> answers;
    // An empty entry stands for success, a text for the reason of the failure.
    const auto collect = [&](const testing::RefusalText& error) { answers.push_back(error); };

    client->account().setVisibleTo("Bob", true, collect);
    const auto [request, tag] = sent<client::SetVisibleTo>();
    EXPECT_EQ(request.name, "Bob");
    EXPECT_TRUE(request.visible);
    ASSERT_TRUE(tag);
    // Nothing changes before the answer.
    EXPECT_FALSE(client->account().isVisibleTo("bob"));
    // The answer carries the whole state, so one message sets the invisible flag, the list of
    // those who may see the member, and the outside networks.
    answer(server::Invisibility{.invisible = true, .visibleTo = {BuddySummary{.number = 2, .name = "Bob"}}},
           *tag);
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(client->account().invisible());
    EXPECT_EQ(networks->invisibility, std::vector<bool>{true});
    // Names match whatever their case but only as a whole: "BOB" finds Bob, "Bo" does not.
    EXPECT_TRUE(client->account().isVisibleTo("BOB"));
    EXPECT_FALSE(client->account().isVisibleTo("Bo"));

    client->account().setVisibleTo("Zed", true, collect);
    answer(server::Error{.message = "No such member."}, tagOf<client::SetVisibleTo>(2));
    EXPECT_EQ(answers.back(), "No such member.");
    // A refusal leaves the list as it was, with Bob alone in it.
    EXPECT_EQ(client->account().visibleTo().size(), 1U);

    // An answer of another kind goes on to the dispatcher, and ends the request with the session's
    // sentence.
    client->account().setVisibleTo("Zed", false, collect);
    const int64_t third = tagOf<client::SetVisibleTo>(3);
    answer(server::Host{.name = "Velmorin", .number = 1}, third);
    EXPECT_TRUE(client->operators().host());
    ASSERT_EQ(answers.size(), 3U);
    EXPECT_EQ(answers.back(), ChatClient::unreadableAnswerText);

    client->account().setVisibleTo("Zed", false, collect);
    // Fetching the fourth request shows it had reached the server and was still unanswered when
    // the connections drop.
    sent<client::SetVisibleTo>(4);
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return answers.size() == 4; }));
    EXPECT_EQ(answers.back(), "Lost the connection to the server.");
}

// The idle watch, a check every 20 seconds against the member's idle time.
class IdleWatchTest : public StatusRequestTest {
protected:
    // Twenty seconds on, answering the session's heartbeats on the way so the connection stays up.
    void tick() {
        // Ten seconds at a time, so that each step crosses at most one heartbeat and its ping is
        // answered before the clock moves again.
        for (int half = 0; half < 2; ++half) {
            const std::size_t answered = pingTags().size();
            const auto before = timers.now();
            timers.advance(10s);
            // Whole division counts the heartbeats passed: from 20 to 30 seconds the count goes
            // from 0 to 1 and a ping is due, from 30 to 40 it stays at 1.
            if (timers.now() / heartbeat != before / heartbeat) {
                ASSERT_TRUE(testing::eventually([&] { return pingTags().size() > answered; }));
                const std::vector<int64_t> pings = pingTags();
                for (std::size_t i = answered; i < pings.size(); ++i) {
                    server.send(member, server::Pong{}, pings[i]);
                }
            }
            roundTrip();
        }
        ASSERT_EQ(client->state(), ChatClient::State::signedOn);
    }
    // Has to agree with the session's own ping interval, since tick waits for a ping whenever a
    // multiple of it is passed and fails if none comes.
    static constexpr std::chrono::seconds heartbeat{30};
    std::vector<int64_t> pingTags() const {
        std::vector<int64_t> tags;
        for (const auto& entry : server.received()) {
            if (std::holds_alternative<client::Ping>(entry.message) && entry.tag) {
                tags.push_back(*entry.tag);
            }
        }
        return tags;
    }
    // Sets only the reading; the tests call tick afterwards so that the watch takes it up.
    void idleFor(std::chrono::milliseconds time) { idle.set(time); }
};

TEST_F(IdleWatchTest, TheMemberGoesIdleAfterTheSetMinutesAndComesBackOnInput) {
    // No limit is set here, so the default applies: 9 minutes 59 seconds is still short of it, 15
    // minutes is past it.
    idleFor(9min + 59s);
    tick();
    EXPECT_FALSE(client->account().isIdle());

    idleFor(15min);
    tick();
    EXPECT_TRUE(client->account().isIdle());
    // The chosen status stays online; the server hears idle.
    EXPECT_EQ(client->account().myStatus(), Status::online);
    ASSERT_EQ(networks->idle.size(), 1U);
    ASSERT_TRUE(networks->idle[0]);
    // The networks hear when the idle spell began, not when it was noticed: about 900 seconds ago.
    // The moment comes from the real clock, not the test's timers, hence the tolerance of 5
    // seconds.
    const auto since = networks->idle[0]->secsTo(QDateTime::currentDateTimeUtc());
    EXPECT_NEAR(static_cast<double>(since), 15 * 60, 5);

    // Still away from the keyboard: nothing more.
    idleFor(16min);
    tick();
    idleFor(29s);
    tick();
    EXPECT_FALSE(client->account().isIdle());
    tick();
    // Four checks follow the first idle reading or precede it without a message of their own; just
    // going idle and coming back send one each.
    EXPECT_EQ(statuses(), (Statuses{{Status::idle, std::nullopt}, {Status::online, std::nullopt}}));
    EXPECT_EQ(networks->idle.back(), std::nullopt);
}

TEST_F(IdleWatchTest, ZeroMinutesNeverIdlesAndEndsAnIdleSpell) {
    defaults->set("idle.minutes", int64_t{2});
    // The limit itself counts as idle: a reading of exactly two minutes with a limit of two.
    idleFor(2min);
    tick();
    EXPECT_TRUE(client->account().isIdle());
    defaults->set("idle.minutes", int64_t{0});
    // The setting is read anew at the check. Zero turns the watch off, so the spell ends although
    // the reading is still two minutes.
    tick();
    EXPECT_FALSE(client->account().isIdle());
    idleFor(5h);
    tick();
    EXPECT_FALSE(client->account().isIdle());
    EXPECT_EQ(statuses(), (Statuses{{Status::idle, std::nullopt}, {Status::online, std::nullopt}}));
}

TEST_F(IdleWatchTest, AwayKeepsTheMemberFromGoingIdleAndEndsIdleAtOnce) {
    idleFor(15min);
    tick();
    ASSERT_TRUE(client->account().isIdle());
    // Idle ends within the call, with no check in between, and no online status is sent before the
    // away.
    client->account().setAway("Lunch");
    EXPECT_FALSE(client->account().isIdle());
    // The reading is still 15 minutes during these checks, so being away is what holds idle back.
    tick();
    tick();
    EXPECT_FALSE(client->account().isIdle());
    // Idle, then away; the checks while away send nothing.
    EXPECT_EQ(statuses(), (Statuses{{Status::idle, std::nullopt}, {Status::away, "Lunch"}}));
}

} // namespace
} // namespace velmorin
