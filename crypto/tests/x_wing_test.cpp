/*
 * Checks that X-Wing refuses a bad key or ciphertext whichever of its two halves, ML-KEM-768 or
 * X25519, is at fault. Each test starts from a seeded pair and spoils one half; the oracle test
 * expects the independent implementation to refuse the same inputs.
 */
#include "crypto/crypto_error.hpp"
#include "crypto/pq/x_wing.hpp"
#include "crypto/tests/pq_oracle.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::askOracle;
using testing::patternBytes;
using testing::request;

TEST(XWing, ChecksTheMlKemHalfOfThePublicKey) {
    const auto pair = XWing::keyPairFromSeed(patternBytes(32, 7));
    EXPECT_TRUE(XWing::isValidPublicKey(pair.publicKey));
    EXPECT_FALSE(XWing::isValidPublicKey(ByteView(pair.publicKey).first(XWing::publicKeyBytes - 1)));
    Bytes overModulus = pair.publicKey;
    overModulus[0] = 0xff;
    // A coefficient takes 12 bits: all of byte 0 and the low half of byte 1. The OR leaves the
    // high half alone, as it belongs to the second coefficient.
    overModulus[1] |= 0x0f; // first ML-KEM coefficient 4095
    EXPECT_FALSE(XWing::isValidPublicKey(overModulus));
    EXPECT_THROW(XWing::encapsulate(overModulus), CryptoError);
}

// An X25519 half of low order (here zero) would make the classical secret all zero: refused by both.
TEST(XWingOracle, RefusesLowOrderX25519Keys) {
    const auto pair = XWing::keyPairFromSeed(patternBytes(32, 8));
    Bytes publicKey = pair.publicKey;
    // The X25519 part is the last 32 bytes, after 1184 bytes of ML-KEM key here and 1088 bytes of
    // ML-KEM ciphertext below.
    std::fill(publicKey.begin() + 1184, publicKey.end(), 0);
    Bytes ciphertext = XWing::encapsulate(pair.publicKey).ciphertext;
    std::fill(ciphertext.begin() + 1088, ciphertext.end(), 0);
    EXPECT_THROW(XWing::encapsulate(publicKey), CryptoError);
    EXPECT_THROW(XWing::decapsulate(pair.secretKey, ciphertext), CryptoError);
    const auto answers = askOracle({request("xwing-encaps", {publicKey, patternBytes(64, 9)}),
                                    request("xwing-decaps", {ciphertext, pair.secretKey})});
    EXPECT_TRUE(testing::isOracleError(answers[0]));
    EXPECT_TRUE(testing::isOracleError(answers[1]));
}

} // namespace
} // namespace velmorin::crypto
