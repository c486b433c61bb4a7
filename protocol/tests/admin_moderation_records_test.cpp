// Reports, members, invites, audit entries and problems as the server gives them to operators.
#include "protocol/records/admin/admin_audit_entry.hpp"
#include "protocol/records/admin/admin_invite.hpp"
#include "protocol/records/admin/admin_member.hpp"
#include "protocol/records/admin/admin_problem.hpp"
#include "protocol/records/admin/admin_report.hpp"
#include "protocol/records/rooms/member_invite.hpp"
#include "protocol/tests/admin_test_support.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// The moderation records are checked from three base samples, an open report, a member and an
// invite, each holding only what the shorter form needs. The round trips use them beside fuller
// samples with the optional members filled. Later tests alter one member at a time, so that a
// failure or an inequality can be put down to that change alone.
const char* const kOpenReport =
    R"json({"id":4,"reason":"harassment","note":"","evidence":[],"at":1700000000000,
    "target":42,"targetName":"Troll","reportedAs":"troll","reporter":7,"reporterName":"ada","open":true,
    "otherReports":0})json";
const char* const kMember = R"json({"number":42,"name":"bo","avatar":"🐻","status":"idle","memberSince":1,
    "formerNames":[],"isOperator":false,"banned":false,"reportsAbout":0,"openReportsAbout":0,"reportsFiled":0,
    "listed":true})json";
const char* const kInvite =
    R"json({"code":"K7Q2","createdAt":1,"maxUses":1,"uses":0,"note":"","status":"available",
    "usedBy":[]})json";

VELMORIN_ROUND_TRIP(AdminReport, kOpenReport);
// A resolved report with the optional members present, including a piece of evidence that carries
// a nested proof.
VELMORIN_ROUND_TRIP(AdminReport,
                    R"json({"id":5,"reason":"spam","note":"ads","evidence":[{"from":"troll","text":"buy",
    "at":3,"proof":{"id":"m1","at":3,"payload":"cA","key":"aw","commitment":"Yw","stamp":"cw"},"verified":true}],
    "at":4,"target":42,"targetName":"Troll","reportedAs":"TROLL","reporter":7,"reporterName":"ada","room":"Den",
    "share":"abcd2345","open":false,"resolution":"escalated","resolutionNote":"seen","resolvedAt":9,
    "otherReports":2})json");
VELMORIN_ROUND_TRIP(AdminMember, kMember);
// The fuller form includes a pushDevices of 0 and an invisible of false, values that must still be
// written because they are present.
VELMORIN_ROUND_TRIP(AdminMember,
                    R"json({"number":42,"name":"bo","avatar":"🐻","status":"offline","memberSince":1,
    "lastSeen":2,"formerNames":[{"name":"bob","until":3}],"country":"NZ","invite":"K7Q2","invitedBy":"ada",
    "isOperator":true,"banned":true,"suspendedUntil":4,"restrictionReason":"spam","reportsAbout":3,
    "openReportsAbout":1,"reportsFiled":2,"listed":false,"inviteAllowance":10,"invitesThisMonth":1,"invited":["cy"],
    "pushDevices":0,"warning":20,"invisible":false})json");
VELMORIN_ROUND_TRIP(AdminInvite, kInvite);
// Five uses of a maximum of three and a capitalised status are kept as they come; the record does
// not judge them.
VELMORIN_ROUND_TRIP(AdminInvite, R"json({"code":"K7Q2","createdAt":1,"maxUses":3,"uses":5,"expiresAt":2,
    "note":"club","status":"Available","usedBy":["bo","cy"],"createdBy":"ada","welcome":"Hi!"})json");
// The target is optional: this entry has none, the next one names a member.
VELMORIN_ROUND_TRIP(AdminAuditEntry, R"json({"at":1,"actor":"cli","action":"setMotd","detail":""})json");
VELMORIN_ROUND_TRIP(AdminAuditEntry,
                    R"json({"at":1,"actor":"ada","action":"ban","target":42,"detail":"spam"})json");
VELMORIN_ROUND_TRIP(AdminProblem, R"json({"id":1,"at":2,"kind":"quota","text":"Disk almost full"})json");
VELMORIN_ROUND_TRIP(AdminProblem, R"json({"id":1,"at":2,"kind":"upload","member":"bo","memberNumber":42,
    "text":"Too large"})json");

TEST(AdminModerationRecords, DecodingFailures) {
    using testing::failsAt;
    using testing::withMember;
    using Kind = DecodeError::Kind;
    // Passing nullptr removes the member. An empty evidence list is valid in the base sample, but
    // a missing one is not.
    EXPECT_TRUE(
        failsAt<AdminReport>(withMember(kOpenReport, "evidence", nullptr), Kind::missingKey, "evidence"));
    // The reason is matched against fixed words with their case: "spam" decodes in the sample
    // above, "Spam" does not. The kind is invalidValue, not wrongType, because the value is still
    // a string.
    EXPECT_TRUE(
        failsAt<AdminReport>(withMember(kOpenReport, "reason", R"("Spam")"), Kind::invalidValue, "reason"));
    // The path leads through the list to the first element, whose sender is present but whose text
    // is not.
    EXPECT_TRUE(failsAt<AdminReport>(withMember(kOpenReport, "evidence", R"([{"from":"x"}])"),
                                     Kind::missingKey, "evidence[0].text"));
    EXPECT_TRUE(
        failsAt<AdminMember>(withMember(kMember, "status", R"("busy")"), Kind::invalidValue, "status"));
    EXPECT_TRUE(
        failsAt<AdminMember>(withMember(kMember, "formerNames", nullptr), Kind::missingKey, "formerNames"));
    // The number 1 is not accepted as true; a flag must be a JSON boolean.
    EXPECT_TRUE(failsAt<AdminMember>(withMember(kMember, "banned", "1"), Kind::wrongType, "banned"));
    EXPECT_TRUE(failsAt<AdminInvite>(withMember(kInvite, "usedBy", nullptr), Kind::missingKey, "usedBy"));
}

TEST(AdminModerationRecords, ServerFactsAreCarriedUnchecked) {
    // An open report that already has a resolution, and a closed one without: neither is corrected.
    auto contradictory = testing::withMember(kOpenReport, "resolution", R"("ban")");
    // Decoding and encoding again must give the very same object, which shows that the
    // contradiction was neither dropped nor repaired.
    EXPECT_EQ(encodeRecord(decodeRecord<AdminReport>(contradictory)), contradictory);
    auto closed = testing::withMember(kOpenReport, "open", "false");
    EXPECT_EQ(encodeRecord(decodeRecord<AdminReport>(closed)), closed);

    const auto report = decodeRecord<AdminReport>(nlohmann::json::parse(kOpenReport));
    // The members left out of the base sample must come back as absent, not as empty strings or
    // zeros.
    EXPECT_FALSE(report.room || report.share || report.resolution || report.resolutionNote ||
                 report.resolvedAt);
}

TEST(AdminModerationRecords, IdentityIsNotEquality) {
    const auto member = decodeRecord<AdminMember>(nlohmann::json::parse(kMember));
    AdminMember renamed = member;
    renamed.name = "bob";
    // The id does not follow the name, so a renamed member keeps its identity while comparing as
    // different.
    EXPECT_EQ(renamed.id(), member.id());
    EXPECT_FALSE(renamed == member);

    // An absent flag is not a false one.
    AdminMember visible = member;
    // The base sample has no invisible member, so setting it to false changes an empty optional
    // into a filled one.
    visible.invisible = false;
    EXPECT_FALSE(visible == member);
    EXPECT_FALSE(member.invited.has_value());

    const auto invite = decodeRecord<AdminInvite>(nlohmann::json::parse(kInvite));
    // An invite is identified by its code, a string, whereas a member's id does not depend on its
    // name.
    EXPECT_EQ(invite.id(), "K7Q2");
    AdminInvite capitalised = invite;
    capitalised.status = "Available";
    // The status is plain text compared exactly, so "Available" is not the value that
    // MemberInvite::available stands for.
    EXPECT_NE(capitalised.status, MemberInvite::available);

    // Audit entries have no identity: equal ones stay two entries of a list and compare equal.
    const auto entries = decodeValue<std::vector<AdminAuditEntry>>(nlohmann::json::parse(
        R"json([{"at":1,"actor":"cli","action":"x","detail":""},{"at":1,"actor":"cli","action":"x","detail":""}])json"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0] == entries[1]);
    // Equal values must hash alike, or unordered containers could not find an entry by an equal
    // one.
    EXPECT_EQ(std::hash<AdminAuditEntry>{}(entries[0]), std::hash<AdminAuditEntry>{}(entries[1]));
}

} // namespace
} // namespace velmorin
