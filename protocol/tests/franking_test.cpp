/*
 * Checks the two codes that bind an encrypted message to its contents and its delivery. A
 * commitment is an HMAC of the payload under a franking key; a stamp then covers that commitment
 * together with two numbers, a message ID and a time, under the service's key. Fixed expected
 * values pin the output, and each input is then changed in turn to see that verification fails.
 */
#include "crypto/encoding/hex.hpp"
#include "protocol/records/encryption/franking.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace velmorin {
namespace {

using crypto::asBytes;
using crypto::Bytes;

// Bytes 0 to 31 all differ, so a shifted or reordered commitment can't pass unnoticed.
Bytes commitmentFixture() {
    Bytes bytes(32);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

const Bytes frankingKey(32, 0x01);
const std::string_view serverKey = "service key";

// Expected codes come from Python's hmac module over the same inputs.
TEST(Franking, CommitmentIsHmacOfThePayloadUnderTheKey) {
    EXPECT_EQ(crypto::hexEncode(Franking::commitment(asBytes(R"({"text":"hi"})"), frankingKey)),
              "2d6b8e1d87ada75c952f8cd155f1b46ee79033b3d78513af43676be128a463aa");
    // An empty payload still has a commitment of its own.
    EXPECT_EQ(crypto::hexEncode(Franking::commitment({}, frankingKey)),
              "2e72eb6626e1d4f7fc6dff111585898f2e37c471a68862f07f10aa2824d57c75");
}

TEST(Franking, IsCommitmentNeedsTheExactThirtyTwoBytes) {
    const std::string payload = R"({"text":"hi"})";
    const auto good = Franking::commitment(asBytes(payload), frankingKey);
    EXPECT_TRUE(Franking::isCommitment(good, asBytes(payload), frankingKey));

    // One copy loses its last byte and the other gains a zero, so a check that compared only the
    // common prefix would wrongly accept both.
    const Bytes shorter(good.begin(), good.end() - 1);
    Bytes longer(good.begin(), good.end());
    longer.push_back(0);
    EXPECT_FALSE(Franking::isCommitment(shorter, asBytes(payload), frankingKey));
    EXPECT_FALSE(Franking::isCommitment(longer, asBytes(payload), frankingKey));
    EXPECT_FALSE(Franking::isCommitment({}, asBytes(payload), frankingKey));

    std::string changed = payload;
    // Index 3 is the "e" of "text", so a single changed byte in the payload must break the match.
    changed[3] = 'T';
    EXPECT_FALSE(Franking::isCommitment(good, asBytes(changed), frankingKey));
    const Bytes otherKey(32, 0x02);
    EXPECT_FALSE(Franking::isCommitment(good, asBytes(payload), otherKey));
}

// The layout is a fixed label, the two numbers, the ID and the time in decimal, each ended by a
// newline, then the raw commitment. The newlines keep 5 and 12 from reading the same as 51 and 2.
// Changing the layout would invalidate stamps already made.
TEST(Franking, StampMessageLayout) {
    const Bytes commitment = commitmentFixture();
    const Bytes message = Franking::stampMessage(commitment, 5, 12, "m1", 1700000000123);
    std::string expected = "velmorin franking v1\n5\n12\nm1\n1700000000123\n";
    // The commitment starts with a zero byte, so it is appended by range; as a C string it would
    // end at once.
    expected.append(commitment.begin(), commitment.end());
    EXPECT_EQ(std::string(message.begin(), message.end()), expected);

    // Negative values keep their minus sign, and an empty ID leaves an empty line instead of
    // dropping the field.
    const Bytes edges = Franking::stampMessage(commitment, 0, -42, "", -1);
    std::string edgeText = "velmorin franking v1\n0\n-42\n\n-1\n";
    edgeText.append(commitment.begin(), commitment.end());
    EXPECT_EQ(std::string(edges.begin(), edges.end()), edgeText);

    EXPECT_EQ(crypto::hexEncode(Franking::stamp(commitment, 5, 12, "m1", 1700000000123, asBytes(serverKey))),
              "f660b113ae542de167cc606c130be551f3d720318f5fa8d6d1920a590e1411f3");
}

TEST(Franking, StampBindsEveryInput) {
    const Bytes commitment = commitmentFixture();
    const auto key = asBytes(serverKey);
    const auto stamp = Franking::stamp(commitment, 5, 12, "m1", 1000, key);
    // The unchanged inputs must pass first, or the refusals below would prove nothing.
    EXPECT_TRUE(Franking::isStamp(stamp, commitment, 5, 12, "m1", 1000, key));

    // Swapping the two numbers must fail, so their order counts as well as their values.
    EXPECT_FALSE(Franking::isStamp(stamp, commitment, 12, 5, "m1", 1000, key));
    EXPECT_FALSE(Franking::isStamp(stamp, commitment, 5, 13, "m1", 1000, key)); // another recipient's copy
    EXPECT_FALSE(Franking::isStamp(stamp, commitment, 5, 12, "m2", 1000, key));
    EXPECT_FALSE(Franking::isStamp(stamp, commitment, 5, 12, "m1", 1001, key));
    EXPECT_FALSE(Franking::isStamp(stamp, commitmentFixture(), 5, 12, "m1", 1000, asBytes("other key")));
    Bytes otherCommitment = commitment;
    // Flips one bit in the last byte, showing that the commitment is covered to its end.
    otherCommitment[31] ^= 1;
    EXPECT_FALSE(Franking::isStamp(stamp, otherCommitment, 5, 12, "m1", 1000, key));
    // The first 31 bytes of a good stamp are not enough.
    EXPECT_FALSE(Franking::isStamp(crypto::ByteView(stamp).first(31), commitment, 5, 12, "m1", 1000, key));
}

} // namespace
} // namespace velmorin
