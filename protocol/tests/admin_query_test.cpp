// The operators' queries.
#include "protocol/records/admin/admin_query.hpp"
#include "protocol/tests/admin_test_support.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// A query is a kind plus optional filters, and which filters go with which kind is left to the
// caller. The tests encode typical queries to see that unset members leave no key, then decode
// faulty ones to see what is refused.
VELMORIN_ROUND_TRIP(AdminQuery, R"json({"kind":"inbox"})json");
// A kind such as "someday" is carried as text, so decoding does not depend on a list of known
// kinds.
VELMORIN_ROUND_TRIP(AdminQuery,
                    R"json({"kind":"someday","id":12,"text":"#42","includeResolved":false,"limit":500})json");

// An empty text and an includeResolved of false count as filled and are written; listLimit must
// come out as 500.
TEST(AdminQuery, PanesQueriesEncodeOnlyWhatTheyFill) {
    const struct {
        AdminQuery query;
        const char* json;
    } cases[] = {
        {{.kind = std::string(AdminQueryKind::members), .text = ""},
         R"json({"kind":"members","text":""})json"},
        {{.kind = std::string(AdminQueryKind::reports), .includeResolved = false},
         R"json({"kind":"reports","includeResolved":false})json"},
        {{.kind = std::string(AdminQueryKind::problems), .limit = AdminQuery::listLimit},
         R"json({"kind":"problems","limit":500})json"},
        {{.kind = std::string(AdminQueryKind::inboxConversation), .text = "Ada Lovelace"},
         R"json({"kind":"inboxConversation","text":"Ada Lovelace"})json"},
        {{.kind = std::string(AdminQueryKind::rooms)}, R"json({"kind":"rooms"})json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeRecord(c.query), nlohmann::json::parse(c.json)) << c.json;
    }
}

TEST(AdminQuery, KindIsTheOnlyRequiredMember) {
    EXPECT_TRUE(testing::failsAt<AdminQuery>(nlohmann::json::parse(R"json({"text":"ada"})json"),
                                             DecodeError::Kind::missingKey, "kind"));
    // Optional means that a member may be absent, not that it may have another type: the string
    // "5" is not read as a number.
    EXPECT_TRUE(testing::failsAt<AdminQuery>(nlohmann::json::parse(R"json({"kind":"x","limit":"5"})json"),
                                             DecodeError::Kind::wrongType, "limit"));
}

} // namespace
} // namespace velmorin
