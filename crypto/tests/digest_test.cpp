#include "crypto/encoding/hex.hpp"
#include "crypto/hash/digest.hpp"
#include "crypto/random/secure_random.hpp"

#include <gtest/gtest.h>

#include <array>

namespace velmorin::crypto {
namespace {

TEST(Digest, KnownVectors) {
    EXPECT_EQ(hexEncode(sha256(asBytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexEncode(md5(asBytes(""))), "d41d8cd98f00b204e9800998ecf8427e");
}

// Every value below the bound turns up about equally often: a generator stuck at one value, or one that
// never reaches the top of a large range, fails. The margins are over six standard deviations wide.
TEST(SecureRandom, BoundedValuesSpreadOverTheWholeRange) {
    std::array<int, 7> small{};
    for (int i = 0; i < 7000; ++i) {
        const uint64_t value = randomBelow(7);
        ASSERT_LT(value, 7u);
        ++small[value];
    }
    for (const int count : small) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }

    // Three equal thirds of a bound just under 2^64, where the rejection of the top sliver matters.
    const uint64_t third = uint64_t{1} << 62;
    std::array<int, 3> large{};
    for (int i = 0; i < 3000; ++i) {
        const uint64_t value = randomBelow(3 * third);
        ASSERT_LT(value, 3 * third);
        ++large[value / third];
    }
    for (const int count : large) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }

    EXPECT_EQ(randomBelow(1), 0u);
    EXPECT_EQ(randomBytes(33).size(), 33u);
}

} // namespace
} // namespace velmorin::crypto
