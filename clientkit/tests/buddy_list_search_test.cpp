// Member search and Random Chat against the loopback server: what goes out, which answers the
// request takes, and the greeting a match leaves in the partner's conversation.
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"

#include "protocol/records/outside_bytes.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;

// The number is the same for every member, so tests can tell members apart only by name and
// interests.
MemberSummary summary(std::string name, std::vector<std::string> interests = {}) {
    return MemberSummary{.name = std::move(name), .number = 7, .interests = std::move(interests)};
}

// A flat copy of one answer. The error is set only for a refusal, and then the results are empty
// and there is no further page.
struct SearchAnswer {
    std::vector<MemberSummary> results;
    bool more = false;
    std::optional<std::string> error;
};

class SearchRequestTest : public RequestTest {
protected:
    // Starts a search and collects its answers.
    std::shared_ptr<std::vector<SearchAnswer>> search(const std::string& text, bool onlineOnly,
                                                      std::optional<std::string> country = std::nullopt) {
        // Shared with the callback, so the list stays alive for as long as either side holds it,
        // even if an answer comes after the test has let go. Collecting into a list rather than a
        // single value lets a test notice a second answer to the same search.
        auto answers = std::make_shared<std::vector<SearchAnswer>>();
        client->buddyList().searchMembers(text, onlineOnly, country,
                                          [answers](const Answer<BuddyList::SearchPage>& answer) {
                                              // The refusal has to be ruled out first, since
                                              // std::get throws when the answer holds something
                                              // other than a page.
                                              if (const Sentence* refusal = refusalOf(answer)) {
                                                  answers->push_back({{}, false, refusal->sent()});
                                                  return;
                                              }
                                              const auto& page = std::get<BuddyList::SearchPage>(answer);
                                              answers->push_back({page.members, page.more, std::nullopt});
                                          });
        return answers;
    }
};

// Runs the same checks in two states without a session. Both calls must complete before they
// return, which is why nothing in the loop waits for an answer.
TEST_F(SearchRequestTest, WithoutASignedOnSessionBothAnswerNotConnectedAtOnceAndSendNothing) {
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    // Round 0 runs while the client is reconnecting; the sign-off at its end puts round 1 in the
    // signed-off state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "reconnecting" : "signed off");
        const auto answers = search("chess", true);
        ASSERT_EQ(answers->size(), 1U);
        EXPECT_TRUE(answers->front().results.empty());
        EXPECT_FALSE(answers->front().more);
        EXPECT_EQ(answers->front().error, "Not connected.");

        std::optional<std::string> partnerError;
        bool partnerCalled = false;
        client->buddyList().findRandomPartner(std::nullopt, [&](const Answer<MemberSummary>& partner) {
            // Records that the callback ran and that it was given a refusal, so a callback that
            // never ran leaves this false.
            partnerCalled = std::holds_alternative<Refusal>(partner);
            partnerError = refusalOf(partner)->sent();
        });
        EXPECT_TRUE(partnerCalled);
        EXPECT_EQ(partnerError, "Not connected.");
        client->signOff();
    }
    // Looked at after both rounds, so it covers the searches and partner requests of either state.
    EXPECT_TRUE(server.receivedOf<client::SearchMembers>().empty());
    EXPECT_TRUE(server.receivedOf<client::RandomPartner>().empty());
}

// Three searches in turn: one answered with a message it cannot use, one with results, one with a
// refusal. Each has its own answer list, so an answer delivered to the wrong search would show up.
TEST_F(SearchRequestTest, SendsTheSearchAsGivenAndTakesResultsAndRefusals) {
    const auto answers = search("  Chess ", false);
    const auto [message, tag] = sent<client::SearchMembers>();
    // Neither the surrounding spaces nor the capital letter is touched; the client does not tidy
    // the text before sending it.
    EXPECT_EQ(message.text, "  Chess ");
    // The flag goes out even when false; a missing country stays out.
    EXPECT_EQ(message.onlineOnly, std::optional<bool>(false));
    EXPECT_FALSE(message.country);

    // An answer the search does not take ends it with the session's sentence.
    answer(server::Ok{}, *tag);
    ASSERT_EQ(answers->size(), 1U);
    EXPECT_EQ(answers->front().error, ChatClient::unreadableAnswerText);

    const auto results = search("go", true, "DE");
    // The second search of this test, as requests are counted from 1 and the earlier one still
    // counts.
    EXPECT_EQ(sent<client::SearchMembers>(2).first.country, "DE");
    answer(server::SearchResults{.list = {summary("Moss")}, .more = true}, tagOf<client::SearchMembers>(2));
    ASSERT_EQ(results->size(), 1U);
    EXPECT_EQ(results->front().results.at(0).name, "Moss");
    EXPECT_TRUE(results->front().more);
    EXPECT_FALSE(results->front().error);

    const auto refused = search("x", false);
    answer(server::Error{.message = "Slow down."}, tagOf<client::SearchMembers>(3));
    ASSERT_EQ(refused->size(), 1U);
    EXPECT_EQ(refused->front().error, "Slow down.");
    EXPECT_TRUE(refused->front().results.empty());
    // Taken by the search, so the session's own error handling never saw it.
    EXPECT_FALSE(client->lastError());
}

// The callback itself reads the partner's conversation, so the greeting must already be there when
// the caller is told. Checking only afterwards would not prove that order.
TEST_F(SearchRequestTest, AMatchGreetsThePartnerInTheirConversationBeforeTheCallerHearsOfIt) {
    struct Case {
        const char* name;
        std::vector<std::string> interests;
        const char* greeting;
    };
    // With interests the greeting lists them, joined by commas, in a sentence of its own; without
    // any, that sentence is left out altogether.
    const Case cases[] = {
        {"Moss", {"chess", "go"}, "Random Chat matched you with Moss. Their interests: chess, go. Say hi!"},
        {"Fern", {}, "Random Chat matched you with Fern. Say hi!"},
    };
    // A conversation kept under the lower-cased name takes the greeting whatever the partner's spelling.
    client->conversations().startConversation("moss");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& test = cases[i];
        SCOPED_TRACE(test.name);
        // Filled inside the callback, to keep what the conversation held at that moment.
        std::vector<std::string> seenAtCompletion;
        std::optional<MemberSummary> matched;
        client->buddyList().findRandomPartner(
            i == 0 ? std::optional<std::string>("chess") : std::nullopt,
            [&](const Answer<MemberSummary>& partner) {
                EXPECT_FALSE(refusalOf(partner));
                if (const auto* member = std::get_if<MemberSummary>(&partner)) {
                    matched = *member;
                }
                // The lookup uses the lower-cased name and throws if there is no such
                // conversation. Nobody started one with Fern, so the match itself must have
                // created it.
                for (const ChatLine& line :
                     client->conversations().conversations().at(unicode::lowercased(test.name))) {
                    seenAtCompletion.push_back(utf8Of(line.text));
                }
            });
        const auto [message, tag] = sent<client::RandomPartner>(i + 1);
        // The first round asks for an interest and the second for none, which must arrive as an
        // absent value.
        EXPECT_EQ(message.interest, i == 0 ? std::optional<std::string>("chess") : std::nullopt);
        answer(server::Partner{.member = summary(test.name, test.interests)}, *tag);
        ASSERT_TRUE(matched);
        EXPECT_EQ(matched->name, test.name);
        // Exactly one line is expected: the conversation started beforehand for "moss" was still
        // empty, and a greeting added twice would fail here.
        EXPECT_EQ(seenAtCompletion, std::vector<std::string>{test.greeting});
        const ChatLine& line =
            client->conversations().conversations().at(unicode::lowercased(test.name)).back();
        // The greeting is a system line, not something the partner appears to have said.
        EXPECT_EQ(line.kind, ChatLine::Kind::system);
        EXPECT_EQ(line.from, "");
    }
    // One is "moss", started before the loop, and the other "fern", made by its match. A greeting
    // filed under "Moss" as spelled would have made a third.
    EXPECT_EQ(client->conversations().conversations().size(), 2U);
}

TEST_F(SearchRequestTest, ARefusedOrLostPartnerRequestEndsWithItsReason) {
    std::vector<std::optional<std::string>> errors;
    // Stores one entry per callback. If the answer is not a refusal, an empty entry is stored, so
    // the comparison fails instead of a null pointer being read.
    auto find = [&] {
        client->buddyList().findRandomPartner(std::nullopt, [&](const Answer<MemberSummary>& partner) {
            EXPECT_TRUE(refusalOf(partner));
            errors.push_back(refusalOf(partner) ? std::optional(refusalOf(partner)->sent()) : std::nullopt);
        });
    };
    find();
    answer(server::Error{.message = "Nobody is free right now."}, tagOf<client::RandomPartner>());
    EXPECT_EQ(errors, std::vector<std::optional<std::string>>{"Nobody is free right now."});

    // The connection goes while a request is out: the caller is not left waiting.
    find();
    // Makes sure the second request is out before the drop; otherwise the test could end up
    // covering a request made with no connection.
    sent<client::RandomPartner>(2);
    server.dropConnections();
    // The loss is noticed in its own time, so the test polls here, while the refusal above could
    // be compared straight after its answer.
    ASSERT_TRUE(testing::eventually([&] { return errors.size() == 2; }));
    // The same sentence as for a request made without a session, so the caller sees one reason for
    // both.
    EXPECT_EQ(errors.back(), "Not connected.");
    // Greetings come only with a match: neither the refusal nor the lost connection may leave a
    // conversation behind.
    EXPECT_TRUE(client->conversations().conversations().empty());
}

} // namespace
} // namespace velmorin
