// The server's answer to a sign-on against the loopback server: the welcome and what it sets going,
// first sign-on against reconnect, refusals, sign-in codes, remembered devices and server errors.
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/tests/keychain/busy_keyring.hpp"
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/session_test_fixture.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QSignalSpy>

namespace velmorin {
namespace {

using testing::eventually;
using testing::LoopbackServer;
using namespace std::chrono_literals;

class SignOnTest : public testing::SessionTest {
protected:
    // A client signed on with the name typed as given, saving the password or not.
    std::unique_ptr<ChatClient> signedOnTyping(const LoopbackServer& server, std::string typed,
                                               bool savePassword) {
        auto client = makeClient();
        auto form = details(server, std::move(typed));
        form.savePassword = savePassword;
        client->signOn(form);
        EXPECT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        return client;
    }
};

// The case names of what the client sent after its sign-on, in order.
std::vector<std::string> sentAfterSignOn(const LoopbackServer& server, std::size_t signOn) {
    std::vector<std::string> names;
    std::size_t signOnsSeen = 0;
    for (const auto& entry : server.received()) {
        if (std::holds_alternative<client::SignOn>(entry.message)) {
            ++signOnsSeen;
            continue;
        }
        if (signOnsSeen == signOn) {
            names.emplace_back(ClientCases::nameOf(entry.message));
        }
    }
    return names;
}

LoopbackServer::Options everything() {
    LoopbackServer::Options options;
    options.capabilities = std::vector<std::string>{
        "media", "imHistory", "devices", "twoFactor", "activity", "appearance", "locker", "gallery", "admin"};
    return options;
}

// Welcomes Ada as "Ada 1" to "Ada <welcomes>", each a different account, until the last is taken.
bool welcomeOtherAccounts(LoopbackServer& server, const ChatClient& client, int welcomes) {
    for (int n = 1; n <= welcomes; ++n) {
        server.send("Ada", server::Welcome{.name = "Ada " + std::to_string(n),
                                           .number = 90'000 + n,
                                           .server = "velmorind-test 1.0",
                                           .protocolVersion = 2});
    }
    // Each welcome begins a session, a few milliseconds' work here: a loaded machine needs its time.
    return eventually([&] { return client.account().screenName() == "Ada " + std::to_string(welcomes); },
                      90'000);
}

TEST_F(SignOnTest, AFirstWelcomeStartsEverythingInOrder) {
    LoopbackServer server(everything());
    server.addAccount("Ada", "lovelace").number = 4207;
    auto client = makeClient();
    client->conversations().setLoadsRecentIMs(true);
    client->setInBackground(true);
    client->setActivity(Activity{.kind = "music", .title = "Bach"});
    int hookCalls = 0;
    client->setOnFirstSignOn([&] { ++hookCalls; });
    auto form = details(server, "ada");
    form.savePassword = true;
    client->signOn(form);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == 1; }));

    EXPECT_EQ(sentAfterSignOn(server, 1),
              (std::vector<std::string>{"getWardrobe", "listRooms", "getIMHistory", "setBackground",
                                        "getTwoFactor", "setActivity", "getStats"}));
    const client::GetIMHistory history = server.receivedOf<client::GetIMHistory>()[0];
    EXPECT_FALSE(history.with || history.since || history.before || history.limit);
    EXPECT_EQ(server.receivedOf<client::SetBackground>()[0].background, true);
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
    EXPECT_EQ(client->account().screenName(), "Ada");
    EXPECT_TRUE(client->operators().isOperator());
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>{SoundEvent::signOn});
    EXPECT_EQ(networks->signedOn, 1);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_FALSE(client->onFirstSignOn());
    EXPECT_EQ(Keychain::password("ada@127.0.0.1"), "lovelace");
    EXPECT_EQ(defaults->string("avatar"), client->account().myAvatar());

    // The stores' hooks reach the server while the session lasts.
    ASSERT_TRUE(appearance->send);
    ASSERT_TRUE(locker->request);
    EXPECT_TRUE(locker->gallery);
    EXPECT_EQ(locker->page, "https://127.0.0.1/gallery");
    EXPECT_EQ(locker->account, (LockerAccount{.host = "127.0.0.1", .number = server.account("Ada")->number}));
    appearance->send(Appearance{});
    locker->request(
        client::GetLocker{}, [](const ServerMessage&) { return Reply::taken; }, ChatClient::nothingWaits());
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetLocker>().size() == 1; }));
    EXPECT_EQ(server.receivedOf<client::SetAppearance>().size(), 1U);

    // The idle watch checks every 20 seconds and the heartbeat every 30.
    timers.advance(30s);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Ping>().size() == 1; }));
}

TEST_F(SignOnTest, AWelcomeWithoutCapabilitiesAsksForNothingOptional) {
    LoopbackServer::Options options;
    options.capabilities = std::nullopt;
    options.protocolVersion = std::nullopt;
    LoopbackServer server(options);
    auto client = makeClient();
    client->conversations().setLoadsRecentIMs(true);
    client->setInBackground(true);
    client->account().setTwoFactor(TwoFactorInfo{.on = true});
    server.addAccount("Ada", "lovelace");
    client->signOn(details(server));
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == 1; }));
    EXPECT_EQ(sentAfterSignOn(server, 1), (std::vector<std::string>{"listRooms", "getStats"}));
    EXPECT_EQ(client->serverProtocolVersion(), 1);
    EXPECT_FALSE(client->operators().isOperator());
    EXPECT_FALSE(client->account().twoFactor());
    EXPECT_TRUE(client->apps().apps().empty());
    EXPECT_FALSE(appearance->send);
    EXPECT_FALSE(locker->request);
    EXPECT_FALSE(locker->gallery);
}

TEST_F(SignOnTest, AReconnectReannouncesTheMemberAndLeavesTheKeychainAlone) {
    LoopbackServer server(everything());
    auto client = signedOnClient(server);
    client->account().applyMyPresence(
        Presence{.name = "Ada", .status = Status::away, .awayMessage = "lunch"});
    JoinedRooms rooms;
    rooms.emplace("tea room", JoinedRoom(RoomInfo{.name = "Tea Room"}, {}));
    client->rooms().setRooms(std::move(rooms));
    client->conversations().setLoadsRecentIMs(true);
    // Tokens a reconnect must not touch, though the password is not saved.
    Keychain::saveDeviceToken("token", "ada@127.0.0.1");
    Keychain::saveDeviceToken("token", "1001@127.0.0.1");
    // Everything the first welcome sent has arrived before the drop.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == 1; }));

    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    timers.advance(1s);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == 2; }));
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
    EXPECT_EQ(sentAfterSignOn(server, 2),
              (std::vector<std::string>{"getWardrobe", "setStatus", "join", "listRooms", "getTwoFactor",
                                        "getStats"}));
    EXPECT_EQ(server.receivedOf<client::SetStatus>()[0].status, Status::away);
    EXPECT_EQ(server.receivedOf<client::SetStatus>()[0].message, "lunch");
    EXPECT_EQ(server.receivedOf<client::Join>()[0].room, "Tea Room");
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_EQ(networks->signedOn, 1);
    EXPECT_EQ(Keychain::deviceToken("ada@127.0.0.1"), "token");
    EXPECT_EQ(Keychain::deviceToken("1001@127.0.0.1"), "token");

    // A first sign-on without a saved password forgets the password and both tokens.
    Keychain::save("lovelace", "ada@127.0.0.1");
    client->signOn(details(server));
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == 3; }));
    EXPECT_FALSE(Keychain::password("ada@127.0.0.1"));
    EXPECT_FALSE(Keychain::deviceToken("ada@127.0.0.1"));
    EXPECT_FALSE(Keychain::deviceToken("1001@127.0.0.1"));
}

// A server may welcome a session that has begun again, as often as it likes. A thousand welcomes for
// the same account cost what one does: the stores are connected once, nothing more is asked of the
// server, the keychain and the sounds are left alone; what the welcomes carry still comes through. A
// welcome that offers something else starts the session over.
TEST_F(SignOnTest, TheSameWelcomeAgainAndAgainOnlyBringsItsValuesUpToDate) {
    const LoopbackServer::Options options = everything();
    LoopbackServer server(options);
    auto client = signedOnClient(server);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == 1; }));
    settle(*client, server);
    // A welcome without a saved password forgets the tokens: the first one did, again ones must not.
    Keychain::saveDeviceToken("token", "ada@127.0.0.1");
    // Less the pings that settle the two sides.
    const auto asked = [&] {
        std::vector<std::string> names = sentAfterSignOn(server, 1);
        std::erase(names, "ping");
        return names;
    };
    const std::vector<std::string> sent = asked();
    const int appearanceConnections = appearance->connections;
    const int lockerConnections = locker->connections;
    const auto welcome = [&](int n, const std::vector<std::string>& capabilities) {
        return server::Welcome{.name = n == 1000 ? "Ada L" : "Ada",
                               .number = server.account("Ada")->number,
                               .motd = "again " + std::to_string(n),
                               .server = "velmorind-test 1.0",
                               .protocolVersion = 2,
                               .capabilities = capabilities};
    };
    for (int n = 1; n <= 1000; ++n) {
        server.send("Ada", welcome(n, *options.capabilities));
    }
    ASSERT_TRUE(eventually([&] { return client->motd() == "again 1000"; }, 90'000));
    settle(*client, server);
    EXPECT_EQ(asked(), sent) << "asked the server again";
    EXPECT_EQ(appearance->connections, appearanceConnections);
    EXPECT_EQ(locker->connections, lockerConnections);
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_EQ(networks->signedOn, 1);
    EXPECT_EQ(Keychain::deviceToken("ada@127.0.0.1"), "token");
    EXPECT_EQ(client->account().screenName(), "Ada L");
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);

    std::vector<std::string> fewer = *options.capabilities;
    std::erase(fewer, "media");
    server.send("Ada", welcome(1001, fewer));
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == 2; }));
    EXPECT_EQ(appearance->connections, appearanceConnections + 1);
    EXPECT_FALSE(Keychain::deviceToken("ada@127.0.0.1"));
}

// Welcomes for ever other accounts each begin the session again, and each asks the keyring to save the
// password under the name typed. While the keyring is busy (a prompt nobody answers), only the latest of
// those saves waits, and none of the names the welcomes gave gets an item.
TEST_F(SignOnTest, AFloodOfWelcomesForOtherAccountsKeepsOneKeyringSaveWaiting) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    auto client = makeClient();
    auto form = details(server);
    form.savePassword = true;
    client->signOn(form);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    testing::BusyKeyring keyring;

    constexpr int welcomes = 500;
    ASSERT_TRUE(welcomeOtherAccounts(server, *client, welcomes));
    EXPECT_LE(KeychainQueue::waiting(), 1U);
    keyring.release();
    EXPECT_EQ(Keychain::password("ada@127.0.0.1"), "lovelace");
    EXPECT_EQ(Keychain::accounts(), (std::vector<std::string>{"ada@127.0.0.1"}));
    EXPECT_EQ(client->lastError(), std::nullopt);
}

// The password typed belongs to the name typed with it: a welcome naming another account (Grace, whose
// password and remembered device this computer also keeps) saves or deletes nothing of hers, whether the
// member saves passwords or not, and the member's own item is saved or deleted as she chose. A rename
// afterwards still carries the member's saved password to her new name.
TEST_F(SignOnTest, AWelcomeNamingAnotherAccountTouchesNothingOfItsInTheKeyring) {
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        Keychain::setBackend(makeMemoryKeychain());
        Keychain::save("hopper", "grace@127.0.0.1");
        Keychain::saveDeviceToken("grace-token", "grace@127.0.0.1");
        Keychain::saveDeviceToken("grace-token", "2002@127.0.0.1");
        Keychain::save("older", "ada@127.0.0.1");
        LoopbackServer server;
        server.addAccount("Ada", "lovelace").number = 1001;
        auto client = signedOnTyping(server, "ada", save);
        server.send("Ada", server::Welcome{.name = "Grace",
                                           .number = 2002,
                                           .server = "velmorind-test 1.0",
                                           .protocolVersion = 2});
        ASSERT_TRUE(eventually([&] { return client->account().screenName() == "Grace"; }));
        settle(*client, server);

        EXPECT_EQ(Keychain::password("grace@127.0.0.1"), "hopper");
        EXPECT_EQ(Keychain::deviceToken("grace@127.0.0.1"), "grace-token");
        EXPECT_EQ(Keychain::deviceToken("2002@127.0.0.1"), "grace-token");
        EXPECT_EQ(Keychain::password("ada@127.0.0.1"),
                  save ? std::optional<std::string>("lovelace") : std::nullopt);
    }
    // Typed in another spelling and renamed: the password moves to the new name, and is filed there by
    // a later welcome of the same run, not under the name typed before the rename.
    Keychain::setBackend(makeMemoryKeychain());
    LoopbackServer server;
    server.addAccount("Ada", "lovelace").number = 1001;
    auto client = signedOnTyping(server, "ADA", true);
    deliver(server, *client, server::Renamed{.number = 1001, .from = "Ada", .to = "Ada King"});
    EXPECT_EQ(Keychain::password("ada king@127.0.0.1"), "lovelace");
    server.send("Ada",
                server::Welcome{
                    .name = "Grace", .number = 2002, .server = "velmorind-test 1.0", .protocolVersion = 2});
    ASSERT_TRUE(eventually([&] { return client->account().screenName() == "Grace"; }));
    settle(*client, server);
    EXPECT_EQ(Keychain::accounts(), (std::vector<std::string>{"ada king@127.0.0.1"}));
}

// A server that welcomes ever other accounts leaves nothing of the accounts it passed through: no
// settings, and no account kept in memory as having had its IM windows brought back, save the one
// that had windows saved (and got them back once).
TEST_F(SignOnTest, AFloodOfWelcomesForOtherAccountsKeepsNothingOfTheAccountsLeft) {
    defaults->set("openIMs",
                  std::map<std::string, std::vector<std::string>>{{"ada 500@127.0.0.1", {"grace"}}});
    LoopbackServer server;
    auto client = signedOnClient(server);
    settle(*client, server);
    const std::vector<std::string> keys = defaults->keys();
    std::vector<std::string> reopened;
    client->setOpenIMWindow([&](const std::string& name, WindowOpening) { reopened.push_back(name); });

    ASSERT_TRUE(welcomeOtherAccounts(server, *client, 1'000));
    settle(*client, server);
    EXPECT_EQ(reopened, (std::vector<std::string>{"grace"}));
    EXPECT_EQ(client->conversations().state().reopenedIMs, (KeySet{"ada 500@127.0.0.1"}));
    EXPECT_EQ(defaults->keys(), keys);
}

// The member's own account renamed, asked for by her or pushed by the server, is the same account under
// the new name: back on by itself, and signed on again typing the new name, it keeps what it had. A
// rename onto a name under which the keyring keeps another account's password is not followed: signing
// on as that name is that account, though the server gives it the same number.
TEST_F(SignOnTest, ARenamedAccountIsTheSameAccountUnderItsNewName) {
    enum class Rename { asked, pushed, ontoAnothersKeyring };
    const std::vector<std::pair<Rename, const char*>> renames{
        {Rename::asked, "asked for"},
        {Rename::pushed, "pushed"},
        {Rename::ontoAnothersKeyring, "onto another's keyring"}};
    for (const auto& [rename, how] : renames) {
        SCOPED_TRACE(how);
        Keychain::setBackend(makeMemoryKeychain());
        LoopbackServer server;
        auto client = signedOnClient(server);
        const int64_t number = server.account("Ada")->number;
        QSignalSpy replaced(client.get(), &ChatClient::accountReplaced);
        deliver(server, *client,
                server::Challenged{.id = "c1",
                                   .from = "Grace",
                                   .fromNumber = 7,
                                   .app = "chess",
                                   .game = "blitz",
                                   .expiresAt = QDateTime::currentMSecsSinceEpoch() + 600'000});
        ASSERT_EQ(client->apps().challengeInvites().size(), 1U);
        const std::string to = rename == Rename::ontoAnothersKeyring ? "Grace" : "Ada King";
        const std::string password = rename == Rename::ontoAnothersKeyring ? "hopper" : "lovelace";
        if (rename != Rename::asked) {
            // Renamed elsewhere: the server knows the number under the new name as well.
            server.addAccount(to, password).number = number;
        }
        if (rename == Rename::ontoAnothersKeyring) {
            Keychain::save("hopper", "grace@127.0.0.1");
        }
        if (rename == Rename::asked) {
            std::optional<std::optional<std::string>> answer;
            client->account().changeScreenName(to,
                                               [&](const testing::RefusalText& error) { answer = error; });
            ASSERT_TRUE(eventually([&] { return answer.has_value(); }));
            ASSERT_EQ(*answer, std::nullopt);
        } else {
            deliver(server, *client, server::Renamed{.number = number, .from = "Ada", .to = to});
        }
        ASSERT_EQ(client->account().screenName(), to);

        const bool same = rename != Rename::ontoAnothersKeyring;
        std::size_t welcomes = server.receivedOf<client::GetStats>().size();
        if (same) {
            server.dropConnections();
            ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
            timers.advance(1s);
            ++welcomes;
            ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == welcomes; }));
        }
        client->signOff();
        client->signOn(details(server, unicode::uppercased(to), password));
        ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetStats>().size() == welcomes + 1; }));

        EXPECT_EQ(replaced.count(), same ? 0 : 1);
        EXPECT_EQ(client->apps().challengeInvites().size(), same ? 1U : 0U);
    }
}

TEST_F(SignOnTest, RefusalsAndCodeRequests) {
    struct Case {
        const char* name;
        std::optional<std::string> accountCode;
        std::optional<std::string> typedCode;
        bool rememberedDevice;
        std::optional<ErrorCode> refusal;
        std::optional<std::string> lastError;
        std::optional<CodeRequest> codeRequest;
        bool tokenKept;
    };
    const std::string needed = "Enter the six-digit code from your authenticator app.";
    const std::string wrong = "That code didn't work. Try again.";
    const Case cases[] = {
        {"banned", std::nullopt, std::nullopt, false, ErrorCode::banned, "Go away.", std::nullopt, true},
        {"code needed", "123456", std::nullopt, false, std::nullopt, std::nullopt,
         CodeRequest{.name = "Ada", .host = "127.0.0.1", .message = needed, .wrong = false}, true},
        {"bad code", "123456", "654321", false, std::nullopt, std::nullopt,
         CodeRequest{.name = "Ada", .host = "127.0.0.1", .message = wrong, .wrong = true}, true},
        {"remembered device no longer enough", "123456", std::nullopt, true, std::nullopt, std::nullopt,
         CodeRequest{.name = "Ada", .host = "127.0.0.1", .message = needed, .wrong = false}, false},
        {"bad code beside a remembered device", "123456", "654321", true, std::nullopt, std::nullopt,
         CodeRequest{.name = "Ada", .host = "127.0.0.1", .message = wrong, .wrong = true}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Keychain::setBackend(makeMemoryKeychain());
        LoopbackServer server;
        server.addAccount("Ada", "lovelace").code = test.accountCode;
        if (test.refusal) {
            server.refuseNextSignOn(*test.refusal, "Go away.");
        }
        if (test.rememberedDevice) {
            Keychain::saveDeviceToken("token", "ada@127.0.0.1");
        }
        auto client = makeClient();
        auto form = details(server);
        form.code = test.typedCode;
        client->signOn(form);
        ASSERT_TRUE(eventually([&] { return client->lastError() || client->codeRequest(); }));
        EXPECT_EQ(client->state(), ChatClient::State::signedOff);
        EXPECT_EQ(client->lastError(), test.lastError);
        EXPECT_EQ(client->codeRequest(), test.codeRequest);
        EXPECT_EQ(server.receivedOf<client::SignOn>()[0].deviceToken.has_value(), test.rememberedDevice);
        if (test.rememberedDevice) {
            EXPECT_EQ(Keychain::deviceToken("ada@127.0.0.1").has_value(), test.tokenKept);
        }
    }
}

TEST_F(SignOnTest, ServerErrors) {
    struct Case {
        const char* name;
        std::optional<ErrorCode> code;
        ChatClient::State state;
        std::optional<std::string> lastError;
        std::optional<std::string> operatorNotice;
        std::vector<SoundEvent> sounds;
    };
    const Case cases[] = {
        {"kicked",
         ErrorCode::kicked,
         ChatClient::State::signedOff,
         "Bye.",
         std::nullopt,
         {SoundEvent::signOff}},
        {"no code", std::nullopt, ChatClient::State::signedOn, "Bye.", std::nullopt, {}},
        {"other code", ErrorCode::slowDown, ChatClient::State::signedOn, "Bye.", std::nullopt, {}},
        {"notice",
         ErrorCode::operatorNotice,
         ChatClient::State::signedOn,
         std::nullopt,
         "Bye.",
         {SoundEvent::alert}},
        {"announcement",
         ErrorCode::announcement,
         ChatClient::State::signedOn,
         std::nullopt,
         "Bye.",
         {SoundEvent::alert}},
        {"restart",
         ErrorCode::serverShuttingDown,
         ChatClient::State::signedOn,
         std::nullopt,
         std::nullopt,
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LoopbackServer server;
        auto client = signedOnClient(server);
        // A session the error ends answers the wait at once: its ping can no longer be answered.
        deliver(server, *client, server::Error{.message = "Bye.", .code = test.code});
        EXPECT_EQ(client->state(), test.state);
        EXPECT_EQ(client->lastError(), test.lastError);
        EXPECT_EQ(client->operators().operatorNotice(), test.operatorNotice);
        EXPECT_EQ(sounds->played, test.sounds);
    }
}

TEST_F(SignOnTest, AnErrorThatSignsOffDropsTheRestOfTheRead) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    server.sendRawToNewest(QByteArray::fromStdString(
        LineCodec::encode(ServerMessage{
            server::Error{.message = "Signed on elsewhere.", .code = ErrorCode::signedOnElsewhere}}) +
        LineCodec::encode(
            ServerMessage{server::ProfileMessage{.info = Profile{.name = "Bob", .number = 7}}})));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOff; }));
    QTest::qWait(100);
    EXPECT_TRUE(client->buddyList().profiles().empty());
    EXPECT_EQ(client->lastError(), "Signed on elsewhere.");
}

TEST_F(SignOnTest, ARememberedDeviceTokenIsKeptOnlyWithTheSavedPassword) {
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save);
        Keychain::setBackend(makeMemoryKeychain());
        LoopbackServer server;
        server.addAccount("Ada", "lovelace").number = 4207;
        auto client = signedOnTyping(server, "ADA", save);
        deliver(server, *client, server::RememberedDeviceMessage{.token = "secret-token"});
        EXPECT_EQ(Keychain::deviceToken("ada@127.0.0.1").has_value(), save);
        EXPECT_EQ(Keychain::deviceToken("4207@127.0.0.1").has_value(), save);
    }
}

TEST_F(SignOnTest, RecoveryCodesAndTheNudge) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace").number = 4207;
    auto client = signedOnClient(server);
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const double day = 86'400;
    struct Case {
        const char* name;
        std::optional<double> dismissed;
        bool needed;
    };
    const Case cases[] = {
        {"never dismissed", std::nullopt, true},
        {"dismissed a day short of 30 days ago", now - 29 * day, false},
        {"dismissed 31 days ago", now - 31 * day, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.dismissed) {
            defaults->set("recovery.nudgeDismissed.4207", *test.dismissed);
        }
        client->account().setRecoveryNeeded(!test.needed);
        deliver(server, *client, server::RecoveryNeeded{});
        EXPECT_EQ(client->account().recoveryNeeded(), test.needed);
    }
    deliver(server, *client, server::RecoveryCode{.code = "ABCD-EFGH"});
    EXPECT_EQ(client->account().recoveryCodeToShow(), "ABCD-EFGH");
    EXPECT_FALSE(client->account().recoveryNeeded());
}

TEST_F(SignOnTest, JoiningARoomReportsErrorsAndNotesWhereTheNameLed) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    server.setStalled(true);
    std::vector<std::optional<std::string>> results;
    const auto done = [&](const testing::RefusalText& error) { results.push_back(error); };
    client->rooms().join("Closed", done);
    client->rooms().join("Lobby", done);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Join>().size() == 2; }));
    const auto tagOf = [&](std::size_t index) {
        std::vector<int64_t> tags;
        for (const auto& entry : server.received()) {
            if (std::holds_alternative<client::Join>(entry.message) && entry.tag) {
                tags.push_back(*entry.tag);
            }
        }
        return tags.at(index);
    };
    server.sendToNewest(server::Error{.message = "That room is closed.", .code = ErrorCode::roomLocked},
                        tagOf(0));
    server.sendToNewest(server::RoomState{.room = RoomInfo{.name = "The Lobby"}}, tagOf(1));
    ASSERT_TRUE(eventually([&] { return results.size() == 2; }));
    EXPECT_EQ(results[0], "That room is closed.");
    EXPECT_EQ(results[1], std::nullopt);
    // The error was the join's alone; the room it led to is noted.
    EXPECT_FALSE(client->lastError());
    EXPECT_EQ(KeyedText(client->rooms().walkedTo().begin(), client->rooms().walkedTo().end()),
              (KeyedText{{"lobby", "the lobby"}}));
}

TEST_F(SignOnTest, OutsideNetworkMissesGoOutOnlyToASignedOnServerThatCollectsThem) {
    const std::vector<NetworkMiss> misses{
        {.kind = "unhandled", .command = "0x0013/0x0006", .phase = "online"}};
    LoopbackServer collecting(LoopbackServer::Options::withCapabilities({"networkMisses"}));
    auto client = makeClient();
    ASSERT_TRUE(networks->reportMisses);
    EXPECT_FALSE(networks->reportMisses("aim", "oscar", misses));

    collecting.addAccount("Ada", "lovelace");
    client->signOn(details(collecting));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_TRUE(networks->reportMisses("aim", "oscar", misses));
    ASSERT_TRUE(eventually([&] { return collecting.receivedOf<client::ReportNetworkMisses>().size() == 1; }));
    const auto report = collecting.receivedOf<client::ReportNetworkMisses>()[0];
    EXPECT_EQ(report.network, "aim");
    EXPECT_EQ(report.protocol, "oscar");
    EXPECT_EQ(report.misses, misses);
    client->signOff();
    EXPECT_FALSE(networks->reportMisses("aim", "oscar", misses));

    LoopbackServer plain;
    auto other = signedOnClient(plain);
    EXPECT_FALSE(networks->reportMisses("aim", "oscar", misses));
    other.reset();
    client.reset();
    EXPECT_FALSE(networks->reportMisses("aim", "oscar", misses));
}

} // namespace
} // namespace velmorin
