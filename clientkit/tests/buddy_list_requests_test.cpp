// Buddy-group requests: the local swap of a group move, the refusal path, and removing a buddy; and
// warning a member.
#include "clientkit/tests/outside_pieces.hpp"
#include "clientkit/tests/request_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;

// Reduces the groups to their names, in stored order, so that a test can compare the order alone
// without looking at members.
std::vector<std::string> names(const std::vector<BuddyGroup>& groups) {
    std::vector<std::string> out;
    for (const BuddyGroup& group : groups) {
        out.push_back(utf8Of(group.name));
    }
    return out;
}

using Names = std::vector<std::string>;

// Each case installs a fresh list, makes one move and compares the local order. The server gives
// no answer anywhere in the loop, so the order checked is what the client did by itself.
TEST_F(RequestTest, MovingAGroupSwapsAtOnceAndSendsTheWholeOrder) {
    struct Case {
        const char* what;
        Names groups;
        const char* name;
        // Counts positions relative to the group's present place: -1 is one towards the front, +1
        // one towards the end.
        int64_t offset;
        // The order afterwards; the same order and nothing sent when the move is not possible.
        Names after;
        // Kept apart from the order because an unchanged order does not settle it: "by nothing"
        // leaves the list as it was and still sends, while "first up" leaves it as it was and
        // sends nothing.
        bool sends;
    };
    // In "first of two alike" the match at index 0 trades places with "Other" at index 1, which
    // gives Other, Same, Same. Had the match at index 2 been taken, +1 would run past the end and
    // nothing would go out. "other case" shows that group names are matched exactly.
    const Case cases[] = {
        {"down", {"Buddies", "Family", "Work"}, "Buddies", +1, {"Family", "Buddies", "Work"}, true},
        {"up", {"Buddies", "Family", "Work"}, "Work", -1, {"Buddies", "Work", "Family"}, true},
        {"first up", {"Buddies", "Family"}, "Buddies", -1, {"Buddies", "Family"}, false},
        {"last down", {"Buddies", "Family"}, "Family", +1, {"Buddies", "Family"}, false},
        {"by nothing", {"Buddies", "Family"}, "Family", 0, {"Buddies", "Family"}, true},
        {"other case", {"Buddies", "Family"}, "family", -1, {"Buddies", "Family"}, false},
        {"unknown", {"Buddies"}, "Work", 0, {"Buddies"}, false},
        {"first of two alike", {"Same", "Other", "Same"}, "Same", +1, {"Other", "Same", "Same"}, true},
    };
    // A running total, since all cases share one client and the requests add up. A case that sends
    // nothing must leave it where the previous case put it.
    std::size_t reorders = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<BuddyGroup> groups;
        for (const std::string& name : test.groups) {
            groups.push_back(BuddyGroup{.name = name, .members = {name + " member"}});
        }
        client->buddyList().setGroups(groups);
        client->buddyList().moveGroup(test.name, test.offset);
        EXPECT_EQ(names(client->buddyList().groups()), test.after);
        if (test.sends) {
            ++reorders;
            const auto [message, tag] = sent<client::ReorderGroups>(reorders);
            // The request carries every group name in the new order, not just the name and offset
            // of the one that moved.
            EXPECT_EQ(message.names, test.after);
            EXPECT_TRUE(tag);
        }
        // Checked after sending cases too, so a move that sent its order twice would fail here.
        EXPECT_EQ(count<client::ReorderGroups>(), reorders);
    }
    // Members travel with their group.
    client->buddyList().setGroups(
        {BuddyGroup{.name = "A", .members = {"x"}}, BuddyGroup{.name = "B", .members = {"y"}}});
    // A goes from index 0 to index 1, so finding x at index 1 shows that the whole group moved and
    // not only its name.
    client->buddyList().moveGroup("A", 1);
    EXPECT_EQ(client->buddyList().groups().at(1).members, Names{"x"});
}

TEST_F(RequestTest, ARefusedGroupChangeSetsTheLastErrorAndAsksForTheGroupsAgain) {
    client->buddyList().renameGroup("Buddies", "Pals");
    const auto [rename, tag] = sent<client::RenameGroup>();
    EXPECT_EQ(rename.name, "Buddies");
    EXPECT_EQ(rename.to, "Pals");
    // The refusal carries the rename's own tag, which is what ties it to that request.
    answer(server::Error{.message = "You already have a group called that.", .code = ErrorCode::groupExists},
           *tag);
    EXPECT_EQ(client->lastError(), "You already have a group called that.");
    // The client asks for the groups again with a reorder that has no names and no tag. A real
    // move differs in both: it lists the whole order and is tagged.
    const auto [reorder, reorderTag] = sent<client::ReorderGroups>();
    EXPECT_TRUE(reorder.names.empty());
    EXPECT_FALSE(reorderTag);

    // Each of the group changes is a tagged request with the same refusal path; an accepted one
    // asks for nothing.
    client->buddyList().moveBuddy("Moss", "Work");
    client->buddyList().addGroup("Work");
    client->buddyList().removeGroup("Old");
    EXPECT_EQ(sent<client::MoveBuddy>().first.group, "Work");
    // All three requests are out together, and each answer finds its own through the tag.
    answer(server::Ok{}, tagOf<client::MoveBuddy>());
    answer(server::Ok{}, tagOf<client::AddGroup>());
    // No error code is set here, unlike the rename's groupExists, and the refusal still takes the
    // same path.
    answer(server::Error{.message = "That group isn't empty."}, tagOf<client::RemoveGroup>());
    EXPECT_EQ(client->lastError(), "That group isn't empty.");
    // One came from the refused rename and one from the refused removal; the two accepted changes
    // added none.
    EXPECT_EQ(count<client::ReorderGroups>(), 2U);
}

TEST_F(RequestTest, RemovingABuddyDropsItsPresenceAtOnceWhateverTheSpelling) {
    // The map is keyed by the lower-case name while the presence keeps the member's spelling, so
    // "MOSS" has to be folded to "moss" to find its entry.
    client->buddyList().setBuddies({{"moss", Presence{.name = "Moss"}}, {"fern", Presence{.name = "Fern"}}});
    client->buddyList().setGroups({BuddyGroup{.name = "Buddies", .members = {"Moss", "Fern"}}});
    client->buddyList().removeBuddy("MOSS");
    EXPECT_FALSE(client->buddyList().buddies().contains("moss"));
    EXPECT_TRUE(client->buddyList().buddies().contains("fern"));
    // The groups wait for the server's next list.
    EXPECT_EQ(client->buddyList().groups().at(0).members.size(), 2U);
    const auto [message, tag] = sent<client::RemoveBuddy>();
    // Folding is for the local lookup only; the request repeats the name as the caller wrote it.
    EXPECT_EQ(message.name, "MOSS");
    EXPECT_FALSE(tag);
}

TEST_F(RequestTest, WarningTellsTheResultInTheServersSpelling) {
    struct Case {
        bool anonymous;
        ServerMessage answer;
        const char* result;
    };
    const std::vector<Case> cases = {
        {true, server::WarnSent{.name = "Moss", .level = 25},
         "You warned Moss anonymously. Their warning level is now 25%."},
        {false, server::WarnSent{.name = "Moss", .level = 100},
         "You warned Moss. Their warning level is now 100%."},
        {false, server::Error{.message = "You can't warn them yet.", .code = ErrorCode::cantWarn},
         "You can't warn them yet."},
    };
    std::vector<std::string> results;
    std::vector<std::string> outside;
    // One callback serves every warning in this test, so results pile up in order and the index of
    // a result is the index of its warning.
    const auto done = [&](const Sentence& result) {
        results.push_back(result.text);
        // The warned member's name, and a refusal as the server sent it, are outside pieces of their own.
        for (std::string& piece : testing::outsidePieces(result)) {
            outside.push_back(std::move(piece));
        }
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        client->buddyList().warn("moss", cases[i].anonymous, done);
        // Requests are counted from 1 and add up over the loop, hence i + 1.
        const auto [message, tag] = sent<client::Warn>(i + 1);
        EXPECT_EQ(message.name, "moss");
        // The flag always goes out, false included.
        EXPECT_EQ(message.anonymous, std::optional<bool>(cases[i].anonymous));
        answer(cases[i].answer, *tag);
        // Stops the test if no result arrived, because the next line would otherwise read past the
        // end.
        ASSERT_EQ(results.size(), i + 1);
        EXPECT_EQ(results[i], cases[i].result);
    }
    // The first two results each contribute the name as the server spelled it, not the "moss" that
    // was asked for, and the third contributes its entire text.
    EXPECT_EQ(outside, (std::vector<std::string>{"Moss", "Moss", "You can't warn them yet."}));
    // The refusal went to the callback alone. A refused group change, by contrast, does set the
    // last error.
    EXPECT_FALSE(client->lastError());

    // Any other answer is not the warning's: it ends with the session's sentence.
    client->buddyList().warn("moss", false, done);
    answer(server::Ok{}, tagOf<client::Warn>(4));
    ASSERT_EQ(results.size(), 4U);
    EXPECT_EQ(results.back(), ChatClient::unreadableAnswerText);
}

// Covers two moments: a warning already out when the connection drops, and one made while the
// client is still reconnecting. Both must end in the callback with the same sentence.
TEST_F(RequestTest, AWarningWhoseAnswerCannotComeSaysSo) {
    std::vector<std::string> results;
    const auto done = [&](const Sentence& result) { results.push_back(result.text); };
    client->buddyList().warn("moss", false, done);
    // Fetched only to establish that the warning reached the server before the connection is
    // dropped; the message itself is not needed.
    sent<client::Warn>();
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return results.size() == 1; }));
    EXPECT_EQ(results.back(), "Lost the connection to the server.");

    // The second warning must start without a session, so the test first waits for the client to
    // be in this state.
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    client->buddyList().warn("moss", true, done);
    ASSERT_TRUE(testing::eventually([&] { return results.size() == 2; }));
    EXPECT_EQ(results.back(), "Lost the connection to the server.");
    // Still the one from before the drop: the second warning was reported as failed without
    // reaching the server.
    EXPECT_EQ(server.receivedOf<client::Warn>().size(), 1U);
}

} // namespace
} // namespace velmorin
