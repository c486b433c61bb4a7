// The member's invite codes against the loopback server: what goes out, and which answers the
// request keeps.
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
    auto done = [&](const std::optional<std::string>& error) { results.push_back(error); };
    client->account().createInvite(done);
    answer(server::Error{.message = "No invites left.", .code = ErrorCode::noInvitesLeft}, tagOf<client::CreateInvite>());
    EXPECT_FALSE(client->lastError());
    // Anything but a refusal is a success.
    client->account().createInvite(done);
    answer(server::Ok{}, tagOf<client::CreateInvite>(2));
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"No invites left.", std::nullopt}));
}

} // namespace
} // namespace velmorin
