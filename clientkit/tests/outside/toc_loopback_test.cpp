// Two members' TOC accounts talk through the loopback TOC server over real sockets.
#include "clientkit/tests/outside/outside_fixture.hpp"
#include "oscar/toc/toc_session.hpp"
#include "testing/aim/loopback_toc_server.hpp"

#include "build_info.hpp"

#include <QTest>

#include <algorithm>

namespace velmorin::test {
namespace {

using namespace std::chrono_literals;
using State = NetworkConnection::State;
using aimtest::LoopbackTOCServer;

constexpr int tocWaitMs = OutsideMember::waitMs;

class TOCLoopback : public OutsideFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        server.addAccount("Tia Toc", "tia-pass", {{"Pals", {"Ron Toc"}}}, "Tia's profile");
        server.addAccount("Ron Toc", "ron-pass", {{"Pals", {"Tia Toc"}}});
    }
    std::unique_ptr<OutsideMember> member(const std::string& name, const std::string& password) {
        return std::make_unique<OutsideMember>(services(false), name, AIMProtocol::toc, server.port(),
                                               password);
    }

    // The login names the build's authorizer host when one is set, else the account's own.
    LoopbackTOCServer server{
        build_info::tocAuthorizerHost.empty() ? "127.0.0.1" : std::string(build_info::tocAuthorizerHost)};
};

TEST_F(TOCLoopback, TwoMembersSignOnAndTalk) {
    auto tia = member("Tia Toc", "tia-pass");
    auto ron = member("Ron Toc", "ron-pass");
    tia->networks->velmorinDidSignOn();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.isOnline(); }))
        << tia->connection().state().text.sent();
    EXPECT_EQ(tia->connection().groups(), (std::vector<OSCARGroup>{{"Pals", {"Ron Toc"}}}));
    EXPECT_EQ(tia->connection().screenName(), "Tia Toc");
    timers.advance(6s);
    ron->networks->velmorinDidSignOn();
    ASSERT_TRUE(ron->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) {
        return c.buddies().contains("rontoc") && c.buddies().at("rontoc").online;
    }));
    EXPECT_EQ(tia->sounds->played, (std::vector<SoundEvent>{SoundEvent::doorOpen}));

    tia->connection().sendIM("rontoc", "hello <ron> & co");
    ASSERT_TRUE(ron->waitFor([](NetworkConnection& c) { return c.conversations().contains("tiatoc"); }));
    EXPECT_EQ(ron->connection().conversations().at("tiatoc")[0].text, "hello <ron> & co");
    EXPECT_EQ(tia->connection().conversations().at("rontoc")[0].delivery, ChatLine::Delivery::delivered());

    // A buddy added on the server shows in the list the server sends back.
    EXPECT_EQ(tia->connection().addBuddy("Zed Toc", "Pals"), std::nullopt);
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) {
        return c.groups() == std::vector<OSCARGroup>{{"Pals", {"Ron Toc", "Zed Toc"}}};
    })) << ::testing::PrintToString(tia->connection().groups().size());

    ron->connection().setTyping("tiatoc", true);
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.typing().contains("rontoc"); }));

    ron->connection().fetchInfo("tiatoc");
    ASSERT_TRUE(ron->waitFor([](NetworkConnection& c) {
        return c.infos().contains("tiatoc") &&
               std::holds_alternative<OSCARInfo>(c.infos().at("tiatoc").value);
    })) << "the info page comes over a link to the same port";
    const auto profile = std::get<OSCARInfo>(ron->connection().infos().at("tiatoc").value).profile;
    ASSERT_TRUE(profile);
    EXPECT_NE(profile->find("Tia's profile"), std::string::npos) << *profile;

    // TOC cannot be invisible, and an offline buddy's IM is refused by the server.
    ron->networks->setVelmorinInvisible(true);
    EXPECT_FALSE(ron->connection().invisible());
    ron->networks->velmorinDidSignOff();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return !c.buddies().at("rontoc").online; }));
    tia->connection().sendIM("rontoc", "are you there?");
    // The refusal marks that IM, after its line first showed it sent, and not the one that went through.
    const ChatLine::Delivery refused = ChatLine::Delivery::failed("Ron Toc isn't signed on.");
    ASSERT_TRUE(tia->waitFor([&](NetworkConnection& c) {
        const auto& lines = c.conversations().at("rontoc");
        return std::any_of(lines.begin(), lines.end(), [&](const ChatLine& line) {
            return line.text == "are you there?" && line.delivery == refused;
        });
    }));
    EXPECT_EQ(tia->connection().conversations().at("rontoc")[0].delivery, ChatLine::Delivery::delivered());
    EXPECT_FALSE(tia->connection().problem().has_value());
    // An add whose command can't be written says so to the sheet instead of closing it on nothing.
    EXPECT_EQ(tia->connection().addBuddy(std::string(TOCSession::maxCommand, 'z'), "Pals"),
              Sentence("The buddy list is too large to change."));
    EXPECT_EQ(tia->connection().groups(), (std::vector<OSCARGroup>{{"Pals", {"Ron Toc", "Zed Toc"}}}));
}

// A refusal names no IM: the one a buddy took before leaving stays delivered when the profile asked
// after it is refused, and the buddy's own spelling stays through an update in the network's normalised
// form and through the sign-off that empties the list.
TEST_F(TOCLoopback, TheIMThatWentThroughAndTheBuddysSpellingOutlastWhatFollows) {
    auto tia = member("Tia Toc", "tia-pass");
    auto ron = member("Ron Toc", "ron-pass");
    tia->networks->velmorinDidSignOn();
    ron->networks->velmorinDidSignOn();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) {
        return c.buddies().contains("rontoc") && c.buddies().at("rontoc").online;
    }));
    tia->connection().sendIM("rontoc", "took it");
    ASSERT_TRUE(ron->waitFor([](NetworkConnection& c) { return c.conversations().contains("tiatoc"); }));
    ron->networks->velmorinDidSignOff();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return !c.buddies().at("rontoc").online; }));
    tia->connection().fetchInfo("rontoc");
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) {
        return std::holds_alternative<NetworkInfo::Unavailable>(c.infos().at("rontoc").value);
    }));
    EXPECT_EQ(std::get<NetworkInfo::Unavailable>(tia->connection().infos().at("rontoc").value).reason.sent(),
              "Ron Toc isn't signed on.");
    EXPECT_EQ(tia->connection().conversations().at("rontoc").back().delivery,
              ChatLine::Delivery::delivered());
    EXPECT_FALSE(tia->connection().problem().has_value());

    // An update in the normalised form changes the presence, not the name.
    server.inject("Tia Toc", "UPDATE_BUDDY2:rontoc:T:0:0:5: O :0");
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.buddies().at("rontoc").online; }));
    EXPECT_EQ(tia->connection().buddies().at("rontoc").name, "Ron Toc");
    EXPECT_EQ(tia->connection().displayName("rontoc"), "Ron Toc");
    // A spelling of its own is the buddy's new one.
    server.inject("Tia Toc", "UPDATE_BUDDY2:RonToc:T:0:0:0: O :0");
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.buddies().at("rontoc").name == "RonToc"; }));
    tia->networks->velmorinDidSignOff();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.buddies().empty(); }));
    EXPECT_EQ(tia->connection().displayName("rontoc"), "RonToc");
    EXPECT_EQ(tia->connection().displayName("nobodyknown"), "nobodyknown");
}

TEST_F(TOCLoopback, AWrongPasswordFailsWithoutRetryAndALostServerIsRetried) {
    auto wrong = member("Ron Toc", "nope");
    wrong->networks->velmorinDidSignOn();
    ASSERT_TRUE(wrong->waitFor([](NetworkConnection& c) { return c.state().kind == State::Kind::failed; }));
    EXPECT_EQ(wrong->connection().state().retryAt, std::nullopt);
    EXPECT_EQ(server.refusals(), 1);

    auto tia = member("Tia Toc", "tia-pass");
    tia->networks->velmorinDidSignOn();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    server.stop();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.state().retryAt.has_value(); }));
    EXPECT_EQ(tia->connection().state().retryAt, now + 15s);
    ASSERT_TRUE(server.restart());
    timers.advance(15s);
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
}

TEST_F(TOCLoopback, AnUnknownLineIsReported) {
    auto tia = member("Tia Toc", "tia-pass");
    std::vector<std::string> reported;
    tia->networks->setMissReporter(
        [&](const std::string& network, const std::string& protocol, const std::vector<NetworkMiss>& misses) {
            for (const NetworkMiss& miss : misses) {
                reported.push_back(network + " " + protocol + " " + miss.kind + " " + miss.command + " " +
                                   miss.phase);
            }
            return true;
        });
    tia->networks->velmorinDidSignOn();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    server.inject("Tia Toc", "CHAT_IN_SECRET:1:x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tia->networks->unreported().empty(); }, tocWaitMs));
    timers.advance(10s);
    EXPECT_EQ(reported, (std::vector<std::string>{"other toc unhandled CHAT_IN_SECRET online"}));
}

TEST_F(TOCLoopback, ABurstFromManySendersIsHandledWholeInSlices) {
    auto tia = member("Tia Toc", "tia-pass");
    tia->networks->velmorinDidSignOn();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    expectBurstHandledInSlices(*tia, [&](const std::string& from, const std::string& text) {
        server.inject("Tia Toc", "IM_IN2:" + from + ":F:F:" + text);
    });
}

TEST_F(TOCLoopback, AHundredThousandBuddiesInListsAndInsertsLeaveTheListAtItsCap) {
    auto tia = member("Tia Toc", "tia-pass");
    tia->networks->velmorinDidSignOn();
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    constexpr std::size_t cap = TOCSession::maxListEntries;
    const NetworkConnection& connection = tia->connection();
    const auto heardFromRon = [&](const std::string& text) {
        server.inject("Tia Toc", "IM_IN2:Ron Toc:F:F:" + text);
        // Generous: on a loaded machine the sanitized build takes a while over what came before.
        return QTest::qWaitFor(
            [&] {
                const auto& lines = connection.conversations();
                return lines.contains("rontoc") && lines.at("rontoc").back().text == text;
            },
            120'000);
    };
    // 100,000 new buddies in whole lists, each more than the cap leaves room for (a frame holds about
    // 6,000 such names), each after the member's own.
    constexpr int perList = 6'000;
    for (int list = 0; list < 100'000 / perList + 1; ++list) {
        std::string config = "CONFIG2:g:Pals\nb:Ron Toc\n";
        for (int i = 0; i < perList; ++i) {
            config += fmt::format("b:{:06}\n", list * perList + i);
        }
        server.inject("Tia Toc", config);
    }
    ASSERT_TRUE(heardFromRon("after the lists"));
    EXPECT_EQ(listEntries(connection), cap);
    EXPECT_EQ(connection.groups().at(0).buddies.at(0), "Ron Toc");
    EXPECT_LE(connection.buddies().size(), cap) << "no presence is kept for a name no longer listed";

    // And 100,000 inserts of new names.
    for (int i = 0; i < 100'000; ++i) {
        server.inject("Tia Toc", fmt::format("INSERTED2:b:x:Inserted{:06}:Pals", i));
    }
    ASSERT_TRUE(heardFromRon("after the inserts"));
    EXPECT_EQ(listEntries(connection), cap);
    EXPECT_EQ(connection.groups().at(0).buddies.at(0), "Ron Toc");
    EXPECT_LE(connection.buddies().size(), cap);
    EXPECT_EQ(connection.problem(), std::nullopt);
}

TEST_F(TOCLoopback, ASignOnBehindAFloodIsNotGivenUpWhileTheServerKeepsSending) {
    // Far more IMs ahead of the buddy list than one read takes, so that reading goes on across turns.
    constexpr int early = 10'000;
    std::vector<std::string> lines;
    for (int i = 0; i < early; ++i) {
        lines.push_back(fmt::format("IM_IN2:E{:05}:F:F:early line {}", i, i));
    }
    server.sendBeforeConfig(std::move(lines));
    auto tia = member("Tia Toc", "tia-pass");
    // Each line reaches its conversation; the strangers' kept are bounded, so the lines are counted.
    std::size_t arrived = 0;
    QObject::connect(&tia->connection(), &NetworkConnection::lineAppended, [&] { ++arrived; });
    tia->networks->velmorinDidSignOn();
    const auto heard = [&] { return arrived; };
    // Forty seconds pass whenever another two thousand have been handled: more than a minute from the
    // start long before the sign-on completes, never a minute without bytes from the server.
    std::size_t seen = 0;
    int steps = 0;
    while (!tia->connection().isOnline()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard() >= seen + 2'000 || tia->connection().isOnline(); },
                                    tocWaitMs))
            << heard() << " heard; " << tia->connection().state().text.sent();
        seen = heard();
        timers.advance(40s);
        ++steps;
        ASSERT_NE(tia->connection().state().kind, State::Kind::failed)
            << tia->connection().state().text.sent();
    }
    EXPECT_GE(steps, 3) << "the sign-on was still waiting past the first minute";
    EXPECT_EQ(heard(), static_cast<std::size_t>(early));
    EXPECT_EQ(std::count(server.commands().begin(), server.commands().end(), "toc2_login"), 1)
        << "never retried";
}

} // namespace
} // namespace velmorin::test
