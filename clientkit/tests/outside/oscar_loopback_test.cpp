// Two members' outside accounts talk through the loopback OSCAR server over real sockets.
#include "clientkit/tests/outside/outside_fixture.hpp"
#include "oscar/session/oscar_session.hpp"
#include "testing/aim/dissector_check.hpp"
#include "testing/aim/loopback_oscar_server.hpp"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace velmorin::test {
namespace {

using namespace std::chrono_literals;
using State = NetworkConnection::State;
using aimtest::LoopbackOSCARServer;

// Runs real sessions against a server in the same process. Sockets move in real time, so tests
// wait for them, while retries and quiet periods pass when a test advances the manual timers.
class OSCARLoopback : public OutsideFixture {
protected:
    void SetUp() override {
        // The server has to listen before member() asks it for its port.
        ASSERT_TRUE(server.start());
        // Each of the two has the other on the list, so each is told of the other's arrivals,
        // departures and icons.
        server.addAccount("Ann Example", "ann-pass", {{"Buddies", {"Bob Smith"}}});
        server.addAccount("Bob Smith", "bob-pass", {{"Friends", {"Ann Example"}}});
    }
    std::unique_ptr<OutsideMember> member(const std::string& name, const std::string& password) {
        // Without the scripted factory the store makes its own sessions, but it still gets the
        // fixture's timers and clock.
        return std::make_unique<OutsideMember>(services(false), name, AIMProtocol::oscar, server.port(),
                                               password);
    }

    // Every frame the server saw both ways, read by tshark's own dissector.
    void expectFramesDissect(const std::string& name) {
        // Split by direction, since the dissector check is told which side sent the frames.
        std::vector<QByteArray> sent;
        std::vector<QByteArray> answered;
        for (const auto& frame : server.frames()) {
            (frame.fromClient ? sent : answered).push_back(frame.bytes);
        }
        expectDissectsCleanly(sent, name + "-client", Sender::client);
        expectDissectsCleanly(answered, name + "-server", Sender::server);
    }

    // Outlives the members, which are locals of the test bodies and hold connections to it.
    LoopbackOSCARServer server;
};

TEST_F(OSCARLoopback, TwoMembersSignOnAndTalk) {
    auto ann = member("Ann Example", "ann-pass");
    auto bob = member("Bob Smith", "bob-pass");
    ann->networks->velmorinDidSignOn();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }))
        << ann->connection().state().text.sent();
    EXPECT_EQ(ann->connection().groups(), (std::vector<OSCARGroup>{{"Buddies", {"Bob Smith"}}}));
    EXPECT_EQ(ann->connection().screenName(), "Ann Example");

    // Takes Ann past the quiet period that follows her own sign-on. Without this step Bob's
    // arrival would fall inside it and play no door sound.
    timers.advance(6s);
    bob->networks->velmorinDidSignOn();
    ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    // Buddies are keyed by normalised name, lower case and without spaces, so Bob Smith is
    // bobsmith. contains() comes first because at() throws for a key that is not there.
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) {
        return c.buddies().contains("bobsmith") && c.buddies().at("bobsmith").online;
    }));
    EXPECT_EQ(ann->sounds->played, (std::vector<SoundEvent>{SoundEvent::doorOpen}))
        << "after the quiet period";
    EXPECT_TRUE(bob->sounds->played.empty()) << "Ann was there when Bob's list arrived";

    ann->connection().sendIM("bobsmith", "hello bob");
    ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.conversations().contains("annexample"); }));
    EXPECT_EQ(bob->connection().conversations().at("annexample")[0].text, "hello bob");
    EXPECT_EQ(bob->connection().conversations().at("annexample")[0].from, "Ann Example");
    // The line is in the conversation from the moment it is sent. What arrives later is the
    // server's word on it, so the wait is for the delivery to change.
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) {
        return c.conversations().at("bobsmith")[0].delivery == ChatLine::Delivery::delivered();
    }));

    // A buddy-list edit the server accepts raises no problem.
    EXPECT_EQ(ann->connection().addBuddy("Cy Press", std::string("Buddies")), std::nullopt);
    // addBuddy() returning nothing means the edit could be sent. The list is checked by waiting
    // until the group holds both Bob and Cy.
    ASSERT_TRUE(ann->waitFor(
        [](NetworkConnection& c) { return !c.groups().empty() && c.groups()[0].buddies.size() == 2; }));
    EXPECT_EQ(ann->connection().problem(), std::nullopt);

    bob->connection().setTyping("annexample", true);
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.typing().contains("bobsmith"); }));
    bob->connection().sendIM("annexample", "hi ann");
    // Two lines make Ann's side of the talk complete so far: her own and Bob's answer.
    ASSERT_TRUE(
        ann->waitFor([](NetworkConnection& c) { return c.conversations().at("bobsmith").size() == 2; }));
    EXPECT_TRUE(ann->connection().typing().empty()) << "a message ends the typing notice";

    // Bob leaves; Ann's next message waits on the server for him.
    bob->networks->velmorinDidSignOff();
    // Ann has to have seen him go before she writes, so that the message is sent to a member who
    // is away from the server.
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return !c.buddies().at("bobsmith").online; }));
    ann->connection().sendIM("bobsmith", "see you later");
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) {
        return c.conversations().at("bobsmith").back().delivery == ChatLine::Delivery::stored();
    }));
    EXPECT_EQ(server.storedFor("Bob Smith"), 1U);
    bob->networks->velmorinDidSignOn();
    // Bob's conversation survives his sign-off, so the stored message comes in as its third line,
    // after "hello bob" and "hi ann".
    ASSERT_TRUE(
        bob->waitFor([](NetworkConnection& c) { return c.conversations().at("annexample").size() == 3; }));
    EXPECT_TRUE(bob->connection().conversations().at("annexample").back().arrivedOffline);
    EXPECT_EQ(bob->connection().conversations().at("annexample").back().text, "see you later");

    expectFramesDissect("talk");
}

// The arrivals (0x03/0x0B) the server sent to one member about another.
int arrivalsSent(const LoopbackOSCARServer& server, const std::string& to, const std::string& about) {
    int count = 0;
    for (const auto& frame : server.frames()) {
        QByteArray bytes = frame.bytes;
        const auto flap = aimtest::takeFlap(bytes);
        const auto snac = flap ? aimtest::parseSnac(flap->payload) : std::nullopt;
        // Compares frame.member as it stands and normalises the name in the body, so both
        // arguments are normalised keys such as "bobsmith", not screen names.
        if (!frame.fromClient && frame.member == to && snac && snac->family == 0x03 &&
            snac->subtype == 0x0B) {
            // The body of an arrival opens with the screen name, a string with a one-byte length,
            // and nothing after it is needed here.
            aimtest::Reader reader{snac->body};
            count += aimtest::key(reader.string8()) == about ? 1 : 0;
        }
    }
    return count;
}

TEST_F(OSCARLoopback, AnInvisibleBuddyLooksSignedOff) {
    auto ann = member("Ann Example", "ann-pass");
    auto bob = member("Bob Smith", "bob-pass");
    ann->networks->velmorinDidSignOn();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }));

    // Invisible from the start: the server takes Bob's status before his sign-on completes.
    bob->networks->setVelmorinInvisible(true);
    bob->networks->velmorinDidSignOn();
    // Asks the server, because Ann is to be told nothing and so gives the test nothing to wait
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.isOnline("Bob Smith"); }, waitMs));
    ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) {
        return c.buddies().contains("annexample") && c.buddies().at("annexample").online;
    })) << "an invisible member still sees the others";
    // Counted after Bob has seen Ann online. By then the server has worked through his sign-on, so
    // a zero is not just a look taken too early.
    EXPECT_EQ(arrivalsSent(server, "annexample", "bobsmith"), 0);
    // Ann may have no entry for Bob or one marked offline; either way he looks signed off.
    EXPECT_FALSE(ann->connection().buddies().contains("bobsmith") &&
                 ann->connection().buddies().at("bobsmith").online);

    // Builds the condition for waitFor(). The inner lambda copies the flag, since the outer call
    // has returned by the time it runs.
    auto bobOnline = [](bool online) {
        return [online](NetworkConnection& c) {
            return c.buddies().contains("bobsmith") && c.buddies().at("bobsmith").online == online;
        };
    };
    bob->networks->setVelmorinInvisible(false);
    ASSERT_TRUE(ann->waitFor(bobOnline(true))) << "visible again reads as an arrival";
    bob->networks->setVelmorinInvisible(true);
    ASSERT_TRUE(ann->waitFor(bobOnline(false))) << "going invisible reads as leaving";
    bob->networks->setVelmorinInvisible(false);
    ASSERT_TRUE(ann->waitFor(bobOnline(true)));
    EXPECT_TRUE(bob->connection().isOnline()) << "invisibility never signed Bob off";
}

TEST_F(OSCARLoopback, AnIconSetByOneIsFetchedByTheOther) {
    auto ann = member("Ann Example", "ann-pass");
    auto bob = member("Bob Smith", "bob-pass");
    // Bob is online before Ann sets her icon, so the change reaches him as an announcement.
    bob->networks->velmorinDidSignOn();
    ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    ann->networks->velmorinDidSignOn();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    // The time makes the picture new in each run. Cached icons are files named by their hash, and
    // one left from an earlier run could otherwise be shown without being fetched.
    const QByteArray icon = "GIF89a " + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    ann->connection().setIcon(icon);
    ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.icons().contains("annexample"); }))
        << "uploaded by Ann over the icon link, announced to Bob and fetched by him";
    const QString file = bob->connection().icons().at("annexample");
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), icon);
    QProcess md5sum;
    // md5sum prints the hash, a gap and the path, so the part before the first space is the hash.
    // Using a separate tool checks the name independently of the client's own hashing.
    md5sum.start("md5sum", {file});
    ASSERT_TRUE(md5sum.waitForFinished());
    EXPECT_EQ(QString::fromLatin1(md5sum.readAllStandardOutput()).section(' ', 0, 0),
              QFileInfo(file).fileName())
        << "the file is named by its md5sum";
    expectFramesDissect("icons");
}

TEST_F(OSCARLoopback, AWrongPasswordFailsWithoutRetry) {
    auto ann = member("Ann Example", "not-it");
    ann->networks->velmorinDidSignOn();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.state().kind == State::Kind::failed; }));
    EXPECT_EQ(ann->connection().state().retryAt, std::nullopt);
    EXPECT_EQ(server.refusals(), 1);
    // Ten minutes lie far beyond the first retry delays of 15 and 30 seconds, and the 50 real
    // milliseconds give the sockets a chance to show an attempt that should not happen.
    timers.advance(10min);
    QTest::qWait(50);
    EXPECT_EQ(ann->connection().state().kind, State::Kind::failed);
}

TEST_F(OSCARLoopback, RetriesWhileTheServerIsDown) {
    auto ann = member("Ann Example", "ann-pass");
    ann->networks->velmorinDidSignOn();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    server.stop();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.state().retryAt.has_value(); }));
    // The fixture's clock stands still while the timers advance, so retryAt is now plus the next
    // delay alone and not the sum of the delays gone by.
    EXPECT_EQ(ann->connection().state().retryAt, now + 15s);
    // Each failed attempt doubles the delay: after 15 seconds the next is due in 30, after 30 in
    // 60. Waiting for the doubled value also shows that the attempt was made and failed.
    for (const auto delay : {15s, 30s}) {
        timers.advance(delay);
        ASSERT_TRUE(ann->waitFor([&](NetworkConnection& c) {
            return c.state().retryAt && *c.state().retryAt == now + 2 * delay;
        })) << ann->connection().state().text.sent();
    }
    // Back up before the 60-second timer fires, so that attempt succeeds and the retry count
    // returns to 0.
    ASSERT_TRUE(server.restart());
    timers.advance(60s);
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    EXPECT_EQ(ann->connection().retryAttempt(), 0);
}

TEST_F(OSCARLoopback, ASilentServerFailsTheSignOnAfterAMinuteAndIsRetried) {
    // It takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Holds the accepted sockets open, which is what makes the server silent and not gone. They
    // are also children of silent; the vector is declared after it and destroyed first, so each
    // socket is deleted once.
    std::vector<std::unique_ptr<QTcpSocket>> taken;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection()) {
            taken.emplace_back(socket);
        }
    });
    OutsideMember ann(services(false), "Ann Example", AIMProtocol::oscar, silent.serverPort(), "ann-pass");
    ann.networks->velmorinDidSignOn();
    const struct {
        // Connections taken in total by this round, not in this round alone.
        std::size_t connections;
        std::chrono::seconds retryDelay;
    } rounds[] = {{1, 15s}, {2, 30s}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.connections);
        const auto retryDelay = round.retryDelay;
        ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() == round.connections; }, waitMs));
        // The limit runs on the manual timers: at 59 seconds the sign-on is still connecting, and
        // one second more fails it. The short real wait lets an early failure come to light.
        timers.advance(59s);
        QTest::qWait(20);
        EXPECT_EQ(ann.connection().state().kind, State::Kind::connecting);
        timers.advance(1s);
        ASSERT_TRUE(ann.waitFor([](NetworkConnection& c) { return c.state().kind == State::Kind::failed; }));
        EXPECT_EQ(ann.connection().state().text.sent(), "Couldn't reach the server: No answer in 60 seconds");
        EXPECT_EQ(ann.connection().state().retryAt, now + retryDelay);
        // Seen from the server's end, so the client must really have closed its socket; otherwise
        // each retry would leave another one open.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return taken.back()->state() != QAbstractSocket::ConnectedState; }, waitMs))
            << "the silent connection is closed";
        // Fires the retry that the next round counts as its connection. After the last round a
        // third attempt is left under way and ends with the test.
        timers.advance(retryDelay);
        ASSERT_TRUE(
            ann.waitFor([](NetworkConnection& c) { return c.state().kind == State::Kind::connecting; }));
    }
}

TEST_F(OSCARLoopback, ABurstFromManySendersIsHandledWholeInSlices) {
    auto ann = member("Ann Example", "ann-pass");
    ann->networks->velmorinDidSignOn();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    // The senders are not on Ann's list, so their conversations fall under the cap for strangers
    // that the helper checks.
    expectBurstHandledInSlices(*ann, [&](const std::string& from, const std::string& text) {
        server.sendIMFrom(from, "Ann Example", text);
    });
}

TEST_F(OSCARLoopback, AHundredThousandListInsertsLeaveTheListAtItsCap) {
    auto ann = member("Ann Example", "ann-pass");
    ann->networks->velmorinDidSignOn();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    // Each insert a new item, a thousand to a SNAC, then an IM that comes after them all.
    constexpr int inserts = 100'000;
    constexpr int perSNAC = 1'000;
    for (int first = 0; first < inserts; first += perSNAC) {
        aimtest::Writer items;
        for (int i = first; i < first + perSNAC; ++i) {
            // An item is its name, group id, item id, type and the length of its extra data. Item
            // ids run from 1 to 30,000 and then the group id goes up, so they fit 16 bits and no
            // pair repeats: i = 65,000 gets group 4 and item 5,001.
            items.string16(fmt::format("Pushed{:06}", i))
                .u16(static_cast<uint16_t>(2 + i / 30'000))
                .u16(static_cast<uint16_t>(1 + i % 30'000))
                .u16(0)
                .u16(0);
        }
        server.sendSnacTo("Ann Example", 0x13, 0x08, items.bytes);
    }
    server.sendIMFrom("Bob Smith", "Ann Example", "after the inserts");
    // Generous: on a loaded machine the sanitized build takes a while over them.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ann->connection().conversations().contains("bobsmith"); }, 120'000));
    const NetworkConnection& connection = ann->connection();
    EXPECT_LE(listEntries(connection), OSCARSession::maxListEntries);
    // The upper bound alone would also hold if every insert were refused. With a cap of 1,000, for
    // example, the list would have to show between 997 and 1,000 entries.
    EXPECT_GE(listEntries(connection), OSCARSession::maxListEntries - 3)
        << "the inserts under the cap are taken";
    EXPECT_EQ(connection.groups().at(0), (OSCARGroup{"Buddies", {"Bob Smith"}}))
        << "what the member had is kept";
    EXPECT_LE(connection.buddies().size(), OSCARSession::maxListEntries);
    EXPECT_EQ(connection.problem(), std::nullopt) << "said in the diagnostic log, not to the member";
}

TEST_F(OSCARLoopback, AFrameTheSessionCannotUseIsReported) {
    auto ann = member("Ann Example", "ann-pass");
    std::vector<std::pair<std::string, std::vector<NetworkMiss>>> reports;
    ann->networks->setMissReporter(
        [&](const std::string& network, const std::string& protocol, const std::vector<NetworkMiss>& misses) {
            reports.emplace_back(network + " " + protocol, misses);
            return true;
        });
    ann->networks->velmorinDidSignOn();
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    // A SNAC on FLAP channel 2, the one for data, with a family and subtype the session has no
    // handler for.
    server.inject("Ann Example", aimtest::flap(2, 7, aimtest::snacBytes(0x0005, 0x0001, 0, "?")));
    // The frame comes over a socket, so the test first waits for the miss to be noted. Advancing
    // the timers before that would pass the ten seconds before they had begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ann->networks->unreported().empty(); }, waitMs));
    timers.advance(10s);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].first, "other oscar");
    EXPECT_EQ(reports[0].second, (std::vector<NetworkMiss>{{"unhandled", "0x05/0x01", "online"}}));
    // A frame that cannot be used is noted and skipped; it does not cost the member the
    // connection.
    EXPECT_TRUE(ann->connection().isOnline());
}

} // namespace
} // namespace velmorin::test
