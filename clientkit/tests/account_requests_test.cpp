// Saving the member's own profile and privacy settings against the loopback server: the fields each
// save sends, which answers it keeps to itself, and its end when the answer can no longer come.
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

using ProfileSaveTest = testing::RequestTest;

TEST_F(ProfileSaveTest, SavesSendTheirOwnFieldsAndEndWithTheServersAnswer) {
    const auto saved = answers();
    const RefusalDone done = recorder(saved);
    client->account().saveProfile(Account::ProfileDraft{}, done);
    // Empty texts and false flags still go out; privacy and the absent optionals stay out.
    const auto [profile, profileTag] = sent<client::SetProfile>();
    EXPECT_EQ(profile, (client::SetProfile{.about = "",
                                           .location = "",
                                           .interests = std::vector<std::string>{},
                                           .hideLastSeen = false,
                                           .searchable = false,
                                           .randomChat = false,
                                           .hideFormerNames = false}));
    ASSERT_TRUE(profileTag);

    // Another answer is not the save's: it ends with the session's sentence.
    answer(server::Ok{}, *profileTag);
    EXPECT_EQ(*saved, std::vector<std::optional<std::string>>{std::string(ChatClient::unreadableAnswerText)});
    saved->clear();

    client->account().saveProfile(Account::ProfileDraft{.about = "Hi",
                                                        .location = "Oslo",
                                                        .interests = {"go"},
                                                        .hideLastSeen = true,
                                                        .searchable = true,
                                                        .randomChat = true,
                                                        .hideFormerNames = true,
                                                        .country = "NO",
                                                        .newBadgeDays = 0},
                                  done);
    EXPECT_EQ(sent<client::SetProfile>(2).first,
              (client::SetProfile{.about = "Hi",
                                  .location = "Oslo",
                                  .interests = std::vector<std::string>{"go"},
                                  .hideLastSeen = true,
                                  .searchable = true,
                                  .randomChat = true,
                                  .hideFormerNames = true,
                                  .country = "NO",
                                  .newBadgeDays = 0}));
    // Success hands the caller nothing and lets the dispatcher store the new profile.
    answer(server::ProfileMessage{.info = Profile{.name = "Ada", .number = 1001, .about = "Hi"}},
           tagOf<client::SetProfile>(2));
    EXPECT_EQ(*saved, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_TRUE(client->buddyList().profiles().contains("ada"));

    client->account().savePrivacy(MessagePolicy::buddies, false, done);
    const auto [privacy, privacyTag] = sent<client::SetProfile>(3);
    EXPECT_EQ(privacy,
              (client::SetProfile{.messagesFrom = MessagePolicy::buddies, .requireAuthorization = false}));
    answer(server::Error{.message = "Slow down."}, *privacyTag);
    EXPECT_EQ(saved->back(), "Slow down.");
    EXPECT_FALSE(client->lastError());
    EXPECT_EQ(saved->size(), 2U);
}

TEST_F(ProfileSaveTest, ASaveWhoseAnswerCanNoLongerComeEndsOnce) {
    const auto saved = answers();
    const RefusalDone done = recorder(saved);
    client->account().saveProfile(Account::ProfileDraft{.about = "Hi"}, done);
    client->account().savePrivacy(MessagePolicy::everyone, true, done);
    sent<client::SetProfile>(2);
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return saved->size() == 2; }));
    EXPECT_EQ(saved->front(), "Lost the connection to the server.");
    EXPECT_EQ(saved->back(), "Lost the connection to the server.");
    // A save without a connection hears so too, and once.
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    client->account().savePrivacy(MessagePolicy::everyone, true, done);
    ASSERT_TRUE(testing::eventually([&] { return saved->size() == 3; }));
    QTest::qWait(50);
    EXPECT_EQ(saved->size(), 3U);
}

} // namespace
} // namespace velmorin
