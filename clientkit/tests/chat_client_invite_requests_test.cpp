// Invite codes and warnings.
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;

// The callback receives one finished sentence, either built from WarnSent or taken word for word
// from the server's error.
TEST_F(RequestTest, WarningTellsTheResultInTheServersSpelling) {
    struct Case {
        bool anonymous;
        ServerMessage answer;
        const char* result;
    };
    // The warning is typed as "moss" while the answers say "Moss", so the expected texts show that
    // the name comes from the answer.
    const std::vector<Case> cases = {
        {true, server::WarnSent{.name = "Moss", .level = 25}, "You warned Moss anonymously. Their warning level is now 25%."},
        {false, server::WarnSent{.name = "Moss", .level = 100}, "You warned Moss. Their warning level is now 100%."},
        {false, server::Error{.message = "You can't warn them yet.", .code = ErrorCode::cantWarn}, "You can't warn them yet."},
    };
    std::vector<std::string> results;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        client->warn("moss", cases[i].anonymous, [&](const std::string& result) { results.push_back(result); });
        const auto [message, tag] = sent<client::Warn>(i + 1);
        EXPECT_EQ(message.name, "moss");
        // The flag always goes out, false included.
        EXPECT_EQ(message.anonymous, std::optional<bool>(cases[i].anonymous));
        answer(cases[i].answer, *tag);
        ASSERT_EQ(results.size(), i + 1);
        EXPECT_EQ(results[i], cases[i].result);
    }
    // The refusal in the third case went to the callback alone and did not become the session's
    // last error.
    EXPECT_FALSE(client->lastError());

    // Any other answer is not the warning's.
    client->warn("moss", false, [&](const std::string& result) { results.push_back(result); });
    // This is the fourth Warn. Ok does not fit it, so the callback stays silent and the count
    // remains three.
    answer(server::Ok{}, tagOf<client::Warn>(4));
    EXPECT_EQ(results.size(), 3U);
}

TEST_F(RequestTest, InviteCodesAreLoadedMadeAndCancelled) {
    client->loadInvites();
    client->cancelInvite("ABCD-1234");
    // Loading and cancelling go out untagged, so no answer is tied to them; only creating an
    // invite reports back.
    EXPECT_FALSE(sent<client::GetInvites>().second);
    const auto [cancel, cancelTag] = sent<client::CancelInvite>();
    EXPECT_EQ(cancel.code, "ABCD-1234");
    EXPECT_FALSE(cancelTag);

    // An empty optional stands for success, a text for the server's refusal.
    std::vector<std::optional<std::string>> results;
    auto done = [&](const std::optional<std::string>& error) { results.push_back(error); };
    client->createInvite(done);
    answer(server::Error{.message = "No invites left.", .code = ErrorCode::noInvitesLeft}, tagOf<client::CreateInvite>());
    EXPECT_FALSE(client->lastError());
    // Anything but a refusal is a success.
    client->createInvite(done);
    answer(server::Ok{}, tagOf<client::CreateInvite>(2));
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"No invites left.", std::nullopt}));
}

} // namespace
} // namespace velmorin
