/*
 * Checks the JSON records that carry keys, encrypted messages and history chunks, along with the
 * limits used beside them. Samples with and without their optional fields go through the
 * round-trip macro first. The tests after them cover what a round trip of good input can't show:
 * numbers out of range, required keys left out, nulls, and what encoding omits.
 */
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/e2e_send.hpp"
#include "protocol/records/encryption/history_chunk.hpp"
#include "protocol/tests/round_trip.hpp"
#include "protocol/unicode/unicode.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

VELMORIN_ROUND_TRIP(E2EPrekey, R"({"id":7,"key":"AAEC"})");
// 4294967295 is the largest 32-bit id; one more is refused in the test below.
VELMORIN_ROUND_TRIP(E2EPrekey, R"({"id":4294967295,"key":"AAEC","signature":"c2ln"})");
VELMORIN_ROUND_TRIP(E2EPublish,
                    R"({"device":"D1","name":"Velmorin for Linux","platform":"linux","identity":"aWQ=",
    "signedPrekey":{"id":1,"key":"a2V5","signature":"c2ln"},"oneTimePrekeys":[{"id":2,"key":"a2V5"}]})");
// Platform and the prekey signature are left out here, and the list of one-time prekeys is present
// but empty.
VELMORIN_ROUND_TRIP(E2EPublish,
                    R"({"device":"D1","name":"n","identity":"aWQ=","signedPrekey":{"id":1,"key":"a2V5"},
    "oneTimePrekeys":[]})");
VELMORIN_ROUND_TRIP(E2EDeviceKeys, R"({"device":"D1","name":"n","platform":"linux","identity":"aWQ=",
    "signedPrekey":{"id":1,"key":"a2V5","signature":"c2ln"},"oneTimePrekey":{"id":9,"key":"a2V5"},"added":1700000000000})");
VELMORIN_ROUND_TRIP(E2ESend, R"({"to":"ada","body":"Ym9keQ==","commitment":"Y29t","envelopes":[]})");
VELMORIN_ROUND_TRIP(E2ESend, R"({"to":"ada","body":"Ym9keQ==","commitment":"Y29t",
    "envelopes":[{"device":"D1","data":"ZW52"},{"device":"D2","data":"ZW52Mg=="}]})");
VELMORIN_ROUND_TRIP(HistoryChunk,
                    R"({"id":"1700000000000-ABCDEF12-0a1b2c","key":"0123456789abcdef","data":"ZGF0YQ=="})");
// The time is optional in a chunk but required in its info record.
VELMORIN_ROUND_TRIP(HistoryChunk, R"({"id":"c","key":"k","at":5,"data":"ZA=="})");
VELMORIN_ROUND_TRIP(HistoryChunkInfo, R"({"id":"c","key":"k","at":5,"size":120})");

VELMORIN_ROUND_TRIP(E2EMessage,
                    R"({"id":"m1","at":1700000000000,"from":"ada","fromNumber":5,"fromDevice":"D1",
    "fromIdentity":"aWQ=","to":"bob","toNumber":12,"body":"Ym9keQ==","commitment":"Y29t","stamp":"c3Q=",
    "envelope":"ZW52","formerly":{"name":"ada_old","number":3}})");
// The same message without fromIdentity and formerly, the two optional keys.
VELMORIN_ROUND_TRIP(E2EMessage, R"({"id":"m1","at":1,"from":"ada","fromNumber":5,"fromDevice":"D1","to":"bob",
    "toNumber":12,"body":"b","commitment":"c","stamp":"s","envelope":"e"})");

TEST(E2EPrekey, IdIsAnUnsigned32BitNumber) {
    // Each value is spliced into the JSON as raw text, so "\"1\"" arrives as a string and null as
    // a real null. The others are below zero, one past the maximum, and a fraction.
    for (const char* id : {"-1", "4294967296", "1.5", "\"1\"", "null"}) {
        EXPECT_THROW(
            decodeRecord<E2EPrekey>(nlohmann::json::parse(std::string(R"({"key":"a","id":)") + id + "}")),
            DecodeError)
            << id;
    }
    // Zero is a valid id, and a null signature reads as an absent one instead of failing.
    EXPECT_EQ(decodeRecord<E2EPrekey>(nlohmann::json::parse(R"({"key":"a","id":0,"signature":null})")).id,
              0u);
    const E2EPrekey oneTime{.id = 3, .key = "a"};
    EXPECT_EQ(encodeRecord(oneTime), nlohmann::json::parse(R"({"id":3,"key":"a"})"));
}

TEST(E2ERecords, RequiredKeysAreRequired) {
    const auto parse = [](const char* text) { return nlohmann::json::parse(text); };
    // Everything but "added" is there. The next decode adds it and succeeds, which shows that it
    // alone was the cause and that platform and the one-time prekey may be missing.
    EXPECT_THROW(decodeRecord<E2EDeviceKeys>(parse(R"({"device":"D","name":"n","identity":"i",
        "signedPrekey":{"id":1,"key":"k"}})")),
                 DecodeError);
    const auto keys = decodeRecord<E2EDeviceKeys>(parse(R"({"device":"D","name":"n","identity":"i",
        "signedPrekey":{"id":1,"key":"k"},"added":1})"));
    EXPECT_FALSE(keys.oneTimePrekey.has_value());
    EXPECT_FALSE(keys.platform.has_value());
    EXPECT_THROW(decodeRecord<HistoryChunkInfo>(parse(R"({"id":"c","key":"k","size":1})")), DecodeError);
    EXPECT_THROW(decodeRecord<HistoryChunkInfo>(parse(R"({"id":"c","key":"k","at":1})")), DecodeError);
    // A null time counts as absent, and empty data is accepted.
    EXPECT_FALSE(
        decodeRecord<HistoryChunk>(parse(R"({"id":"c","key":"k","at":null,"data":""})")).at.has_value());
    // The key left out here is "stamp".
    EXPECT_THROW(
        decodeRecord<E2EMessage>(parse(R"({"id":"m1","at":1,"from":"ada","fromNumber":5,"fromDevice":"D1",
        "to":"bob","toNumber":12,"body":"b","commitment":"c","envelope":"e"})")),
        DecodeError);
    // A list that was never set is omitted, which differs from the empty list written out in the
    // sample above.
    EXPECT_FALSE(
        encodeRecord(E2EPublish{.device = "D", .name = "n", .identity = "i"}).contains("oneTimePrekeys"));
}

TEST(E2ELimits, PlaceholderAndRefill) {
    // The text has 45 visible characters but 47 bytes, which fits one three-byte character, such
    // as a dash, among ASCII. The plain hyphen spelling below has 45 bytes and must not match.
    EXPECT_EQ(unicode::graphemeCount(E2ELimits::placeholder), 45u);
    EXPECT_EQ(E2ELimits::placeholder.size(), 47u);
    EXPECT_NE(E2ELimits::placeholder, "Encrypted message - open Velmorin to read it.");
    // The refill threshold is exclusive: 19 prekeys left ask for more, 20 do not.
    EXPECT_TRUE(E2ELimits::needsMorePrekeys(19));
    EXPECT_FALSE(E2ELimits::needsMorePrekeys(20));
}

} // namespace
} // namespace velmorin
