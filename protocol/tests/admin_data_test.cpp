// The server's answers to the operators' queries.
#include "protocol/records/admin/admin_data_coding.hpp"
#include "protocol/tests/admin_test_support.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// One record type carries the answer to every kind of query, with each list or block as an
// optional member. The samples run from an empty object to an answer with many members filled, and
// the tests check that absent, empty and filled members stay distinct, that a fault deep inside a
// list is reported with its path, and that equality respects list order.
VELMORIN_ROUND_TRIP(AdminData, R"json({})json");
// The rooms pane fills two members at once, the rooms and the category names.
VELMORIN_ROUND_TRIP(AdminData, R"json({"rooms":[{"name":"Den","category":"Games","topic":"","owner":"ada",
    "ownerNumber":7,"createdAt":1,"count":2,"locked":true,"hidden":false,"pinned":true,"reports":0,"openReports":0}],
    "categories":["Games","Hangouts"]})json");
VELMORIN_ROUND_TRIP(AdminData,
                    R"json({"media":[{"info":{"id":"p1","kind":"prop","width":1,"height":1,"bytes":1,
    "status":"pending"},"owner":"bo","ownerNumber":3,"uploadedAt":2,"rooms":[]}],"appsWaiting":[{"app":"chess",
    "name":"Chess","pictures":1}]})json");
// Empty lists stand beside filled ones here, and empty objects inside the server block, so the
// round trip also covers containers with nothing in them.
VELMORIN_ROUND_TRIP(AdminData,
                    R"json({"reports":[],"members":[],"invites":[],"audit":[],"inbox":[{"name":"ada",
    "number":7,"avatar":"🦊","last":{"id":1,"fromMember":true,"text":"hi","at":1},"unanswered":true}],
    "hostMessages":[{"id":1,"fromMember":true,"text":"hi","at":1}],"problems":[{"id":1,"at":1,"kind":"error",
    "text":"boom"}],"gallery":[],"server":{"stats":{"online":0,"away":0,"accounts":0,"rooms":0,"chatting":0,
    "peakOnline":0,"uptime":0,"server":"velmorind"},"motd":"","openReports":0,"banned":0,"suspended":0,"downloads":{},
    "topCountries":{},"operators":[]}})json");

TEST(AdminData, AnswersHoldOnlyWhatTheyFill) {
    const auto empty = decodeRecord<AdminData>(nlohmann::json::object());
    // Each operand is an optional tested for presence, not for content.
    EXPECT_FALSE(empty.reports || empty.server || empty.gallery);
    EXPECT_EQ(encodeRecord(empty), nlohmann::json::object());

    // A list that is present but empty is written as [], so "nothing found" differs from "not
    // asked for".
    const AdminData reports{.reports = std::vector<AdminReport>{}};
    EXPECT_EQ(encodeRecord(reports), nlohmann::json::parse(R"json({"reports":[]})json"));

    const auto rooms = decodeRecord<AdminData>(nlohmann::json::parse(R"json({"rooms":[]})json"));
    EXPECT_TRUE(rooms.rooms);
    // Rooms without categories still decode; neither member requires the other.
    EXPECT_FALSE(rooms.categories);
}

// Decoding does not skip a bad element and keep the rest. In the problems case the first entry is
// valid, yet the answer fails at problems[1].id, as the path counts from zero.
TEST(AdminData, OneBadElementFailsTheWholeAnswer) {
    const struct {
        const char* json;
        DecodeError::Kind kind;
        const char* path;
    } cases[] = {
        {R"json({"members":[{"number":1}]})json", DecodeError::Kind::missingKey, "members[0].name"},
        {R"json({"reports":{}})json", DecodeError::Kind::wrongType, "reports"},
        {R"json({"problems":[{"id":1,"at":1,"kind":"app","text":"x"},{"id":"2","at":1,"kind":"app","text":"x"}]})json",
         DecodeError::Kind::wrongType, "problems[1].id"},
        {R"json({"gallery":[{"item":{},"sharerNumber":1,"openReports":0}]})json",
         DecodeError::Kind::missingKey, "gallery[0].item.share"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(testing::failsAt<AdminData>(nlohmann::json::parse(c.json), c.kind, c.path)) << c.json;
    }
}

// The same names in another order make a different answer, since vectors compare position by
// position.
TEST(AdminData, ListOrderMatters) {
    const auto categories = [](std::vector<std::string> names) {
        return AdminData{.categories = std::move(names)};
    };
    EXPECT_TRUE(categories({"a", "b"}) == categories({"a", "b"}));
    EXPECT_FALSE(categories({"a", "b"}) == categories({"b", "a"}));
}

} // namespace
} // namespace velmorin
