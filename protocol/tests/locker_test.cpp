/*
 * Checks the locker's size, limit and hash helpers against fixed values, then the key, equality
 * and JSON form of LockerItem.
 */
#include "protocol/records/locker/locker.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(Locker, PartsRoundUpAndAnEmptyFileIsOnePiece) {
    // A piece holds 32768 bytes: 8,000,000 / 32768 is about 244.1, so 245 pieces, and 2^62 / 2^15
    // is 2^47. Zero and negative sizes still give one.
    const std::pair<int64_t, int64_t> cases[] = {
        {0, 1},     {1, 1},           {32768, 1},
        {32769, 2}, {65536, 2},       {65537, 3},
        {-1, 1},    {8'000'000, 245}, {(int64_t{1} << 62), (int64_t{1} << 47)}};
    for (const auto& [size, parts] : cases) {
        EXPECT_EQ(Locker::parts(size), parts) << size;
    }
}

// The match is exact and case-sensitive; other words, even an empty one, get the lower limit
// instead of an error.
TEST(Locker, MaxBytesOnlyTheExactSkinWordGetsTheSkinLimit) {
    EXPECT_EQ(Locker::maxBytes("skin"), 8'000'000);
    for (const char* kind : {"sounds", "Skin", ""}) {
        EXPECT_EQ(Locker::maxBytes(kind), 5'000'000) << kind;
    }
}

TEST(Locker, HashIsLowerCaseSha256) {
    EXPECT_EQ(Locker::hash({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Locker::hash(crypto::asBytes("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(LockerItem, KeySeparatesKindsAndDecodingNeedsEveryKey) {
    const LockerItem skin{"skin", "birds", "Birds", "00", 1, 2};
    // Only the kind changes, so the two items share an id and differ in key.
    LockerItem pack = skin;
    pack.kind = "sounds";
    EXPECT_EQ(pack.key(), "sounds/birds");
    EXPECT_NE(skin.key(), pack.key());
    EXPECT_FALSE(skin == pack);

    nlohmann::json json = encodeRecord(skin);
    json["extra"] = true;
    EXPECT_TRUE(decodeRecord<LockerItem>(json) == skin);
    // An unknown key was ignored above, but a missing one is an error.
    json.erase("at");
    EXPECT_THROW(decodeRecord<LockerItem>(json), DecodeError);
}

VELMORIN_ROUND_TRIP(LockerItem, R"({"kind":"sounds","id":"birds","name":"Birds",
    "hash":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855","bytes":1234,"at":1700000000000})");

} // namespace
} // namespace velmorin
