// The member's invite codes against the loopback server: what goes out, and which answers the
// request keeps.
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;

TEST_F(RequestTest, InviteCodesAreLoadedMadeAndCancelled) {
    client->account().loadInvites();
    client->account().cancelInvite("ABCD-1234");
    EXPECT_FALSE(sent<client::GetInvites>().second);
    const auto [cancel, cancelTag] = sent<client::CancelInvite>();
    EXPECT_EQ(cancel.code, "ABCD-1234");
    EXPECT_FALSE(cancelTag);

    std::vector<std::optional<std::string>> results;
    auto done = [&](const testing::RefusalText& error) { results.push_back(error); };
    client->account().createInvite(done);
    answer(server::Error{.message = "No invites left.", .code = ErrorCode::noInvitesLeft},
           tagOf<client::CreateInvite>());
    EXPECT_FALSE(client->lastError());
    // The invite list (which the session then shows) and a plain `ok` mean it was made; any other case
    // is an answer the session couldn't read.
    client->account().createInvite(done);
    answer(
        server::MyInvites{.list = {MemberInvite{.code = "NEW-CODE", .status = "available"}}, .remaining = 2},
        tagOf<client::CreateInvite>(2));
    client->account().createInvite(done);
    answer(server::Ok{}, tagOf<client::CreateInvite>(3));
    client->account().createInvite(done);
    answer(server::Pong{}, tagOf<client::CreateInvite>(4));
    EXPECT_EQ(results,
              (std::vector<std::optional<std::string>>{"No invites left.", std::nullopt, std::nullopt,
                                                       std::string(ChatClient::unreadableAnswerText)}));
    ASSERT_TRUE(client->account().myInvites());
    EXPECT_EQ(client->account().myInvites()->list.at(0).code, "NEW-CODE");
}

TEST_F(RequestTest, AnInviteWhoseAnswerCannotComeEndsWithTheLostConnection) {
    // A refusal that nobody waits for is dropped quietly.
    client->account().createInvite({});
    answer(server::Error{.message = "No invites left.", .code = ErrorCode::noInvitesLeft},
           tagOf<client::CreateInvite>());
    EXPECT_FALSE(client->lastError());

    const auto heard = answers();
    client->account().createInvite(recorder(heard));
    sent<client::CreateInvite>(2);
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return heard->size() == 1; }));
    EXPECT_EQ(heard->back(), "Lost the connection to the server.");

    // Without a connection it hears the same at once, and nothing goes out.
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    client->account().createInvite(recorder(heard));
    ASSERT_TRUE(testing::eventually([&] { return heard->size() == 2; }));
    EXPECT_EQ(heard->back(), "Lost the connection to the server.");
    EXPECT_EQ(server.receivedOf<client::CreateInvite>().size(), 2U);
}

} // namespace
} // namespace velmorin
