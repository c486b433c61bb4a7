// The session against the loopback server over real sockets; session time runs on manual timers.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/session_state.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::LoopbackServer;
using testing::TestCertificates;
using namespace std::chrono_literals;

using testing::eventually;

// Signs a client on to a test server and checks what both ends saw. A typical test makes a
// LoopbackServer and a client, signs on with details, and then moves two clocks in turn:
// eventually and QTest::qWait let socket traffic run, while timers.advance makes heartbeats and
// reconnect delays fall due. The outcome is read from the client's state on one side and from the
// messages the server recorded on the other. Settings and timers belong to the fixture, so what
// one client stores, such as a pinned certificate, is found by the next client of the same test.
class ChatClientTest : public ::testing::Test {
protected:
    // The backend is set for the whole process, so a new one in memory goes in before each test;
    // otherwise entries kept by one test could turn up in the next.
    void SetUp() override { Keychain::setBackend(makeMemoryKeychain()); }

    // Certificates in `roots` are trusted in addition; with none given, a self-signed server leads
    // to the trust question. Repeated calls share the fixture's settings, so a second client
    // behaves like a later run of the application, not like a new installation.
    std::unique_ptr<ChatClient> makeClient(QList<QSslCertificate> roots = {}) {
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.extraTrustedRoots = std::move(roots);
        return std::make_unique<ChatClient>(std::move(environment));
    }

    // Ada, signed on to `server`.
    std::unique_ptr<ChatClient> signedOnClient(LoopbackServer& server) {
        // The account has to exist before the sign-on. Tests that need a code on it, or an
        // encrypted connection, use makeClient and details themselves.
        server.addAccount("Ada", "lovelace");
        auto client = makeClient();
        client->signOn(details(server));
        // The result is dropped because gtest's ASSERT macros work only in functions returning
        // void. A sign-on that fails still hands back a client, so a test that depends on it
        // should assert the state first.
        eventually([&] { return client->state() == ChatClient::State::signedOn; });
        return client;
    }

    static ChatClient::SignOnDetails details(const LoopbackServer& server, std::string name = "Ada",
                                             std::string password = "lovelace", bool encrypted = false) {
        return {.host = "127.0.0.1",
                .port = server.port(),
                .name = name,
                .password = password,
                .encrypted = encrypted};
    }

    // Must outlive the clients, which are given a reference to it and may still write settings
    // while they are destroyed. Clients are locals of the test bodies, so they go before the
    // fixture's members do.
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
};

// The name is typed as "ada" while the account is "Ada": the screen name checked after the welcome
// is the account's spelling, not the typed one.
TEST_F(ChatClientTest, SignsOnWithTheFirstMessageAndTheWelcome) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace").code = "123456";
    auto client = makeClient();
    auto form = details(server, "ada");
    // A pasted code may bring white space along. The tab, the spaces and the no-break space
    // (U+00A0) around it have to go, so that exactly "123456" is sent and matches the account's
    // code.
    form.code = "\t 123456\u00A0 ";
    client->signOn(form);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));

    const auto signOns = server.receivedOf<client::SignOn>();
    ASSERT_EQ(signOns.size(), 1U);
    const client::SignOn& sent = signOns[0];
    EXPECT_EQ(sent.version, 2);
    EXPECT_EQ(sent.platform, "linux");
    EXPECT_EQ(sent.client, "Velmorin 0.63.2 (93)");
    EXPECT_EQ(sent.code, "123456");
    // Neither was set in the form, so both must be absent from the message and not sent as empty
    // values. Registration differs: there a default avatar is filled in.
    EXPECT_FALSE(sent.avatar.has_value());
    EXPECT_FALSE(sent.deviceToken.has_value());
    ASSERT_TRUE(sent.capabilities.has_value());
    EXPECT_EQ(sent.capabilities->back(), "admin");
    EXPECT_NE(std::find(sent.capabilities->begin(), sent.capabilities->end(), "e2e"),
              sent.capabilities->end());
    const auto deviceID = defaults->string("deviceID");
    ASSERT_TRUE(deviceID.has_value());
    EXPECT_EQ(sent.device, deviceID);
    // Comparing the id with its own lower-case form rules out capital hex digits, and 36
    // characters are the length of a UUID with its four hyphens and no braces (32 + 4).
    EXPECT_EQ(QString::fromStdString(*deviceID), QString::fromStdString(*deviceID).toLower());
    EXPECT_EQ(deviceID->size(), 36U);

    EXPECT_EQ(client->account().screenName(), "Ada");
    EXPECT_EQ(client->serverProtocolVersion(), 2);
    EXPECT_TRUE(client->serverSupports("im"));
    // Capability names are compared exactly, case included, unlike screen names.
    EXPECT_FALSE(client->serverSupports("IM"));
    EXPECT_EQ(client->connectedServer(), "127.0.0.1:" + std::to_string(server.port()));
    // The statistics request goes out with the welcome; a later sign-on reuses the device id.
    EXPECT_TRUE(eventually([&] { return !server.receivedOf<client::GetStats>().empty(); }));
    client->signOff();
    client->signOn(form);
    // Waits for the server to have received the second sign-on, which is what the index below
    // relies on; the client's state alone is not looked at here.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SignOn>().size() == 2; }));
    EXPECT_EQ(server.receivedOf<client::SignOn>()[1].device, deviceID);
}

// No account is added beforehand: the registration itself creates Grace, and the client ends up
// signed on without a separate sign-on message being needed.
TEST_F(ChatClientTest, RegistrationSendsTheDefaultAvatarAndAgreement) {
    LoopbackServer server;
    auto client = makeClient();
    auto form = details(server, "Grace", "hopper");
    form.mode = ChatClient::Mode::registration;
    form.agreed = true;
    // Nothing is left of this code once the white space is stripped; the blank must not keep the
    // registration from succeeding.
    form.code = "   ";
    client->signOn(form);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    const auto registrations = server.receivedOf<client::Register>();
    ASSERT_EQ(registrations.size(), 1U);
    // The form names no avatar, so this one comes from the client.
    EXPECT_EQ(registrations[0].avatar, "\U0001F60E");
    EXPECT_EQ(registrations[0].agreed, true);
}

// The second case guards the order of the checks: with codes on and none given, a wrong password
// must still end in the password text. A client that took every refusal of such an account for a
// code request would leave lastError empty, and the wait would fail.
TEST_F(ChatClientTest, RefusalsEndTheSessionWithTheirText) {
    struct Case {
        const char* name;
        std::string password;
        bool needsCode;
        std::string expected;
    };
    const Case cases[] = {
        {"wrong password", "wrong", false, "Wrong screen name or password."},
        {"wrong password with codes on", "wrong", true, "Wrong screen name or password."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LoopbackServer server;
        auto& account = server.addAccount("Ada", "lovelace");
        if (test.needsCode) {
            account.code = "123456";
        }
        auto client = makeClient();
        client->signOn(details(server, "Ada", test.password));
        ASSERT_TRUE(eventually([&] { return client->lastError().has_value(); }));
        EXPECT_EQ(client->lastError(), test.expected);
        EXPECT_EQ(client->state(), ChatClient::State::signedOff);
        // A refusal forgets the server at once. While reconnecting, by contrast, connectedServer
        // keeps its value.
        EXPECT_FALSE(client->connectedServer().has_value());
    }
}

TEST_F(ChatClientTest, FailedConnectionsSayWhy) {
    LoopbackServer plain;
    // Fails on the protocol version although its certificate is self-signed too, so the member
    // must see the TLS text and no trust question.
    LoopbackServer oldTls({.tls = TestCertificates::selfSigned(), .tls12Only = true});
    uint16_t closedPort = 0;
    {
        // Living just for this block, the server yields a port number on which nothing listens
        // afterwards. The two servers above already hold their own ports, so neither can be given
        // this one.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        uint16_t port;
        bool encrypted;
        std::string_view expected;
    };
    const Case cases[] = {
        {"nothing listening", closedPort, false, ChatClient::nothingListeningText},
        {"TLS against a plain server", plain.port(), true, ChatClient::tlsFailureText},
        {"a server with only TLS 1.2", oldTls.port(), true, ChatClient::tlsFailureText},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto client = makeClient();
        client->signOn({.host = "127.0.0.1",
                        .port = test.port,
                        .name = "Ada",
                        .password = "x",
                        .encrypted = test.encrypted});
        ASSERT_TRUE(eventually([&] { return client->lastError().has_value(); }));
        EXPECT_EQ(client->lastError(), std::string(test.expected));
        EXPECT_EQ(client->state(), ChatClient::State::signedOff);
        EXPECT_FALSE(client->trustPrompt().has_value());
    }
}

TEST_F(ChatClientTest, ASelfMadeCertificateIsAskedAboutPinnedAndCheckedAgain) {
    LoopbackServer server({.tls = TestCertificates::selfSigned()});
    server.addAccount("Ada", "lovelace");
    auto client = makeClient();
    const std::string serverKey = "127.0.0.1:" + std::to_string(server.port());

    client->signOn(details(server, "Ada", "lovelace", true));
    ASSERT_TRUE(eventually([&] { return client->trustPrompt().has_value(); }));
    // A copy, because the client drops its prompt once it is answered, while the fingerprint is
    // still needed to check the pin.
    const TrustPrompt prompt = *client->trustPrompt();
    EXPECT_EQ(prompt.server, serverKey);
    // In the colon form of the pins used below, n bytes take 3n - 1 characters, so 95 characters
    // stand for 32 bytes.
    EXPECT_EQ(prompt.fingerprint.size(), 95U);
    EXPECT_FALSE(prompt.previousFingerprint.has_value());
    // The handshake waits for the answer, however long it takes.
    QTest::qWait(200);
    EXPECT_EQ(client->state(), ChatClient::State::connecting);
    // Name and password must not leave the client before the member has accepted the certificate.
    EXPECT_TRUE(server.received().empty());
    prompt.answer(true);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_TRUE(client->isEncrypted());
    EXPECT_FALSE(client->trustPrompt().has_value());
    // The whole map is compared: one pin, under host and port, holding the very fingerprint the
    // member was shown.
    EXPECT_EQ(ServerTrust::pinned(*defaults),
              (std::map<std::string, std::string>{{serverKey, prompt.fingerprint}}));

    // Pinned: no question the next time.
    client->signOff();
    client->signOn(details(server, "Ada", "lovelace", true));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));

    // The server's certificate changes: the question shows the old pin, and refusing keeps it.
    client->signOff();
    // The server keeps its certificate; overwriting the stored pin produces the same mismatch as a
    // changed certificate would.
    ServerTrust::setPinned(*defaults, {{serverKey, "AA:BB"}});
    client->signOn(details(server, "Ada", "lovelace", true));
    ASSERT_TRUE(eventually([&] { return client->trustPrompt().has_value(); }));
    EXPECT_EQ(client->trustPrompt()->previousFingerprint, "AA:BB");
    client->trustPrompt()->answer(false);
    ASSERT_TRUE(eventually([&] { return client->lastError().has_value(); }));
    EXPECT_EQ(client->lastError(), std::string(ChatClient::refusedCertificateText));
    EXPECT_EQ(client->state(), ChatClient::State::signedOff);
    // The old pin has to survive a refusal. Were it removed or replaced, the next sign-on could no
    // longer warn that the certificate differs from the one accepted before.
    EXPECT_EQ(ServerTrust::pinned(*defaults).at(serverKey), "AA:BB");
}

TEST_F(ChatClientTest, AnAnswerSlowerThanTheServersHandshakeTimeOutStillDecides) {
    // The server gives up on the handshake while the member reads the question.
    LoopbackServer server({.tls = TestCertificates::selfSigned(), .handshakeTimeout = 1s});
    server.addAccount("Ada", "lovelace");
    enum class Answer { trust, refuse, signOff };
    // The three passes share one server, so its record of sign-ons adds up: trusting sends one,
    // and the other two answers must leave the count at 1. The expectations therefore depend on
    // trust coming first.
    for (const Answer answer : {Answer::trust, Answer::refuse, Answer::signOff}) {
        SCOPED_TRACE(static_cast<int>(answer));
        auto client = makeClient();
        client->signOn(details(server, "Ada", "lovelace", true));
        ASSERT_TRUE(eventually([&] { return client->trustPrompt().has_value(); }));
        // Long enough for the server to give up, short enough of it for a loaded machine's handshakes.
        QTest::qWait(2'500);
        // By now the server has ended the connection under the question. That loss must be neither
        // reported as an error nor answered with a reconnect while the member is still deciding.
        EXPECT_EQ(client->state(), ChatClient::State::connecting);
        EXPECT_FALSE(client->lastError().has_value());
        ASSERT_TRUE(client->trustPrompt().has_value()) << "the question stays while the member reads it";
        switch (answer) {
        case Answer::trust:
            client->trustPrompt()->answer(true);
            ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }))
                << client->lastError().value_or("");
            EXPECT_FALSE(client->trustPrompt().has_value())
                << "the pinned certificate is not asked about again";
            // The server gave up on the first handshake, so the accepted answer needs a new
            // connection. Exactly one sign-on shows that the abandoned one never carried any.
            EXPECT_EQ(server.receivedOf<client::SignOn>().size(), 1U);
            break;
        case Answer::refuse:
            client->trustPrompt()->answer(false);
            ASSERT_TRUE(eventually([&] { return client->lastError().has_value(); }));
            EXPECT_EQ(client->lastError(), std::string(ChatClient::refusedCertificateText));
            EXPECT_EQ(client->state(), ChatClient::State::signedOff);
            break;
        case Answer::signOff:
            client->signOff();
            // Gives a connection opened again by mistake time to reach the server before the count
            // is checked.
            QTest::qWait(100);
            EXPECT_EQ(client->state(), ChatClient::State::signedOff);
            EXPECT_FALSE(client->lastError().has_value());
            EXPECT_EQ(server.receivedOf<client::SignOn>().size(), 1U) << "nothing was opened again";
            break;
        }
        client->signOff();
        // The settings outlive the client of this pass. With the pin from the trust pass still in
        // place, the next client would connect without asking, and the wait for its prompt would
        // fail.
        ServerTrust::setPinned(*defaults, {});
    }
}

// No account is needed, since the handshake never completes. The prompt and the state must be
// cleared by signOff itself, before the event loop runs again; the wait afterwards shows that the
// socket's late failure does not start anything new.
TEST_F(ChatClientTest, SigningOffWhileAskedRefusesTheCertificate) {
    LoopbackServer server({.tls = TestCertificates::selfSigned()});
    auto client = makeClient();
    client->signOn(details(server, "Ada", "lovelace", true));
    ASSERT_TRUE(eventually([&] { return client->trustPrompt().has_value(); }));
    client->signOff();
    EXPECT_FALSE(client->trustPrompt().has_value());
    EXPECT_EQ(client->state(), ChatClient::State::signedOff);
    EXPECT_TRUE(ServerTrust::pinned(*defaults).empty());
    QTest::qWait(100);
    EXPECT_EQ(client->state(), ChatClient::State::signedOff);
}

TEST_F(ChatClientTest, ASystemTrustedCertificateIsNotPinnedButReplacesAnOldPin) {
    const auto authority = TestCertificates::authority();
    LoopbackServer server({.tls = TestCertificates::issuedBy(authority)});
    server.addAccount("Ada", "lovelace");
    auto client = makeClient({authority.certificate});
    client->signOn(details(server, "Ada", "lovelace", true));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_TRUE(ServerTrust::pinned(*defaults).empty());

    const std::string serverKey = "127.0.0.1:" + std::to_string(server.port());
    client->signOff();
    // Two pins are planted: an outdated one for this server and one for another. The trusted chain
    // lets the sign-on through without a question despite the mismatch, replaces the first with
    // the real fingerprint and must leave the second alone.
    ServerTrust::setPinned(*defaults, {{serverKey, "AA:BB"}, {"other:1", "CC"}});
    client->signOn(details(server, "Ada", "lovelace", true));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_FALSE(client->trustPrompt().has_value());
    EXPECT_EQ(ServerTrust::pinned(*defaults).at(serverKey).size(), 95U);
    EXPECT_EQ(ServerTrust::pinned(*defaults).at("other:1"), "CC");
}

TEST_F(ChatClientTest, AnUnansweredHeartbeatReconnectsWithBackOff) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    ASSERT_EQ(client->state(), ChatClient::State::signedOn);

    // A stalled server still receives and records messages but does not reply, so the ping arrives
    // and its answer never does.
    server.setStalled(true);
    timers.advance(30s);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Ping>().size() == 1; }));
    // The limit for an answer is 10 s after the ping: at 9 s the session still stands, and one
    // second more ends it. Testing both sides of the limit catches a wait that is too short as
    // well as one that is too long.
    timers.advance(9s);
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
    timers.advance(1s);
    EXPECT_EQ(client->state(), ChatClient::State::reconnecting);
    EXPECT_EQ(client->reconnectReason(), std::string(ChatClient::lostConnectionReason));
    EXPECT_TRUE(client->nextReconnectAt().has_value());
    EXPECT_EQ(client->connectedServer(), "127.0.0.1:" + std::to_string(server.port()));

    // Attempt 1 waits the base second (the spread is centred by the fixed random number).
    server.setStalled(false);
    // Stops one millisecond short of the delay. The real wait that follows lets a premature
    // attempt show up as a second sign-on at the server; the last millisecond then starts the
    // proper one.
    timers.advance(999ms);
    QTest::qWait(50);
    EXPECT_EQ(server.receivedOf<client::SignOn>().size(), 1U);
    timers.advance(1ms);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_EQ(server.receivedOf<client::SignOn>().size(), 2U);
    // The attempts count from the start again only once the connection has stayed up.
    EXPECT_EQ(client->reconnectAttempt(), 1);
    EXPECT_FALSE(client->reconnectReason().has_value());

    // An answered ping keeps the session.
    timers.advance(30s);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Ping>().size() == 2; }));
    // The check above shows just that the server got the ping. The answer needs real time to
    // travel back, or the 10 s advanced next would count it as missing.
    QTest::qWait(50);
    timers.advance(10s);
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
}

// A server started again afresh lists no chats and no invitations, and the client keeps none of
// those it heard before: the same invitation made anew shows once.
TEST_F(ChatClientTest, AfterTheServerStartsAgainEmptyAnInvitationShowsOnce) {
    LoopbackServer server;
    server.addAccount("Grace", "hopper");
    auto client = signedOnClient(server);
    // Reads the client's list anew on each call, so it can be polled while messages come in.
    const auto invitations = [&] {
        std::vector<std::string> names;
        for (const GroupChatInvite& invite : client->groupChats().groupChatInvites()) {
            names.push_back(utf8Of(invite.chat.name));
        }
        return names;
    };
    server.residentStartsGroupChat("Grace", "Engine Club", {"Ada"});
    ASSERT_TRUE(eventually([&] { return invitations().size() == 1; }));

    server.stop();
    // The chats are forgotten while the server is down, so the welcome after the restart lists
    // none. The client must also have noticed the loss before time is advanced, because its
    // reconnect delay does not exist until then.
    server.forgetGroupChats();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    ASSERT_TRUE(server.restart());
    timers.advance(1s);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    ASSERT_TRUE(eventually([&] { return invitations().empty(); })) << "what the server no longer lists goes";
    server.residentStartsGroupChat("Grace", "Engine Club", {"Ada"});
    // Waits for a list that is not empty, not for a size of 1: a doubled invitation then fails in
    // the comparison below with both names shown, not as a bare time-out.
    ASSERT_TRUE(eventually([&] { return !invitations().empty(); }));
    EXPECT_EQ(invitations(), std::vector<std::string>{"Engine Club"});
}

TEST_F(ChatClientTest, LostConnectionsBackOffAndARestartWaitsTwoSeconds) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    ASSERT_EQ(client->state(), ChatClient::State::signedOn);

    server.stop();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    EXPECT_EQ(client->reconnectAttempt(), 1);
    timers.advance(1s); // attempt 1 finds nothing listening: attempt 2 waits 2 s
    ASSERT_TRUE(eventually([&] { return client->reconnectAttempt() == 2; }));
    EXPECT_EQ(client->reconnectReason(), std::string(ChatClient::lostConnectionReason));
    // The server is back before the second delay is over, so a client that tried early would
    // succeed and be noticed. The delay is again tested from both sides, 1999 ms and then 1 ms.
    ASSERT_TRUE(server.restart());
    timers.advance(1999ms);
    QTest::qWait(50);
    EXPECT_EQ(client->state(), ChatClient::State::reconnecting);
    timers.advance(1ms);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));

    // An announced restart gives its own reason, which tells it apart from the plain loss above,
    // and the client waits 2 s before it tries again.
    server.announceRestart();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    EXPECT_EQ(client->reconnectReason(), std::string(ChatClient::restartingReason));
    timers.advance(1999ms);
    QTest::qWait(50);
    EXPECT_EQ(client->state(), ChatClient::State::reconnecting);
    timers.advance(1ms);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
}

TEST_F(ChatClientTest, SignOffSaysGoodbyeAndResets) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    ASSERT_EQ(client->state(), ChatClient::State::signedOn);
    client->signOff();
    // State and account data change within signOff itself. The goodbye and the closing of the
    // socket still need the event loop, which is why the checks on the server poll.
    EXPECT_EQ(client->state(), ChatClient::State::signedOff);
    EXPECT_FALSE(client->connectedServer().has_value());
    EXPECT_FALSE(client->account().accountNumber().has_value());
    EXPECT_EQ(client->account().screenName(), "Ada");
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SignOff>().size() == 1; }));
    EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));
}

TEST_F(ChatClientTest, AResidentMemberOfTheTestServerIsThereAndAnswers) {
    LoopbackServer server;
    // The callback makes Grace a member who lives in the server and replies to each message
    // without a client of her own.
    server.addAccount("Grace", "hopper").answers = [](const std::string& text) {
        return "You said: " + text;
    };
    auto client = signedOnClient(server);
    client->sendIM("Grace", "hello", {});
    // Two lines are awaited, the message sent and the reply to it. They are filed under the
    // lower-case key "grace", which may not exist yet at the first polls, so it is looked up with
    // find.
    ASSERT_TRUE(eventually([&] {
        const auto found = client->conversations().conversations().find("grace");
        return found != client->conversations().conversations().end() && found->second.size() == 2;
    }));
    const std::vector<ChatLine>& lines = client->conversations().conversations().at("grace");
    // Delivered at once, not kept for later: a resident is always present.
    EXPECT_EQ(lines[0].delivery, ChatLineDelivery::delivered());
    EXPECT_EQ(lines[1].from, "Grace");
    EXPECT_EQ(lines[1].text, "You said: hello");
}

TEST_F(ChatClientTest, RequestsWhoseReplyCannotComeAreToldSoOnce) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    auto client = makeClient();

    int lostWithoutConnection = 0;
    client->request(
        client::Ping{}, [](const ServerMessage&) { return Reply::taken; }, [&] { ++lostWithoutConnection; });
    bool askedWithoutConnection = false;
    // Without a connection, ask calls back before it returns, with no reply; the flag is checked
    // straight afterwards without letting the event loop run.
    client->ask(client::Ping{}, [&](const std::optional<ServerMessage>& reply) {
        askedWithoutConnection = !reply.has_value();
    });
    EXPECT_TRUE(askedWithoutConnection);

    client->signOn(details(server));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    // Still 1 after a successful sign-on: the early request was given up once, neither reported
    // again nor kept for sending later.
    EXPECT_EQ(lostWithoutConnection, 1);

    // A reply goes to its handler; a stalled one is lost with the connection.
    std::optional<ServerMessage> answer;
    client->ask(client::Ping{}, [&](const std::optional<ServerMessage>& reply) { answer = reply; });
    ASSERT_TRUE(eventually([&] { return answer.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<server::Pong>(*answer));

    server.setStalled(true);
    int replies = 0;
    int lost = 0;
    int askEnded = 0;
    // The comma expression counts a reply and then returns Reply::taken. The count must stay 0, as
    // the server is stalled.
    client->request(
        client::Ping{}, [&](const ServerMessage&) { return ++replies, Reply::taken; }, [&] { ++lost; });
    // A reply would add 100 and a loss adds 1, so the expected total of 1 proves one loss and no
    // reply; a reply followed by a loss would give 101.
    client->ask(client::Ping{},
                [&](const std::optional<ServerMessage>& reply) { askEnded += reply ? 100 : 1; });
    // One answered ping and the two stalled ones make 3, so the two asked for without a connection
    // never reached the server. Dropping the connection sooner could lose requests still on their
    // way.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Ping>().size() == 3; }));
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return lost == 1 && askEnded == 1; }));
    // Leaves time for a second, mistaken notification to arrive before the counts are checked for
    // good.
    QTest::qWait(50);
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(askEnded, 1);
}

TEST_F(ChatClientTest, RepliesFindTheirHandlerAcrossSplitReadsAndBadLines) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    ASSERT_EQ(client->state(), ChatClient::State::signedOn);
    // Keeps the server from answering the pings itself, so the replies the test writes by hand are
    // the first to carry these tags.
    server.setStalled(true);

    std::vector<std::string> seen;
    client->request(
        client::Ping{},
        [&](const ServerMessage& reply) {
            seen.push_back("first " + std::string(ServerCases::nameOf(reply)));
            return Reply::taken;
        },
        ChatClient::nothingWaits());
    client->request(
        client::Ping{},
        [&](const ServerMessage& reply) {
            seen.push_back("second " + std::string(ServerCases::nameOf(reply)));
            return Reply::shared; // the dispatcher sees it too
        },
        ChatClient::nothingWaits());
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Ping>().size() == 2; }));
    const auto pings = server.received();
    // Both pings were recorded last, in the order of the requests. Their tags are what a reply
    // repeats under "re", and that is how it finds its handler.
    const int64_t first = *pings[pings.size() - 2].tag;
    const int64_t second = *pings.back().tag;
    EXPECT_EQ(second, first + 1);

    const std::string frame = "{\"pong\":{},\"re\":" + std::to_string(first) + "}\n";
    // Sends just the first five characters, {"pon, without the newline that ends a message. The
    // client has to hold them back and call no handler; the wait keeps them from being read
    // together with the rest.
    server.sendRawToNewest(QByteArray::fromStdString(frame.substr(0, 5)));
    QTest::qWait(50);
    EXPECT_TRUE(seen.empty());
    // One write completes the first reply, adds a line that is not JSON and ends with an error for
    // the second request. The bad line must be skipped without closing the connection or
    // swallowing the line behind it.
    server.sendRawToNewest(QByteArray::fromStdString(
        frame.substr(5) + "{not json\n{\"error\":{\"message\":\"no\"},\"re\":" + std::to_string(second) +
        "}\n"));
    ASSERT_TRUE(eventually([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"first pong", "second error"}));
    // Handled as well: an error without a code only sets the text.
    EXPECT_EQ(client->lastError(), "no");
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
}

} // namespace
} // namespace velmorin
