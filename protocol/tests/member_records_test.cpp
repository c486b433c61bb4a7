// Profiles, buddy-list entries and member summaries.
#include "protocol/records/members/blocked_member.hpp"
#include "protocol/records/members/buddy_group.hpp"
#include "protocol/records/members/buddy_request.hpp"
#include "protocol/records/members/buddy_summary.hpp"
#include "protocol/records/members/former_name_hint.hpp"
#include "protocol/records/members/member_summary.hpp"
#include "protocol/records/members/profile.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Checks how profiles, buddy-list entries and member summaries are read from and written to JSON,
// and which input is refused. This smallest accepted profile has eight members and is the base for
// several checks: it is decoded as it stands, and the failure table changes one member of it at a
// time. The remaining tests cover the policy words, list order, lists with a bad element, and the
// limits fixed at compile time.
const char* const kMinimalProfile = R"json({"name":"ada","number":7,"avatar":"🦊","status":"online",
    "memberSince":1600000000000,"about":"","location":"","interests":[]})json";

VELMORIN_ROUND_TRIP(Profile, kMinimalProfile);
VELMORIN_ROUND_TRIP(Profile,
                    R"json({"name":"ada","number":7,"avatar":"🦊","status":"away","awayMessage":"out",
    "memberSince":1,"lastSeen":2,"about":"Hi","location":"Town","interests":["chess","go"],"hideLastSeen":true,
    "searchable":false,"randomChat":true,"formerNames":[{"name":"adal","until":3}],"hideFormerNames":false,
    "messagesFrom":"buddies","requireAuthorization":true,"country":"NZ","icon":"https://i.example/a.png",
    "iconPending":true,"page":"https://ada.example","newMember":true,"newBadgeDays":14})json");
VELMORIN_ROUND_TRIP(FormerName, R"json({"name":"old","until":5})json");
VELMORIN_ROUND_TRIP(FormerNameHint, R"json({"name":"now","number":9})json");
VELMORIN_ROUND_TRIP(BuddyGroup, R"json({"name":"Buddies","members":[]})json");
VELMORIN_ROUND_TRIP(BlockedMember, R"json({"name":"troll","number":66})json");
VELMORIN_ROUND_TRIP(BuddyRequest, R"json({"name":"bo","number":3,"avatar":"🐻","at":4})json");
VELMORIN_ROUND_TRIP(MemberSummary, R"json({"name":"bo","number":3,"avatar":"🐻","status":"idle","location":"",
    "interests":["x"],"memberSince":8,"country":"DE","newMember":false})json");
VELMORIN_ROUND_TRIP(BuddySummary,
                    R"json({"number":3,"name":"bo","avatar":"🐻","icon":"https://i.example/b"})json");

TEST(MemberRecords, MinimalProfileHasEveryOptionalAbsent) {
    const Profile profile = decodeRecord<Profile>(nlohmann::json::parse(kMinimalProfile));
    // Counts the members of the written object: an absent optional written as null would raise the
    // number above eight.
    EXPECT_EQ(encodeRecord(profile).size(), 8u);
    EXPECT_FALSE(profile.searchable.has_value());
    EXPECT_FALSE(profile.messagesFrom.has_value());
    EXPECT_TRUE(profile.interests.empty());
}

// Each row spoils a single member of a profile that is otherwise accepted, so the kind and path
// reported can only come from that change.
TEST(MemberRecords, ProfileFailures) {
    const struct {
        const char* name;
        const char* member;
        const char* value; // null: remove the member
        DecodeError::Kind kind;
        const char* path;
    } cases[] = {
        {"noInterests", "interests", nullptr, DecodeError::Kind::missingKey, "interests"},
        {"capitalPolicy", "messagesFrom", R"("Everyone")", DecodeError::Kind::invalidValue, "messagesFrom"},
        {"unknownPolicy", "messagesFrom", R"("friends")", DecodeError::Kind::invalidValue, "messagesFrom"},
        {"formerNameWithoutUntil", "formerNames", R"([{"name":"x","until":1},{"name":"y"}])",
         DecodeError::Kind::missingKey, "formerNames[1].until"},
    };
    for (const auto& c : cases) {
        // Parsed afresh for each row; with a shared object the interests removed by the first row
        // would still be missing in the later ones.
        auto json = nlohmann::json::parse(kMinimalProfile);
        if (c.value) {
            // Adds the member when the minimal profile lacks it, as with messagesFrom. The value
            // is itself JSON text, which is why the policy words in the table carry their own
            // quotes.
            json[c.member] = nlohmann::json::parse(c.value);
        } else {
            json.erase(c.member);
        }
        try {
            decodeRecord<Profile>(json);
            ADD_FAILURE() << c.name;
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            // List positions in a path count from zero: the first former name is complete and the
            // second lacks until, which gives formerNames[1].until.
            EXPECT_EQ(error.pathText(), c.path) << c.name;
        }
    }
}

TEST(MemberRecords, MessagePolicyWords) {
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(allWords<MessagePolicy>(), (std::array{MessagePolicy::everyone, MessagePolicy::buddies}));
    EXPECT_EQ(fromWord<MessagePolicy>("buddies"), MessagePolicy::buddies);
    // Words match by exact case, and an unknown one gives an empty result here, while decoding a
    // profile with it throws.
    EXPECT_FALSE(fromWord<MessagePolicy>("Buddies"));
}

TEST(MemberRecords, GroupOrderMattersAndListsFailWhole) {
    EXPECT_FALSE((BuddyGroup{"G", {"a", "b"}} == BuddyGroup{"G", {"b", "a"}}));

    const auto visibleTo = decodeValue<std::vector<BuddySummary>>(nlohmann::json::parse(
        R"json([{"number":1,"name":"a","avatar":"x"},{"number":2,"name":"b","avatar":"y"}])json"));
    ASSERT_EQ(visibleTo.size(), 2u);
    EXPECT_FALSE(visibleTo[1].icon.has_value());
    // The first element is good and the second has no number; the call throws instead of returning
    // the one good entry.
    EXPECT_THROW(decodeValue<std::vector<BuddySummary>>(nlohmann::json::parse(
                     R"json([{"number":1,"name":"a","avatar":"x"},{"name":"b","avatar":"y"}])json")),
                 DecodeError);
}

TEST(MemberRecords, Constants) {
    // Checked by the compiler, so a changed limit stops the build before a test can run.
    static_assert(Profile::maximumAbout == 1024 && Profile::maximumLocation == 64);
    static_assert(Profile::maximumInterests == 10 && Profile::maximumInterestLength == 32);
    static_assert(MemberSummary::pageSize == 50);
}

} // namespace
} // namespace velmorin
