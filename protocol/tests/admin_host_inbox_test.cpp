// The operators' inbox: members' conversations with the hosts.
#include "protocol/records/admin/host_inbox.hpp"
#include "protocol/tests/admin_test_support.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// A conversation is a member's identity with the last message nested inside it. The shared sample
// serves the round trip, then the failure cases, which change one member of it, and finally the
// comparison of identity with equality.
const char* const kConversation = R"json({"name":"Ada","number":7,"avatar":"🦊",
    "last":{"id":3,"fromMember":true,"text":"Hello?","at":5},"unanswered":true})json";

VELMORIN_ROUND_TRIP(HostMessage, R"json({"id":1,"fromMember":false,"text":"Welcome!","at":2})json");
// The sample above has no "by" and this one does, so both states of that optional are covered.
VELMORIN_ROUND_TRIP(HostMessage, R"json({"id":2,"fromMember":true,"text":"Thanks","at":3,"by":"ada"})json");
VELMORIN_ROUND_TRIP(HostConversation, kConversation);

// The nested message is required and must itself be complete. Passing nullptr takes the member
// out, and the path tells a missing message ("last") from an incomplete one ("last.at").
TEST(AdminHostInbox, ConversationNeedsAWholeLastMessage) {
    const struct {
        const char* name;
        nlohmann::json json;
        const char* path;
    } cases[] = {
        {"no last", testing::withMember(kConversation, "last", nullptr), "last"},
        {"last without at",
         testing::withMember(kConversation, "last", R"({"id":3,"fromMember":true,"text":""})"), "last.at"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(testing::failsAt<HostConversation>(c.json, DecodeError::Kind::missingKey, c.path))
            << c.name;
    }
}

// The id is the member's number, 7 here, so it survives a change of state while equality does not.
TEST(AdminHostInbox, IdentityIsNotEquality) {
    const auto conversation = decodeRecord<HostConversation>(nlohmann::json::parse(kConversation));
    HostConversation answered = conversation;
    answered.unanswered = false;
    EXPECT_EQ(answered.id(), 7);
    EXPECT_EQ(answered.id(), conversation.id());
    EXPECT_FALSE(answered == conversation);

    HostConversation edited = conversation;
    edited.last.text = "Hello!";
    // Equality reaches into the nested message: changed text makes both the message and its
    // conversation unequal, though the message id is the same.
    EXPECT_EQ(edited.last.id, conversation.last.id);
    EXPECT_FALSE(edited.last == conversation.last);
    EXPECT_FALSE(edited == conversation);
}

} // namespace
} // namespace velmorin
