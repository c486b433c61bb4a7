// Challenges and live alerts as the server reports them, and the rule for each step of a challenge
// underneath.
#include "clientkit/session/records/challenge_step.hpp"
#include "clientkit/tests/outside_pieces.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/signed_on_session.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <QDateTime>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::eventually;
using testing::SignedOnSession;
using namespace std::chrono_literals;

// Lines made here share one sender and one server id, "i1", so two of them in a conversation
// differ only by text; the tests below put at most one in a conversation.
ChatLine said(std::string text) {
    return ChatLine::make(
        {.from = "Ada", .text = std::move(text), .time = ChatLine::date(std::nullopt), .serverID = "i1"});
}

// Flattens a conversation to its UTF-8 texts, in order, so a test can compare it whole: a missing,
// extra or misplaced line then fails the same single check.
std::vector<std::string> texts(const std::vector<ChatLine>& lines) {
    std::vector<std::string> found;
    for (const ChatLine& line : lines) {
        found.push_back(utf8Of(line.text));
    }
    return found;
}

// Adds the tag lookup to the signed-on session. Tests here script a server reply by hand, and the
// reply needs the tag of the request it answers.
class AppMessagesTest : public SignedOnSession {
protected:
    // The tag of the last request of this case that the server received.
    template <class T> std::optional<int64_t> tagOf() const {
        // Walks from the newest request back, so with several of one type the latest wins. The
        // result is empty when no such request arrived, so wait for the request before asking for
        // its tag.
        for (auto entry = server.received().rbegin(); entry != server.received().rend(); ++entry) {
            if (std::holds_alternative<T>(entry->message)) {
                return entry->tag;
            }
        }
        return std::nullopt;
    }
};

TEST_F(AppMessagesTest, AChallengeToAReadyTableOpensOnlyAnAddressOfItsApp) {
    // The app has to be offered before its table is ready: a table's address is held against this
    // url. /t/7 on the same host passes though the app's own path is /play; another host does not.
    client->apps().setApps(
        {AppInfo{.id = "chess", .name = "Chess Club", .url = "https://chess.example/play"}});
    // The key is the name in lower case. The challenges below come from "BOB" and "Bob", and both
    // must land in this conversation after "hello" instead of starting their own.
    client->conversations().setConversations({{"bob", {said("hello")}}});
    // The two differ in the spelling of the name and in rated, which c2 leaves out; every later
    // pair of expectations tells them apart by those.
    deliver(std::vector<ServerMessage>{
        server::Challenged{.id = "c1",
                           .from = "BOB",
                           .fromNumber = 2002,
                           .app = "chess",
                           .game = "blitz",
                           .gameName = "Blitz",
                           .expiresAt = 1'700'000'060'000,
                           .rated = true},
        server::Challenged{.id = "c2",
                           .from = "Bob",
                           .fromNumber = 2002,
                           .app = "chess",
                           .game = "blitz",
                           .gameName = "Blitz",
                           .expiresAt = 1'700'000'060'000},
    });
    // Both carry an end long past, yet both wait: running out doesn't remove an invitation by
    // itself, and here nothing live arrived and neither was over.
    ASSERT_EQ(client->apps().challengeInvites().size(), 2U);
    // The client puts "rated " before the game's name when the flag is set. gameName is the plain
    // text, while gameLabel also marks "Blitz" as the server's part, so a change to one has to
    // keep the other in step.
    EXPECT_EQ(client->apps().challengeInvites()[0].gameName, "rated Blitz");
    EXPECT_EQ(client->apps().challengeInvites()[0].gameLabel(), "rated " + Sentence::outside("Blitz"));
    EXPECT_EQ(client->apps().challengeInvites()[0].expiresAt, dateFromMilliseconds(1'700'000'060'000));
    // One buzz for each invitation, even when two arrive in one delivery.
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>(2, SoundEvent::buzz));

    // The ticket is scripted here, not answered by the server.
    server.setStalled(true);
    // c1 passes through accepted to ready while c2 goes straight to ready, so only c1 gets the
    // line about setting up the table. The order matters: once c1 was ready, nothing would be left
    // to accept.
    deliver(std::vector<ServerMessage>{
        server::ChallengeUpdate{.id = "c1", .state = ChallengeState::accepted},
        server::ChallengeUpdate{.id = "c1",
                                .state = ChallengeState::ready,
                                .url = "https://chess.example/t/7#old",
                                .app = "chess"},
        // An address outside the app: announced with its button, never opened, no ticket asked.
        server::ChallengeUpdate{
            .id = "c2", .state = ChallengeState::ready, .url = "https://evil.example/t/8", .app = "chess"},
    });
    const auto& lines = client->conversations().conversations().at("bob");
    // Each line names the challenger as that challenge spelled it, "BOB" for c1 and "Bob" for c2,
    // although the two share one conversation.
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"hello", "BOB challenged you to rated Blitz.",
                                                      "Bob challenged you to Blitz.",
                                                      "It's on: setting up the rated Blitz table\u2026",
                                                      "Your rated Blitz table with BOB is ready.",
                                                      "Your Blitz table with Bob is ready."}));
    // Index 4 is c1's ready line. Its button keeps the address as the server sent it, "#old"
    // included; the fragment is replaced only when the page is opened with a ticket.
    ASSERT_TRUE(lines[4].action.has_value());
    EXPECT_EQ(
        *lines[4].action,
        (IMAction{.label = "Join rated Blitz", .url = "https://chess.example/t/7#old", .app = "chess"}));
    // "rated " and "Join " are the client's words, in the invitation, the lines and the table's button:
    // only the game's name is the server's.
    const auto pieces = [](const std::string& text, const std::vector<TextSpan>& spans) {
        std::vector<std::string> out;
        for (const TextSpan& span : spans) {
            // A span is half open: from is its first position, to the one past its last. In "BOB
            // challenged you to rated Blitz." the pieces lie at 0 to 3 and 28 to 33, so substr
            // gets the lengths 3 and 5.
            out.push_back(text.substr(static_cast<std::size_t>(span.from),
                                      static_cast<std::size_t>(span.to - span.from)));
        }
        return out;
    };
    // Pieces come in the order of the text: the challenger leads in the invitation, the game leads
    // in the ready line.
    EXPECT_EQ(pieces(utf8Of(lines[1].text), lines[1].outside), (std::vector<std::string>{"BOB", "Blitz"}));
    EXPECT_EQ(pieces(utf8Of(lines[4].text), lines[4].outside), (std::vector<std::string>{"Blitz", "BOB"}));
    // In "Join rated Blitz" the span runs from 11 to 16, past both of the client's words.
    EXPECT_EQ(pieces(utf8Of(lines[4].action->label), lines[4].actionOutside),
              std::vector<std::string>{"Blitz"});
    // Ready ends a challenge on both sides of the bookkeeping: neither the invitation nor the game
    // in progress is kept, whether or not the table could be opened.
    EXPECT_TRUE(client->apps().challengeInvites().empty());
    EXPECT_TRUE(client->apps().challengeGames().empty());

    // The request crosses the loopback connection in its own time, so the test polls for it.
    // Exactly one is expected, for c1.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetTicket>().size() == 1; }));
    // The reply goes out under the request's tag, which pairs it with the table waiting to open.
    // The expiresAt of 1 doesn't hold the opening back.
    server.send("Ada", server::Ticket{.app = "chess", .token = "tok", .expiresAt = 1},
                tagOf<client::GetTicket>());
    ASSERT_TRUE(eventually([&] { return !platform->opened.empty(); }));
    // The ticket takes the place of "#old" instead of being added after it; the path stays as it
    // was.
    EXPECT_EQ(platform->opened, std::vector<std::string>{"https://chess.example/t/7#ticket=tok"});
    // Gives a second request time to arrive. Without the wait the count of one would hold even if
    // c2 asked for a ticket a moment later.
    settle();
    EXPECT_EQ(server.receivedOf<client::GetTicket>().size(), 1U);
}

// A challenge under a buddy's name from another account carries that account's number for the sheet to
// say; the buddy's own, and a stranger's, carry none.
TEST_F(AppMessagesTest, AChallengeFromAnotherAccountUnderABuddysNameCarriesItsNumber) {
    // The list is keyed by the lower-case name, while the Presence holds the spelling shown and
    // the account number that challenges are compared with.
    client->buddyList().setBuddies({{"bob", Presence{.name = "Bob", .number = 2002}}});
    // c1 has the buddy's name but number 4546 instead of 2002, c2 has both name and number, and
    // c3's name is not on the list. The odd capitals show that names match whatever their case.
    deliver(std::vector<ServerMessage>{
        server::Challenged{.id = "c1",
                           .from = "bOB",
                           .fromNumber = 4546,
                           .app = "chess",
                           .game = "blitz",
                           .gameName = "Blitz",
                           .expiresAt = 1'700'000'060'000},
        server::Challenged{.id = "c2",
                           .from = "BOB",
                           .fromNumber = 2002,
                           .app = "chess",
                           .game = "blitz",
                           .gameName = "Blitz",
                           .expiresAt = 1'700'000'060'000},
        server::Challenged{.id = "c3",
                           .from = "Eve",
                           .fromNumber = 9,
                           .app = "chess",
                           .game = "blitz",
                           .gameName = "Blitz",
                           .expiresAt = 1'700'000'060'000},
    });
    // A number that doesn't match only marks the invitation; it is not refused.
    ASSERT_EQ(client->apps().challengeInvites().size(), 3U);
    // This is the challenger's number, 4546, and not the 2002 that the buddy list holds.
    EXPECT_EQ(client->apps().challengeInvites()[0].otherAccount, std::optional<int64_t>(4546));
    // The account it is told apart from goes by the name the list shows, not the challenger's spelling.
    EXPECT_EQ(client->apps().challengeInvites()[0].knownAs, std::optional<std::string>("Bob"));
    EXPECT_EQ(client->apps().challengeInvites()[1].knownAs, std::nullopt);
    EXPECT_EQ(client->apps().challengeInvites()[1].otherAccount, std::nullopt);
    EXPECT_EQ(client->apps().challengeInvites()[2].otherAccount, std::nullopt);
}

// What ran out is cleared once the sheet passes it: when the one to answer is over or a live one
// arrives. What ran out behind a Time's-up sheet still up stays, and nothing live is ever dropped.
TEST_F(AppMessagesTest, ChallengesThatRanOutGoOnceTheSheetPassesThem) {
    // Read once, so that every end in the table is measured from the same moment. The ends lie
    // whole seconds in the past or a minute ahead, which leaves the test room to run.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Everything but the id and the end is the same, so only these two can decide what stays.
    const auto challenged = [](const std::string& id, int64_t expiresAt) -> ServerMessage {
        return server::Challenged{.id = id,
                                  .from = "Eve",
                                  .fromNumber = 9,
                                  .app = "chess",
                                  .game = "blitz",
                                  .gameName = "Blitz",
                                  .expiresAt = expiresAt};
    };
    const auto over = [](const std::string& id) -> ServerMessage {
        return server::ChallengeUpdate{.id = id, .state = ChallengeState::cancelled};
    };
    // Each row gives messages in order and the ids that must be left. In the first two rows "live"
    // clears "dead" on arrival, so over("dead") finds nothing. With d1 and d2 both run out, d2 is
    // the one on the sheet: ending d2 takes d1 along, while ending d1 leaves d2.
    const struct {
        const char* what;
        std::vector<ServerMessage> messages;
        std::vector<std::string> waiting;
    } cases[] = {
        {"the live one on the sheet is over",
         {challenged("dead", now - 5'000), challenged("live", now + 60'000), over("live")},
         {}},
        {"one that ran out behind a live one is over",
         {challenged("dead", now - 5'000), challenged("live", now + 60'000), over("dead")},
         {"live"}},
        {"the Time's-up one on the sheet is over",
         {challenged("d1", now - 9'000), challenged("d2", now - 5'000), over("d2")},
         {}},
        {"one behind the Time's-up one is over",
         {challenged("d1", now - 9'000), challenged("d2", now - 5'000), over("d1")},
         {"d2"}},
        {"a live one arrives",
         {challenged("d1", now - 9'000), challenged("d2", now - 5'000), challenged("live", now + 60'000)},
         {"live"}},
        {"one that ran out arrives",
         {challenged("d1", now - 9'000), challenged("d2", now - 5'000)},
         {"d1", "d2"}},
    };
    for (const auto& test : cases) {
        // All rows use the same client and repeat ids, so what one row left waiting must go before
        // the next.
        client->apps().setChallengeInvites({});
        deliver(test.messages);
        std::vector<std::string> waiting;
        for (const ChallengeInvite& invite : client->apps().challengeInvites()) {
            waiting.push_back(invite.id);
        }
        EXPECT_EQ(waiting, test.waiting) << test.what;
    }
    // Those that ran out take no room from a live one.
    client->apps().setChallengeInvites({});
    // Fills the waiting list to its bound with challenges that ran out, then adds a live one. If
    // the bound were checked before the old ones are cleared, "live" would find no room.
    std::vector<ServerMessage> piled;
    for (std::size_t i = 0; i < Apps::maxWaitingChallenges; ++i) {
        piled.push_back(challenged("dead" + std::to_string(i), now - 5'000));
    }
    piled.push_back(challenged("live", now + 60'000));
    deliver(piled);
    ASSERT_EQ(client->apps().challengeInvites().size(), 1U);
    EXPECT_EQ(client->apps().challengeInvites().front().id, "live");
    // Answering clears what ran out behind it, and sends only the one answer.
    deliver(std::vector<ServerMessage>{challenged("live2", now + 60'000), challenged("d1", now - 9'000)});
    // Taken before the answer, so the check below measures only what answering adds.
    const std::size_t before = server.receivedOf<client::AnswerChallenge>().size();
    // The list is now live, live2, d1, and the front is the "live" left from above. Answering it
    // removes that one, d1 goes because it ran out, and live2 remains.
    client->apps().answerChallenge(client->apps().challengeInvites().front(), false);
    EXPECT_EQ(client->apps().challengeInvites().size(), 1U);
    EXPECT_EQ(client->apps().challengeInvites().front().id, "live2");
    // An answer wrongly sent for d1 would also need time to reach the server; after the wait the
    // exact count rules it out.
    settle();
    EXPECT_EQ(server.receivedOf<client::AnswerChallenge>().size(), before + 1);
}

TEST_F(AppMessagesTest, ABlockedMembersChallengeLeavesNoTrace) {
    // The entry carries a name and a number, and a match on either one is enough to drop a
    // challenge.
    client->buddyList().setBlocked({BlockedMember{.name = "Mallory", .number = 6006}});
    // Gives Bob a conversation to start with. A line leaked by c2 would raise its size from 1 to
    // 2.
    client->conversations().setConversations({{"bob", {said("hello")}}});
    deliver(std::vector<ServerMessage>{
        // Blocked by name (in another case) and by number (under a new name).
        server::Challenged{.id = "c1",
                           .from = "MALLORY",
                           .fromNumber = 7,
                           .app = "chess",
                           .game = "blitz",
                           .gameName = "Blitz",
                           .expiresAt = 1'700'000'060'000},
        server::Challenged{.id = "c2",
                           .from = "Bob",
                           .fromNumber = 6006,
                           .app = "chess",
                           .game = "blitz",
                           .gameName = "Blitz",
                           .expiresAt = 1'700'000'060'000},
    });
    // Dropped before anything is recorded: no invitation, no game in progress, no sound.
    EXPECT_TRUE(client->apps().challengeInvites().empty());
    EXPECT_TRUE(client->apps().challengeGames().empty());
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_EQ(client->conversations().conversations().at("bob").size(), 1U);
    // Conversations are keyed in lower case, so c1 from "MALLORY" would have shown up here.
    EXPECT_FALSE(client->conversations().conversations().contains("mallory"));
    // No decline is sent on the member's behalf either.
    EXPECT_TRUE(server.receivedOf<client::AnswerChallenge>().empty());
}

TEST_F(AppMessagesTest, ATicketRefusalIsShownAndAnAppNotOfferedOpensNothing) {
    client->apps().setApps(
        {AppInfo{.id = "chess", .name = "Chess Club", .url = "https://chess.example/play"}});
    const ChallengeGame toBob{
        .with = "Bob", .conversation = "bob", .gameLabel = ChallengeGame::labelOf("Go", false), .sent = true};
    // The games are put in place directly, as if both challenges had already been sent and given
    // their ids, so the test starts at the ready step.
    ChallengeGames games;
    games.put("c1", toBob);
    games.put("c2", toBob);
    client->apps().setChallengeGames(games);
    server.setStalled(true);
    // c1 names an offered app and an address on its host. c2 names "go", which is not among the
    // apps, so it gets neither a ticket nor a page.
    deliver(std::vector<ServerMessage>{
        server::ChallengeUpdate{
            .id = "c1", .state = ChallengeState::ready, .url = "https://chess.example/t/1", .app = "chess"},
        server::ChallengeUpdate{
            .id = "c2", .state = ChallengeState::ready, .url = "https://go.example/t/2", .app = "go"},
    });
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetTicket>().size() == 1; }));
    // A refusal is an Error under the ticket request's tag; that is how it becomes the app's
    // failure and is told with the app's name.
    server.send("Ada", server::Error{.message = "The app is offline."}, tagOf<client::GetTicket>());
    ASSERT_TRUE(eventually([&] { return client->lastError().has_value(); }));
    EXPECT_EQ(client->lastError(), "Couldn't open Chess Club: The app is offline.");
    // The app's name and the server's reason are both marked as outside text; "Couldn't open " and
    // the colon are the client's own.
    EXPECT_EQ(testing::outsidePieces(*client->lastErrorPieces()),
              (std::vector<std::string>{"Chess Club", "The app is offline."}));
    settle();
    EXPECT_TRUE(platform->opened.empty());
    // Both tables are still announced, one line each, though neither page opened.
    EXPECT_EQ(client->conversations().conversations().at("bob").size(), 2U);
}

// Applied directly, without a connection, so that fifteen minutes can pass without heartbeats.
TEST(LiveAlerts, KeepTheLastThreeAndExpireAfterFifteenMinutes) {
    // The defaults and the timers are declared before the client, so they are destroyed after it.
    auto defaults = UserDefaults::inMemory();
    ManualTimers timers;
    auto sounds = std::make_shared<testing::RecordingSounds>();
    auto platform = std::make_shared<testing::RecordingPlatform>();
    Platform::setCurrent(platform);
    ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
    // Must come before the environment is moved into the client, which takes it over on the next
    // line.
    environment.services.sounds = sounds;
    ChatClient client(std::move(environment));
    const Activity live{.kind = "live", .title = "Speedrun"};
    // Hands the message straight to the client. The number is 2 for all of them, so only the names
    // differ.
    const auto goLive = [&](std::string name) {
        client.handle(server::BuddyLive{.name = std::move(name), .number = 2, .activity = live});
    };
    const auto names = [&] {
        std::vector<std::string> found;
        for (const LiveAlert& alert : client.apps().liveAlerts()) {
            found.push_back(utf8Of(alert.name));
        }
        return found;
    };

    goLive("Bob");
    goLive("Carol");
    goLive("Dan");
    timers.advance(600s);
    goLive("Eve");
    goLive("CAROL");
    // Five arrivals leave three: Eve pushes out Bob, and after the second Carol only the newer
    // alert is left, at the end and in its new spelling.
    EXPECT_EQ(names(), (std::vector<std::string>{"Dan", "Eve", "CAROL"}));
    // Sound and attention follow arrivals, not what is still shown: five of each, though only
    // three alerts remain.
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>(5, SoundEvent::doorOpen));
    EXPECT_EQ(platform->attention, 5);
    // Only the alerts shown keep an expiry waiting: those pushed out take theirs with them.
    EXPECT_EQ(timers.pending(), 3);

    // Dan's fifteen minutes end first; the others came ten minutes later.
    timers.advance(299s);
    EXPECT_EQ(names().size(), 3U);
    timers.advance(1s);
    EXPECT_EQ(names(), (std::vector<std::string>{"Eve", "CAROL"}));
    timers.advance(600s);
    EXPECT_TRUE(names().empty());

    // The setting counts when an alert arrives, so a running client follows a change at once: the
    // next one shows nothing and asks for no attention.
    defaults->set(Apps::liveAlertsKey, false);
    goLive("Bob");
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(platform->attention, 5);
    // The current platform is shared by the whole process, so it is taken back for the tests that
    // follow. The checks above are all EXPECT, which doesn't return early, so a failed one still
    // gets here.
    Platform::setCurrent(nullptr);
}

TEST(ChallengeSteps, EachStateSaysItsLine) {
    // The two differ only in who sent the challenge. That decides the words: cancelled is "You
    // took back" for one sent and "Bob took back" for one received.
    const ChallengeGame received{
        .with = "Bob", .gameLabel = ChallengeGame::labelOf("Go", false), .sent = false};
    const ChallengeGame sent{.with = "Bob", .gameLabel = ChallengeGame::labelOf("Go", false), .sent = true};
    const std::optional<std::string> url = "https://go.example/t";
    const std::optional<std::string> app = "go";
    struct Case {
        std::string state;
        ChallengeGame game;
        std::optional<std::string> url;
        std::optional<std::string> app;
        std::optional<std::string> message;
        // Whether the challenge stays in progress after this step; only accepted keeps it.
        bool keeps;
        // Empty when the step says nothing, as when the member declined a challenge received.
        std::optional<std::string> line;
    };
    // Ready needs both an address and an app: with either missing it says nothing and gives no
    // table, yet still ends the challenge. States match by exact case, so "Ready" counts as
    // unknown, like "crashed", and gets the general line with the server's message or, without
    // one, "something went wrong".
    const Case cases[] = {
        {"accepted", received, {}, {}, {}, true, "It's on: setting up the Go table\u2026"},
        {"ready", sent, url, app, {}, false, "Your Go table with Bob is ready."},
        {"ready", sent, url, {}, {}, false, std::nullopt},
        {"ready", sent, {}, app, {}, false, std::nullopt},
        {"declined", received, {}, {}, {}, false, std::nullopt},
        {"declined", sent, {}, {}, {}, false, "Bob said no to Go this time."},
        {"expired", received, {}, {}, {}, false, "The Go challenge with Bob ran out of time."},
        {"cancelled", sent, {}, {}, {}, false, "You took back the Go challenge."},
        {"cancelled", received, {}, {}, {}, false, "Bob took back the Go challenge."},
        {"crashed",
         received,
         {},
         {},
         "The server is full",
         false,
         "The Go challenge with Bob didn't work out: The server is full."},
        {"Ready",
         sent,
         url,
         app,
         {},
         false,
         "The Go challenge with Bob didn't work out: something went wrong."},
    };
    for (const Case& c : cases) {
        // The state is built from text, so words the client doesn't know can be passed as well.
        const ChallengeStep step =
            ChallengeStep::of(ChallengeState(c.state), c.game, c.url, c.app, c.message);
        EXPECT_EQ(step.keepsChallenge, c.keeps) << c.state;
        EXPECT_EQ(step.line ? std::optional(step.line->text) : std::nullopt, c.line) << c.state;
        // A table comes only with a ready that also has a line, which is true of a single row.
        EXPECT_EQ(step.table.has_value(), c.state == "ready" && c.line.has_value()) << c.state;
    }
}

} // namespace
} // namespace velmorin
