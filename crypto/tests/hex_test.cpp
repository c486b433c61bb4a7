/*
 * Checks that hex is written in lower case and read back strictly: odd lengths, capitals, a 0x
 * prefix, other letters and spaces give std::nullopt, while an empty string gives empty Bytes.
 */
#include "crypto/encoding/hex.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

TEST(Hex, EncodesLowerCaseAndDecodesOnlyThat) {
    const Bytes bytes{0x00, 0x01, 0x7f, 0x80, 0xab, 0xff};
    EXPECT_EQ(hexEncode(bytes), "00017f80abff");
    EXPECT_EQ(hexDecode("00017f80abff"), bytes);
    EXPECT_EQ(hexDecode(""), Bytes{});
    for (const char* reject : {"0", "abc", "AB", "0x00", "0g", " 00", "00 "}) {
        EXPECT_EQ(hexDecode(reject), std::nullopt) << reject;
    }
}

} // namespace
} // namespace velmorin::crypto
