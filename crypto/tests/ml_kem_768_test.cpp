#include "crypto/crypto_error.hpp"
#include "crypto/pq/ml_kem_768.hpp"
#include "crypto/tests/pq_oracle.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::askOracle;
using testing::bytesOf;
using testing::patternBytes;
using testing::request;

// The encapsulation key's coefficients must be below the modulus: the last coefficient set to 4095
// (0xfff) and to 3329 itself both fail; 3328 is the largest that passes.
TEST(MlKem768Oracle, ChecksTheEncapsulationKeyModulus) {
    const auto pair = MlKem768::keyPairFromSeed(patternBytes(64, 7));
    for (auto [coefficient, valid] : {std::pair{4095, false}, {3329, false}, {3328, true}}) {
        Bytes key = pair.encapsulationKey;
        // The last coefficient of the last polynomial is the top 12 bits of bytes 1150..1151.
        key[1150] = static_cast<uint8_t>((key[1150] & 0x0f) | ((coefficient & 0x0f) << 4));
        key[1151] = static_cast<uint8_t>(coefficient >> 4);
        SCOPED_TRACE(coefficient);
        EXPECT_EQ(MlKem768::isValidEncapsulationKey(key), valid);
        if (!valid) {
            EXPECT_THROW(MlKem768::encapsulate(key), CryptoError);
            EXPECT_TRUE(
                testing::isOracleError(askOracle({request("kem-encaps", {key, patternBytes(32, 1)})})[0]));
        }
    }
}

// The decapsulation key carries a hash of its encapsulation key; a key whose halves disagree is refused.
TEST(MlKem768, ChecksTheDecapsulationKeyHash) {
    const auto pair = MlKem768::keyPairFromSeed(patternBytes(64, 8));
    const auto sent = MlKem768::encapsulate(pair.encapsulationKey);
    for (std::size_t position :
         {std::size_t{1152}, std::size_t{2336 - 1}, std::size_t{2336}, std::size_t{2367}}) {
        Bytes key = bytesOf(pair.decapsulationKey);
        key[position] ^= 0x80;
        SCOPED_TRACE(position);
        EXPECT_THROW(MlKem768::decapsulate(key, sent.ciphertext), CryptoError);
    }
}

} // namespace
} // namespace velmorin::crypto
