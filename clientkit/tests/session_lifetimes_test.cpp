// The session's state and how long it lives: every field of every model declares its lifetime, and
// what one account's session filled in is gone before the next account's session shows anything.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/session_test_fixture.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

namespace velmorin {
namespace {

using testing::eventually;
using testing::LoopbackServer;
using testing::settle;

// The number of fields of an aggregate: the most initialisers it takes.
struct AnyField {
    template <class T> operator T() const;
};
template <class T, class... Taken> constexpr std::size_t fieldCount() {
    if constexpr (requires { T{Taken{}..., AnyField{}}; }) {
        return fieldCount<T, Taken..., AnyField>();
    } else {
        return sizeof...(Taken);
    }
}

using Lifetimes = std::set<Lifetime>;

// The table entries of the given lifetimes whose fields differ between two states: each field is
// compared alone, with every other field put back to its start.
template <class Model, class State>
std::vector<std::size_t> differing(const State& a, const State& b,
                                   const std::vector<Lived<Model, State>>& table, const Lifetimes& compared) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!compared.contains(table[i].lifetime)) {
            continue;
        }
        State left = a;
        State right = b;
        for (std::size_t j = 0; j < table.size(); ++j) {
            if (j != i) {
                table[j].reset(left);
                table[j].reset(right);
            }
        }
        if (!(left == right)) {
            found.push_back(i);
        }
    }
    return found;
}

// What one session of an account leaves in every model of the model table, and in the session.
struct Snapshot {
#define VELMORIN_MODEL_STATE(Type, name, made) Type::State name;
    VELMORIN_SESSION_MODELS(VELMORIN_MODEL_STATE)
#undef VELMORIN_MODEL_STATE
    SessionValues values;

    static Snapshot of(const ChatClient& client) {
        Snapshot taken;
#define VELMORIN_TAKE_STATE(Type, name, made) taken.name = client.name().state();
        VELMORIN_SESSION_MODELS(VELMORIN_TAKE_STATE)
#undef VELMORIN_TAKE_STATE
        taken.values = client.values();
        return taken;
    }
};

// The entries are reported by their place in each model's lifetime table.
void expectSame(const Snapshot& seen, const Snapshot& expected, const Lifetimes& compared) {
#define VELMORIN_EXPECT_SAME(Type, name, made)                                                               \
    EXPECT_EQ(differing(seen.name, expected.name, Type::lifetimes(), compared), std::vector<std::size_t>{})  \
        << #Type "::lifetimes() entries";
    VELMORIN_SESSION_MODELS(VELMORIN_EXPECT_SAME)
#undef VELMORIN_EXPECT_SAME
    EXPECT_EQ(differing(seen.values, expected.values, ChatClient::lifetimes(), compared),
              std::vector<std::size_t>{})
        << "ChatClient::lifetimes() entries";
}

GroupChat chat(std::string id) {
    return GroupChat{.id = std::move(id), .name = "Friends"};
}

// A session of Ada's that touches every family of the server's messages.
std::vector<ServerMessage> adasSession() {
    const Presence grace{.name = "Grace", .number = 7, .status = Status::online};
    return {
        server::Buddies{.list = {grace}},
        server::BuddyGroups{.list = {BuddyGroup{.name = "Friends", .members = {"Grace", "Cy"}}}},
        server::PresenceMessage{.buddy = Presence{.name = "Cy", .number = 8, .status = Status::away}},
        server::ProfileMessage{.info = Profile{.name = "Grace", .number = 7, .about = "hi"}},
        server::Blocked{.list = {{.name = "moss", .number = 31}}},
        server::BuddyRequests{.list = {BuddyRequest{.name = "Linus", .number = 42}}},
        server::Im{.from = "Grace", .text = "a secret", .id = "m1", .fromNumber = 7},
        server::Buzz{.from = "Grace", .fromNumber = 7},
        server::Typing{.from = "Grace", .isTyping = true},
        server::Read{.with = "Grace", .through = 5},
        server::Warned{.level = 25},
        server::GroupChats{.list = {chat("g1")}},
        server::GroupChatTyping{.chat = "g1", .from = "Grace", .isTyping = true},
        server::GroupChatHistory{.chat = "g1",
                                 .messages = {GroupChatMessage{.id = "c1",
                                                               .seq = 1,
                                                               .chat = "g1",
                                                               .kind = "message",
                                                               .from = "Grace",
                                                               .fromNumber = 7,
                                                               .text = "psst"}}},
        server::Rooms{.list = {RoomInfo{.name = "The Lobby", .category = "Chat"}},
                      .categories = std::vector<std::string>{"Chat"}},
        server::RoomPeopleMessage{.room = "The Lobby", .people = {.coOwners = {"Grace"}}},
        server::RoomClosed{.room = "the garden", .reason = "Closed."},
        server::Host{.name = "Velmorin", .number = 1},
        server::AdminWaiting{.reports = 3, .pictures = 2},
        server::MyInvites{.remaining = 2},
        server::Devices{.list = {Device{.id = "phone"}}},
        server::TwoFactor{.on = true},
        server::ClassicPassword{.made = 5000, .password = "classic", .oscarPort = 5190},
        server::RecoveryCode{.code = "ABCD-EFGH"},
        server::Invisibility{.invisible = true, .visibleTo = {BuddySummary{.name = "Grace"}}},
        server::CustomStatusMessage{.status = CustomStatus{.text = "Out"}},
        server::AppActivity{.activity = Activity{.kind = "game", .title = "Chess"}},
        server::MyPresence{.presence = Presence{.name = "Ada", .status = Status::away, .awayMessage = "brb"}},
        server::FirstSignOn{.interests = {"chess"}},
        server::Challenged{.id = "c9", .from = "Grace", .fromNumber = 7, .app = "chess", .game = "blitz"},
        server::BuddyLive{
            .name = "Grace", .number = 7, .activity = Activity{.kind = "stream", .title = "Live"}},
        server::Error{.message = "Maintenance tonight.", .code = ErrorCode::operatorNotice},
    };
}

class SessionLifetimesTest : public testing::SessionTest {
protected:
    // Bob's session on a client that never saw another account.
    Snapshot bobOnAFreshClient(LoopbackServer& server) {
        auto fresh = makeClient();
        fresh->signOn(details(server, "Bob", "builder"));
        EXPECT_TRUE(eventually([&] { return fresh->state() == ChatClient::State::signedOn; }));
        settle(*fresh, server);
        Snapshot seen = Snapshot::of(*fresh);
        fresh->signOff();
        return seen;
    }
};

TEST_F(SessionLifetimesTest, EveryFieldOfEveryModelDeclaresItsLifetime) {
#define VELMORIN_EXPECT_EVERY_FIELD(Type, name, made)                                                        \
    EXPECT_EQ(fieldCount<Type::State>(), Type::lifetimes().size()) << #Type;
    VELMORIN_SESSION_MODELS(VELMORIN_EXPECT_EVERY_FIELD)
#undef VELMORIN_EXPECT_EVERY_FIELD
    EXPECT_EQ(fieldCount<SessionValues>(), ChatClient::lifetimes().size());
}

// Bob is another account whether the server gives him a number of his own or Ada's: he typed another name.
class NextAccount : public SessionLifetimesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NextAccount, SeesNothingOfTheLast) {
    LoopbackServer server;
    const int64_t ada = server.addAccount("Ada", "lovelace").number;
    LoopbackServer::Account& bob = server.addAccount("Bob", "builder");
    if (GetParam()) {
        bob.number = ada;
    }
    const Snapshot expected = bobOnAFreshClient(server);

    auto client = signedOnClient(server);
    client->groupChats().windowShown("g1", true);
    client->groupChats().loadGroupChatHistory("g1");
    for (const ServerMessage& message : adasSession()) {
        server.send("Ada", message);
    }
    // What the encryption's windows were shown: a device asking for the history key, a backup phrase.
    client->encryption().offerDevice("tablet", "Ada's tablet");
    client->encryption().setBackupPhrase("twelve secret words");
    settle(*client, server);
    // After the chat list the session asked for on its own.
    deliver(server, *client, server::GroupChatInvite{.chat = chat("g4"), .from = "Grace"});
    // Every family above left something behind.
    EXPECT_FALSE(client->buddyList().blocked().empty());
    EXPECT_FALSE(client->conversations().conversations().empty());
    EXPECT_FALSE(client->groupChats().groupChatLines().empty());
    EXPECT_FALSE(client->groupChats().groupChatInvites().empty());
    EXPECT_TRUE(client->operators().host().has_value());
    EXPECT_EQ(client->operators().adminWaiting().reports, 3);
    EXPECT_TRUE(client->account().myInvites().has_value());
    EXPECT_TRUE(client->account().recoveryCodeToShow().has_value());
    EXPECT_FALSE(client->apps().liveAlerts().empty());
    EXPECT_FALSE(client->encryption().devicesToApprove().empty());
    EXPECT_TRUE(client->encryption().backupPhrase().has_value());

    // A sign-off leaves what lives for this connection or sign-on as a new client has it; the
    // account's talks wait for its return.
    client->signOff();
    expectSame(Snapshot::of(*client), Snapshot::of(*makeClient()), {Lifetime::connection, Lifetime::signOn});
    EXPECT_FALSE(client->conversations().conversations().empty());

    client->signOn(details(server, "Bob", "builder"));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    settle(*client, server);
    Snapshot seen = Snapshot::of(*client);
    // The records this computer keeps across accounts, and shows none of: the numbers behind names
    // (for the impersonation check), which accounts' IM windows this run reopened, and the counter
    // that tells the encryption's readers to read again.
    seen.buddyList.knownNumbers = expected.buddyList.knownNumbers;
    seen.conversations.reopenedIMs = expected.conversations.reopenedIMs;
    seen.encryption.e2eGeneration = expected.encryption.e2eGeneration;
    // The server's public counts came anew with this sign-on (the sign-off above proved the old ones
    // gone); they differ only because Ada's account was made meanwhile.
    EXPECT_TRUE(seen.values.stats.has_value());
    seen.values.stats = expected.values.stats;
    expectSame(seen, expected,
               {Lifetime::connection, Lifetime::signOn, Lifetime::account, Lifetime::installation});
}

INSTANTIATE_TEST_SUITE_P(BobsNumber, NextAccount, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AdasNumber" : "HisOwn"); });

} // namespace
} // namespace velmorin
