// Adding buddies, the profiles of others, blocking and buddy requests against the loopback server: what goes
// out, which answers a request keeps to itself, and the little state the session changes on its own.
#include "clientkit/tests/request_fixture.hpp"

#include "protocol/records/outside_bytes.hpp"

#include <QElapsedTimer>

namespace velmorin {
namespace {

using testing::RequestTest;

Profile profileOf(std::string name, int64_t number) {
    return Profile{.name = std::move(name), .number = number, .avatar = "\U0001F642", .about = "Moss grows."};
}

using BuddyRequestTest = RequestTest;

TEST_F(BuddyRequestTest, AddBuddyTrimsBlanksButNotLineBreaksAndSendsNothingForABlankName) {
    struct Case {
        const char* typed;
        std::optional<std::string> sent;
    };
    const Case cases[] = {
        {"  Moss\t", "Moss"},
        // Every space separator counts as a blank, not just the ASCII space.
        {"\u3000\u00A0Moss\u2003", "Moss"},
        {"Mo ss", "Mo ss"},
        {"\nMoss ", "\nMoss"},
        {" \t\u00A0 ", std::nullopt},
        {"", std::nullopt},
    };
    std::vector<std::string> expected;
    for (const Case& test : cases) {
        client->buddyList().addBuddy(test.typed, std::string(" Friends "));
        if (test.sent) {
            expected.push_back(*test.sent);
        }
    }
    ASSERT_EQ(count<client::AddBuddy>(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto [message, tag] = sent<client::AddBuddy>(i + 1);
        EXPECT_EQ(message.name, expected[i]);
        // The group goes as given.
        EXPECT_EQ(message.group, " Friends ");
        EXPECT_FALSE(tag);
    }
    client->buddyList().addBuddy("Fern");
    EXPECT_FALSE(sent<client::AddBuddy>(expected.size() + 1).first.group);
}

TEST_F(BuddyRequestTest, AProfileIsKeptUnderTheAskedNameAndStillReachesTheDispatcher) {
    // Asked by a former name: the window that asked finds it under that name; the dispatcher files it
    // under the member's present name and number.
    client->buddyList().loadProfile("OldMoss");
    const auto [message, tag] = sent<client::GetProfile>();
    EXPECT_EQ(message.name, "OldMoss");
    ASSERT_TRUE(tag);
    answer(server::ProfileMessage{.info = profileOf("Moss", 31)}, *tag);
    for (const char* key : {"oldmoss", "moss", "31"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(client->buddyList().profiles().contains(key));
        EXPECT_EQ(client->buddyList().profiles().at(key).name, "Moss");
    }
    EXPECT_TRUE(client->buddyList().profileErrors().empty());
}

TEST_F(BuddyRequestTest, ARefusedProfileLoadLeavesItsTextUntilTheNextLoadOfThatName) {
    client->buddyList().loadProfile("Ghost");
    answer(server::Error{.message = "No such member."}, tagOf<client::GetProfile>());
    EXPECT_EQ(client->buddyList().profileErrors(), (KeyedText{{"ghost", "No such member."}}));
    // Taken by the request: the session's own error handling never saw it.
    EXPECT_FALSE(client->lastError());
    EXPECT_TRUE(client->buddyList().profiles().empty());

    // Another name leaves it; the same name in any case clears it before the answer comes.
    client->buddyList().loadProfile("Moss");
    sent<client::GetProfile>(2);
    EXPECT_TRUE(client->buddyList().profileErrors().contains("ghost"));
    client->buddyList().loadProfile("GHOST");
    sent<client::GetProfile>(3);
    EXPECT_TRUE(client->buddyList().profileErrors().empty());

    // An answer of another kind ends the load with the session's sentence.
    answer(server::Ok{}, tagOf<client::GetProfile>(3));
    EXPECT_EQ(client->buddyList().profileErrors().at("ghost"), ChatClient::unreadableAnswerText);
}

TEST_F(BuddyRequestTest, AProfileLoadWhoseAnswerCanNoLongerComeSaysSo) {
    client->buddyList().loadProfile("Moss");
    sent<client::GetProfile>();
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return client->buddyList().profileErrors().contains("moss"); }));
    EXPECT_EQ(client->buddyList().profileErrors().at("moss"), "Lost the connection to the server.");

    // Without a connection the same holds, and nothing goes out.
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    client->buddyList().loadProfile("Fern");
    ASSERT_TRUE(testing::eventually([&] { return client->buddyList().profileErrors().contains("fern"); }));
    EXPECT_EQ(client->buddyList().profileErrors().at("fern"), "Lost the connection to the server.");
    EXPECT_EQ(server.receivedOf<client::GetProfile>().size(), 1U);
}

TEST_F(BuddyRequestTest, BlockingGoesOutAsTypedAndTheListFollowsOnlyTheServer) {
    client->buddyList().block("Moss");
    client->buddyList().unblock("Fern");
    const auto [block, blockTag] = sent<client::Block>();
    EXPECT_EQ(block.name, "Moss");
    EXPECT_FALSE(blockTag);
    const auto [unblock, unblockTag] = sent<client::Unblock>();
    EXPECT_EQ(unblock.name, "Fern");
    EXPECT_FALSE(unblockTag);
    roundTrip();
    EXPECT_FALSE(client->buddyList().isBlocked("Moss"));

    server.send(member,
                server::Blocked{.list = {{.name = "moss", .number = 31}, {.name = "élodie", .number = 32}}});
    roundTrip();
    struct Case {
        const char* name;
        bool blocked;
    };
    for (const Case& test : {Case{"MOSS", true}, Case{"moss", true}, Case{"ÉLODIE", true}, Case{"Mos", false},
                             Case{"fern", false}, Case{"31", false}}) {
        EXPECT_EQ(client->buddyList().isBlocked(test.name), test.blocked) << test.name;
    }
}

// The block list's index answers as a pass over the list would, after every way the list changes: the
// server's lists as blocking and unblocking bring them, a blocked member's rename, a list set from
// outside, and sign-off.
TEST_F(BuddyRequestTest, TheBlockIndexFollowsTheListThroughEveryChange) {
    BuddyList& buddies = client->buddyList();
    const std::vector<std::string> probes{"moss", "MOSS",   "Élodie",  "e\u0301lodie", "ÉLODIE", "Fern",
                                          "fern", "Straße", "STRASSE", "Moss2",        ""};
    const auto agrees = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (const std::string& name : probes) {
            const bool listed =
                std::any_of(buddies.blocked().begin(), buddies.blocked().end(), [&](const BlockedMember& m) {
                    return unicode::caseInsensitiveEqual(utf8Of(m.name), name);
                });
            EXPECT_EQ(buddies.isBlocked(name), listed) << name;
        }
        for (const int64_t number : {31, 32, 33}) {
            const bool listed = std::any_of(buddies.blocked().begin(), buddies.blocked().end(),
                                            [&](const BlockedMember& m) { return m.number == number; });
            EXPECT_EQ(buddies.isBlockedNumber(number), listed) << number;
        }
    };
    agrees("before any list");
    server.send(member,
                server::Blocked{.list = {{.name = "Moss", .number = 31}, {.name = "élodie", .number = 32}}});
    roundTrip();
    ASSERT_TRUE(buddies.isBlocked("MOSS"));
    agrees("blocked two");
    server.send(member, server::Blocked{.list = {{.name = "Moss", .number = 31},
                                                 {.name = "élodie", .number = 32},
                                                 {.name = "strasse", .number = 33}}});
    roundTrip();
    ASSERT_TRUE(buddies.isBlocked("Straße"));
    agrees("blocked a third");
    server.send(member,
                server::Blocked{.list = {{.name = "Moss", .number = 31}, {.name = "strasse", .number = 33}}});
    roundTrip();
    ASSERT_FALSE(buddies.isBlocked("Élodie"));
    agrees("unblocked one");
    server.send(member, server::Renamed{.number = 31, .from = "Moss", .to = "Moss2"});
    roundTrip();
    agrees("a blocked member renamed");
    buddies.setBlocked({{.name = "Fern", .number = 32}});
    ASSERT_TRUE(buddies.isBlocked("fern"));
    agrees("set from outside");
    client->signOff();
    ASSERT_TRUE(buddies.blocked().empty());
    EXPECT_FALSE(buddies.isBlocked("fern"));
    EXPECT_FALSE(buddies.isBlockedNumber(32));
    agrees("signed off");
}

// A long block list costs every message from anyone one look-up: checking 10,000 names against 5,000
// blocked took minutes as a pass over the list each, and takes a small part of a second.
TEST_F(BuddyRequestTest, ALongBlockListCostsEachCheckOneLookUp) {
    constexpr int count = 5'000;
    std::vector<BlockedMember> blocked;
    for (int n = 0; n < count; ++n) {
        blocked.push_back({.name = "Blocked Élan " + std::to_string(n), .number = 1'000 + n});
    }
    client->buddyList().setBlocked(blocked);
    QElapsedTimer clock;
    clock.start();
    int found = 0;
    for (int n = 0; n < count; ++n) {
        found += client->buddyList().isBlocked("blocked élan " + std::to_string(n)) ? 1 : 0;
        found += client->buddyList().isBlocked("Stranger " + std::to_string(n)) ? 1 : 0;
    }
    EXPECT_EQ(found, count);
    EXPECT_LT(clock.elapsed(), 10'000) << "each check went over the list";
}

TEST_F(BuddyRequestTest, AnsweringARequestSendsTheNumberAndDropsEveryRequestOfThatNumber) {
    const std::vector<BuddyRequest> pending{{.name = "Moss", .number = 4242, .avatar = "a", .at = 1},
                                            {.name = "Fern", .number = 7, .avatar = "b", .at = 2},
                                            {.name = "MossRenamed", .number = 4242, .avatar = "c", .at = 3},
                                            {.name = "4242", .number = 8, .avatar = "d", .at = 4}};
    server.send(member, server::BuddyRequests{.list = pending});
    roundTrip();
    ASSERT_EQ(client->buddyList().buddyRequests().size(), 4U);

    client->buddyList().answerBuddyRequest(pending[0], false, false);
    EXPECT_EQ(client->buddyList().buddyRequests(), (std::vector<BuddyRequest>{pending[1], pending[3]}));
    const auto [declined, tag] = sent<client::AnswerBuddyRequest>();
    EXPECT_EQ(declined, (client::AnswerBuddyRequest{.name = "4242", .accept = false, .addBack = false}));
    EXPECT_FALSE(tag);

    client->buddyList().answerBuddyRequest(pending[1], true, true);
    EXPECT_EQ(sent<client::AnswerBuddyRequest>(2).first,
              (client::AnswerBuddyRequest{.name = "7", .accept = true, .addBack = true}));

    // Without a connection the request still leaves the list, though nothing can go out.
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    client->buddyList().answerBuddyRequest(pending[3], true, false);
    EXPECT_TRUE(client->buddyList().buddyRequests().empty());
    EXPECT_EQ(server.receivedOf<client::AnswerBuddyRequest>().size(), 2U);
}

} // namespace
} // namespace velmorin
