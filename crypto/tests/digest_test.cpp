#include "crypto/encoding/hex.hpp"
#include "crypto/hash/digest.hpp"
#include "crypto/random/secure_random.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

TEST(Digest, KnownVectors) {
    EXPECT_EQ(hexEncode(sha256(asBytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexEncode(md5(asBytes(""))), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(SecureRandom, BoundedValuesStayInRange) {
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(randomBelow(7), 7u);
    }
    EXPECT_EQ(randomBytes(33).size(), 33u);
}

} // namespace
} // namespace velmorin::crypto
