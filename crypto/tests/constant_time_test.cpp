/*
 * Checks that constantTimeEqual gives the answers of plain equality: a difference in the last
 * byte, the first byte or the length means false, and two empty inputs are equal.
 */
#include "crypto/util/constant_time.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

TEST(ConstantTime, EqualOnlyForTheSameBytesAndLength) {
    const Bytes a{1, 2, 3, 4};
    EXPECT_TRUE(constantTimeEqual(a, Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(constantTimeEqual({}, {}));
    EXPECT_FALSE(constantTimeEqual(a, Bytes{1, 2, 3, 5}));
    EXPECT_FALSE(constantTimeEqual(a, Bytes{0, 2, 3, 4}));
    EXPECT_FALSE(constantTimeEqual(a, Bytes{1, 2, 3}));
    EXPECT_FALSE(constantTimeEqual(a, {}));
}

} // namespace
} // namespace velmorin::crypto
