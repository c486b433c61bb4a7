// Member rooms and gallery shares as the operators' panes list them.
#include "protocol/records/admin/admin_gallery_share.hpp"
#include "protocol/records/admin/admin_room.hpp"
#include "protocol/tests/admin_test_support.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// An open room with one open report among two. It holds "locked", which the test of required
// members takes out again.
const char* const kRoom =
    R"json({"name":"Lobby","category":"Hangouts","topic":"","owner":"ada","ownerNumber":7,
    "createdAt":1,"count":0,"locked":false,"hidden":true,"pinned":false,"reports":2,"openReports":1})json";
const char* const kShare =
    R"json({"item":{"share":"abcd2345","kind":"skin","id":"night","name":"Night","sharer":"ada",
    "hash":"00ff","bytes":2048,"status":"public","at":17,"gets":4},"sharerNumber":7,"openReports":0})json";

VELMORIN_ROUND_TRIP(AdminRoom, kRoom);
VELMORIN_ROUND_TRIP(AdminGalleryShare, kShare);
// Fills in the optional keys that kShare leaves out, such as "author", "reason" and "preview", so
// both the bare and the full shape make the round trip.
VELMORIN_ROUND_TRIP(AdminGalleryShare,
                    R"json({"item":{"share":"s2","kind":"sounds","id":"chimes","name":"Chimes",
    "author":"Bo","sharer":"bo","hash":"ab","bytes":1,"status":"removed","reason":"copied","at":1,"gets":0},
    "sharerNumber":3,"openReports":2,"preview":"https://cdn.example/s2.png","decidedAt":5,"decidedBy":"ada"})json");

TEST(AdminRoomShare, RequiredMembers) {
    using testing::failsAt;
    using testing::withMember;
    constexpr auto missing = DecodeError::Kind::missingKey;
    EXPECT_TRUE(failsAt<AdminRoom>(withMember(kRoom, "locked", nullptr), missing, "locked"));
    EXPECT_TRUE(
        failsAt<AdminGalleryShare>(withMember(kShare, "sharerNumber", nullptr), missing, "sharerNumber"));
    // withMember reaches top-level keys only, so the nested hash is erased by hand. The path then
    // names the parent too: "item.hash".
    auto shareWithoutHash = nlohmann::json::parse(kShare);
    shareWithoutHash["item"].erase("hash");
    EXPECT_TRUE(failsAt<AdminGalleryShare>(shareWithoutHash, missing, "item.hash"));
}

TEST(AdminRoomShare, IdentityIsNotEquality) {
    const auto lobby = decodeRecord<AdminRoom>(nlohmann::json::parse(kRoom));
    // The id is the name in lower case, so "Lobby" and "lobby" share one id, while equality
    // compares the name as written.
    AdminRoom lower = lobby;
    lower.name = "lobby";
    EXPECT_EQ(lobby.id(), "lobby");
    EXPECT_EQ(lower.id(), lobby.id());
    EXPECT_FALSE(lower == lobby);
    // Lowering must reach beyond ASCII: a bytewise tolower would leave "ÉTÉ" as it is.
    AdminRoom accented = lobby;
    accented.name = "ÉTÉ";
    EXPECT_EQ(accented.id(), "été");

    const auto share = decodeRecord<AdminGalleryShare>(nlohmann::json::parse(kShare));
    EXPECT_EQ(share.id(), "abcd2345");
    EXPECT_FALSE(share.preview || share.decidedAt || share.decidedBy);
    // A share's id is its item's "share" code. A changed report count keeps that id but still
    // makes the records unequal.
    AdminGalleryShare reported = share;
    reported.openReports = 1;
    EXPECT_EQ(reported.id(), share.id());
    EXPECT_FALSE(reported == share);
}

} // namespace
} // namespace velmorin
