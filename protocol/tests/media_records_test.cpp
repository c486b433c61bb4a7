// The picture, gallery and franking-proof records that the shared records hold.
#include "protocol/records/media/admin_media.hpp"
#include "protocol/records/media/gallery_item.hpp"
#include "protocol/records/media/report_proof.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Checks the JSON forms of four records, ReportProof, MediaInfo, AdminMedia and GalleryItem,
// against texts written out by hand. The macro lines pair a record type with one text; the tests
// below call the decoder themselves to look at errors, equality and derived values. Each test
// parses its own JSON, so they share no changing state and can run in any order.
VELMORIN_ROUND_TRIP(ReportProof, R"json({"id":"m1","at":1700000000000,"payload":"cGF5","key":"a2V5",
    "commitment":"Y29t","stamp":"c3Rh"})json");
VELMORIN_ROUND_TRIP(MediaInfo, R"json({"id":"p1","kind":"prop","width":128,"height":96,"bytes":4096,
    "status":"approved","url":"https://cdn.example/p1.png","previewURL":"https://cdn.example/p1s.png","frames":12})json");
// Leaves out url, previewURL and frames, which the text above carries, so the two cover MediaInfo
// with and without them.
VELMORIN_ROUND_TRIP(
    MediaInfo,
    R"json({"id":"p2","kind":"sticker","width":1,"height":1,"bytes":1,"status":"quarantined"})json");
VELMORIN_ROUND_TRIP(AdminMedia,
                    R"json({"info":{"id":"b1","kind":"backdrop","width":1600,"height":1000,"bytes":9,
    "status":"pending"},"owner":"ada","ownerNumber":7,"uploadedAt":5,"rooms":[],"name":"Hat","emoji":"🎩",
    "holders":3,"starter":false})json");
VELMORIN_ROUND_TRIP(GalleryItem,
                    R"json({"share":"abcd2345","kind":"skin","id":"night","name":"Night","author":"Ada",
    "sharer":"ada","hash":"00ff","bytes":2048,"status":"public","reason":"ok","at":17,"gets":4})json");
VELMORIN_ROUND_TRIP(GalleryItem,
                    R"json({"share":"abcd2345","kind":"stickers","id":"x","name":"X","sharer":"b",
    "hash":"00","bytes":1,"status":"archived","at":1,"gets":0})json");

// All six members are there but the texts are empty; a test parses its own copy and takes one
// member out.
const char* const kProof = R"json({"id":"m1","at":1,"payload":"","key":"","commitment":"","stamp":""})json";

TEST(MediaRecords, RequiredMembersAreRequired) {
    const struct {
        const char* json;
        const char* path;
    } cases[] = {
        {R"json({"id":"p","kind":"prop","width":1,"height":1,"bytes":1})json", "status"},
        {R"json({"info":{"id":"p","kind":"prop","width":1,"height":1},"owner":"a","ownerNumber":1,"uploadedAt":1,
            "rooms":[]})json",
         "info.bytes"},
        {R"json({"info":{"id":"p","kind":"prop","width":1,"height":1,"bytes":1,"status":"approved"},"owner":"a",
            "ownerNumber":1,"uploadedAt":1})json",
         "rooms"},
    };
    for (const auto& c : cases) {
        const auto json = nlohmann::json::parse(c.json);
        try {
            // The info member alone picks the record type, so a row meant to test an AdminMedia
            // without info would be decoded as MediaInfo.
            if (json.contains("info")) {
                decodeRecord<AdminMedia>(json);
            } else {
                decodeRecord<MediaInfo>(json);
            }
            ADD_FAILURE() << "decoded " << c.json;
        } catch (const DecodeError& error) {
            // The second row lacks both bytes and status inside info, and the expected path is
            // info.bytes: the first missing field is the one reported, with the outer member's
            // name in front.
            EXPECT_EQ(error.kind(), DecodeError::Kind::missingKey);
            EXPECT_EQ(error.pathText(), c.path);
        }
    }
    auto proof = nlohmann::json::parse(kProof);
    proof.erase("stamp");
    EXPECT_THROW(decodeRecord<ReportProof>(proof), DecodeError);
}

TEST(MediaRecords, IdentitiesAndKeys) {
    const auto media = decodeRecord<AdminMedia>(nlohmann::json::parse(
        R"json({"info":{"id":"p9","kind":"prop","width":1,"height":1,"bytes":1,"status":"approved"},"owner":"a",
        "ownerNumber":1,"uploadedAt":1,"rooms":["Lobby"]})json"));
    EXPECT_EQ(media.id(), "p9");
    EXPECT_EQ(encodeRecord(media)["rooms"], nlohmann::json::array({"Lobby"}));

    // The decoded text has no starter, so the copy differs only in holding false where the
    // original holds nothing. Equality must keep the two apart.
    AdminMedia withFalse = media;
    withFalse.starter = false;
    EXPECT_FALSE(withFalse == media);

    const GalleryItem item{.share = "abcd2345", .kind = "sounds", .id = "chimes", .name = "Chimes"};
    // The key is built from kind and id; share and name play no part in it.
    EXPECT_EQ(item.key(), "sounds/chimes");
    EXPECT_EQ(Gallery::published, "public");
}

} // namespace
} // namespace velmorin
