// Every request a member makes of an outside network ends, over real sockets to the loopback servers:
// a server that takes the request and never answers runs out with a reason, and one that answers in a
// form it shouldn't gets a clear failure or is read as it was sent.
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/outside/outside_fixture.hpp"
#include "testing/aim/loopback_oscar_server.hpp"
#include "testing/aim/loopback_toc_server.hpp"

#include "build_info.hpp"

namespace velmorin::test {
namespace {

using namespace std::chrono_literals;
using aimtest::LoopbackOSCARServer;
using aimtest::LoopbackTOCServer;

// Gives a pointer into the connection's own map, or null when there's no entry under the key. Keys
// are in the normalised form, "rontoc" for "Ron Toc". The tests look the entry up again after each
// step instead of holding the pointer while infos come and go.
const NetworkInfo* infoOf(NetworkConnection& connection, const std::string& key) {
    const auto found = connection.infos().find(key);
    return found == connection.infos().end() ? nullptr : &found->second;
}

// Nothing comes back both for a key with no entry and for an info that is loading or was answered,
// so comparing the result with a text fails in all of those cases.
std::optional<std::string> unavailableReason(NetworkConnection& connection, const std::string& key) {
    const NetworkInfo* info = infoOf(connection, key);
    if (info == nullptr) {
        return std::nullopt;
    }
    const auto* unavailable = std::get_if<NetworkInfo::Unavailable>(&info->value);
    return unavailable ? std::optional(unavailable->reason.sent()) : std::nullopt;
}

// A missing entry counts as not loading, so a false result alone doesn't show that an answer came.
bool isLoading(NetworkConnection& connection, const std::string& key) {
    const NetworkInfo* info = infoOf(connection, key);
    return info != nullptr && std::holds_alternative<NetworkInfo::Loading>(info->value);
}

class TOCRequestEnds : public OutsideFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        server.addAccount("Tia Toc", "tia-pass", {{"Pals", {"Ron Toc"}}});
        server.addAccount("Ron Toc", "ron-pass", {{"Pals", {"Tia Toc"}}}, "Ron's profile");
        ron = std::make_unique<OutsideMember>(services(false), "Ron Toc", AIMProtocol::toc, server.port(),
                                              "ron-pass");
        ron->networks->velmorinDidSignOn();
        ASSERT_TRUE(ron->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
        tia = std::make_unique<OutsideMember>(services(false), "Tia Toc", AIMProtocol::toc, server.port(),
                                              "tia-pass");
        tia->networks->velmorinDidSignOn();
        ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
    }
    // Tia asks for Ron's info and the server has heard the request.
    void askForRon() {
        // The server's log of commands grows through a whole test, so the wait is for one more
        // than were there before: with two requests logged, it ends at the third. Without this
        // count a second call would be satisfied by an earlier request.
        const auto asked = std::count(server.commands().begin(), server.commands().end(), "toc_get_info");
        tia->connection().fetchInfo("rontoc");
        ASSERT_TRUE(velmorin::testing::eventually([&] {
            return std::count(server.commands().begin(), server.commands().end(), "toc_get_info") > asked;
        }));
    }

    LoopbackTOCServer server{
        build_info::tocAuthorizerHost.empty() ? "127.0.0.1" : std::string(build_info::tocAuthorizerHost)};
    // Members are destroyed in reverse order of declaration, so both of these go before the server
    // they are connected to.
    std::unique_ptr<OutsideMember> ron;
    std::unique_ptr<OutsideMember> tia;
};

TEST_F(TOCRequestEnds, AnInfoTheServerNeverAnswersRunsOutAndSaysSo) {
    // Returning no value makes the server take the request and stay silent. An empty handler, set
    // further down, gives it back its ordinary answers.
    server.answerInfoWith([](const std::string&) { return std::nullopt; });
    askForRon();
    EXPECT_TRUE(isLoading(tia->connection(), "rontoc"));
    // The test moves the clock itself, so no real minute passes. Stopping one second short and
    // then adding that second checks both sides of the limit: still loading at 59 seconds, ended
    // at 60.
    timers.advance(NetworkConnection::answerTimeout - 1s);
    EXPECT_TRUE(isLoading(tia->connection(), "rontoc")) << "not before its time";
    timers.advance(1s);
    EXPECT_EQ(unavailableReason(tia->connection(), "rontoc"), "No answer from 127.0.0.1 in 60 seconds.");

    // Asked again of a server that answers again, the info comes.
    server.answerInfoWith({});
    tia->connection().fetchInfo("rontoc");
    ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) {
        return c.infos().contains("rontoc") &&
               std::holds_alternative<OSCARInfo>(c.infos().at("rontoc").value);
    }));
    // Two more full timeouts, 120 seconds, go by here, so a timer left running by the answered
    // request would have fired and replaced the info.
    timers.advance(NetworkConnection::answerTimeout * 2);
    EXPECT_TRUE(std::holds_alternative<OSCARInfo>(infoOf(tia->connection(), "rontoc")->value))
        << "an answered request doesn't run out later";
}

TEST_F(TOCRequestEnds, AnswersInFormsTheyShouldntHaveAnEndAndAreReadWhereTheyCanBe) {
    struct Case {
        const char* what;
        std::string answer;
        // The reason the info ends with; none when the page is fetched and read.
        std::optional<std::string> reason;
    };
    // The first three answers name the user in a way that can be read, even after the escape %zz,
    // which isn't hexadecimal, and lead to a page. The other three end without a page being
    // fetched.
    const std::vector<Case> cases{
        {"a name not %-encoded", "GOTO_URL:profile:info?user=Ron Toc", std::nullopt},
        {"a name %-encoded", "GOTO_URL:profile:info?user=Ron%20Toc", std::nullopt},
        {"a name with a broken escape", "GOTO_URL:profile:info?cookie=%zz&user=Ron Toc", std::nullopt},
        {"no name", "GOTO_URL:profile:info?cookie=1",
         "Couldn't get Ron Toc's profile: the server's answer couldn't be read."},
        {"no query", "GOTO_URL:profile:info",
         "Couldn't get Ron Toc's profile: the server's answer couldn't be read."},
        {"a refusal", "ERROR:901:rontoc", "Ron Toc isn't signed on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The handler refers to the case in the vector, which outlives the loop, so the reference
        // holds until the next pass sets a new handler.
        server.answerInfoWith([&c](const std::string&) { return c.answer; });
        askForRon();
        // This only says that the request is over. Whether it ended with a reason or with a
        // profile is told apart below.
        ASSERT_TRUE(tia->waitFor([](NetworkConnection& c) { return !isLoading(c, "rontoc"); }));
        if (c.reason) {
            EXPECT_EQ(unavailableReason(tia->connection(), "rontoc"), c.reason);
        } else {
            const auto* info = std::get_if<OSCARInfo>(&infoOf(tia->connection(), "rontoc")->value);
            ASSERT_NE(info, nullptr) << unavailableReason(tia->connection(), "rontoc").value_or("");
            EXPECT_NE(info->profile.value_or("").find("Ron's profile"), std::string::npos);
        }
    }
    // Each page was asked for in one request line, whatever the server wrote in its address.
    for (const std::string& request : server.pageRequests()) {
        // A good line has exactly two spaces, one after GET and one before HTTP/1.0. "Ron Toc"
        // copied unencoded into the address would add a third.
        EXPECT_TRUE(request.starts_with("GET /info?") && request.ends_with(" HTTP/1.0") &&
                    std::count(request.begin(), request.end(), ' ') == 2)
            << request;
    }
    // One page for each of the three cases without a reason. The count also keeps the loop above
    // from passing because there was nothing to look at.
    EXPECT_EQ(server.pageRequests().size(), 3u);
}

TEST_F(TOCRequestEnds, AnInfoLoadingWhenTheConnectionEndsEndsWithIt) {
    server.answerInfoWith([](const std::string&) { return std::nullopt; });
    askForRon();
    // Neither a wait nor a step of the clock follows, so the sign-off itself has to end the info
    // before it returns.
    tia->networks->velmorinDidSignOff();
    EXPECT_EQ(unavailableReason(tia->connection(), "rontoc"), "You're not signed on to 127.0.0.1.");
}

class OSCARRequestEnds : public OutsideFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        server.addAccount("Ann Example", "ann-pass", {{"Buddies", {"Bob Smith"}}});
        server.addAccount("Bob Smith", "bob-pass", {{"Friends", {"Ann Example"}}});
        bob = std::make_unique<OutsideMember>(services(false), "Bob Smith", AIMProtocol::oscar, server.port(),
                                              "bob-pass");
        bob->networks->velmorinDidSignOn();
        ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
        ann = std::make_unique<OutsideMember>(services(false), "Ann Example", AIMProtocol::oscar,
                                              server.port(), "ann-pass");
        ann->networks->velmorinDidSignOn();
        // Being online isn't enough here: Ann must also have heard that Bob is, since the tests
        // send him IMs. Looking for the key first matters, because at() throws on a missing one.
        ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) {
            return c.isOnline() && c.buddies().contains("bobsmith") && c.buddies().at("bobsmith").online;
        }));
    }
    // How many SNACs of the family and subtype members sent.
    int sent(uint16_t family, uint16_t subtype) const {
        return static_cast<int>(
            std::count_if(server.frames().begin(), server.frames().end(), [&](const auto& f) {
                // The cast keeps a byte of 0x80 or more from turning negative and spoiling the
                // shifts below.
                const auto at = [&](int i) { return static_cast<uint8_t>(f.bytes.at(i)); };
                // The FLAP header takes six bytes, with the channel at 1, where 2 carries SNACs.
                // The family follows at 6 and 7 and the subtype at 8 and 9, high byte first, so 00
                // 02 00 05 reads as family 2, subtype 5. The size is checked before any byte is
                // read. Frames from Ann and Bob count alike.
                return f.fromClient && f.bytes.size() >= 10 && at(1) == 2 && (at(6) << 8 | at(7)) == family &&
                       (at(8) << 8 | at(9)) == subtype;
            }));
    }

    LoopbackOSCARServer server;
    std::unique_ptr<OutsideMember> bob;
    std::unique_ptr<OutsideMember> ann;
};

TEST_F(OSCARRequestEnds, AnInfoAndAnIMTheServerNeverAnswersRunOutAndSaySo) {
    server.keepSilent({.info = true, .imAcks = true});
    const int queries = sent(0x02, 0x05);
    ann->connection().fetchInfo("bobsmith");
    ann->connection().sendIM("bobsmith", "are you there?");
    // Both requests must have reached the server before the clock moves, or the test wouldn't show
    // a server that heard them and kept quiet.
    ASSERT_TRUE(
        velmorin::testing::eventually([&] { return sent(0x02, 0x05) > queries && sent(0x04, 0x06) > 0; }));
    // The IM itself reached Bob; only its acknowledgement never came.
    ASSERT_TRUE(bob->waitFor([](NetworkConnection& c) { return c.conversations().contains("annexample"); }));
    // Reads the last line anew at each call and returns a copy, so the same lambda shows the
    // delivery before and after the timeout.
    const auto line = [&] { return ann->connection().conversations().at("bobsmith").back(); };
    EXPECT_EQ(line().delivery, ChatLine::Delivery::sending());
    EXPECT_TRUE(isLoading(ann->connection(), "bobsmith"));

    // One step runs out both requests, and each must carry the same reason.
    timers.advance(NetworkConnection::answerTimeout);
    const std::string reason = "No answer from 127.0.0.1 in 60 seconds.";
    EXPECT_EQ(unavailableReason(ann->connection(), "bobsmith"), reason);
    EXPECT_EQ(line().delivery.state(), ChatLine::Delivery::State::failed);
    EXPECT_EQ(line().delivery.reason().sent(), reason);
    EXPECT_TRUE(ann->connection().isOnline()) << "a request running out is no reason to sign off";
}

// A session that ends, by the member's sign-off or by the server going away, ends what it was asked:
// the info says the account is off, the IM that it wasn't delivered.
TEST_F(OSCARRequestEnds, AnInfoAndAnIMWaitingWhenTheSessionEndsEndWithIt) {
    server.keepSilent({.info = true, .imAcks = true});
    // The sign-off comes first because the other pass stops the server, after which Ann couldn't
    // sign on again.
    for (const bool serverGoes : {false, true}) {
        SCOPED_TRACE(serverGoes ? "the server goes away" : "the member signs off");
        if (!ann->connection().isOnline()) {
            ann->networks->velmorinDidSignOn();
            ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.isOnline(); }));
        }
        // On the second pass the first pass's query is already in the frames, so the count starts
        // from what is there.
        const int queries = sent(0x02, 0x05);
        ann->connection().fetchInfo("bobsmith");
        ann->connection().sendIM("bobsmith", "still there?");
        ASSERT_TRUE(velmorin::testing::eventually([&] { return sent(0x02, 0x05) > queries; }));
        if (serverGoes) {
            server.stop();
            // The client learns of a stopped server only through its socket, so this needs a wait,
            // while a sign-off takes effect at once.
            ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return !c.isOnline(); }));
        } else {
            ann->networks->velmorinDidSignOff();
        }
        EXPECT_EQ(unavailableReason(ann->connection(), "bobsmith"), "You're not signed on to 127.0.0.1.");
        // The conversation keeps the line from the earlier pass, so only the last one belongs to
        // this session.
        EXPECT_EQ(ann->connection().conversations().at("bobsmith").back().delivery,
                  ChatLine::Delivery::failed("Signed off."));
        // A timer that outlived the session would fire within this step and put the "No answer"
        // text in place of the signed-off reason.
        timers.advance(NetworkConnection::answerTimeout);
        EXPECT_EQ(unavailableReason(ann->connection(), "bobsmith"), "You're not signed on to 127.0.0.1.")
            << "nothing of the ended session runs out later";
    }
}

} // namespace
} // namespace velmorin::test
