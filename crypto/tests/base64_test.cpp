/*
 * Pins base64Encode and base64Decode to the canonical, padded form of the standard alphabet. Known
 * pairs are checked in both directions, computed inputs go out and back, and near-valid strings
 * must decode to std::nullopt, so bad input is reported through the return value.
 */
#include "crypto/encoding/base64.hpp"

#include "crypto/tests/test_support.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

// RFC 4648 section 10, plus bytes that use "+" and "/".
TEST(Base64, RoundTripsTheRfcVectors) {
    // The last pair is fb ff bf, whose 24 bits split into 62, 63, 62, 63, hence +/+/.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(base64Encode(asBytes(plain)), encoded);
        EXPECT_EQ(base64Decode(encoded), testing::text(plain));
    }
}

TEST(Base64, RoundTripsEveryByteAtEveryTailLength) {
    for (std::size_t length = 0; length < 260; ++length) {
        const Bytes bytes = testing::counting(static_cast<uint8_t>(length * 7), length);
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << length;
    }
}

TEST(Base64, RejectsEverythingButTheCanonicalForm) {
    // Zh== fails on leftover bits: one byte needs 6 + 2 bits, and h is 33, binary 100001, whose
    // low four bits must be zero as in g, 32. The nul case passes its length because a plain C
    // string would end at the zero byte.
    const std::pair<const char*, std::string_view> rejects[] = {
        {"missing padding", "Zg"},
        {"missing one pad", "Zm9vYg="},
        {"too much padding", "Zm8=="},
        {"three pads", "Z==="},
        {"only padding", "===="},
        {"pad in the middle", "Zg==Zm9v"},
        {"pad inside a group", "Zm=v"},
        {"lone character", "Z"},
        {"trailing bits after one byte", "Zh=="},
        {"trailing bits after two bytes", "Zm9="},
        {"space", "Zm9v YmFy"},
        {"leading space", " Zm9v"},
        {"line break", "Zm9v\nYmFy"},
        {"carriage return", "Zm9vYmFy\r\n"},
        {"tab", "Zm9v\tYmFy"},
        {"url-safe minus", "-_-_"},
        {"non-alphabet", "Zm9v*mFy"},
        {"non-ascii", "Zm9v\xc3\xa9mFy"},
        {"nul", std::string_view("Zm9v\0mFy", 8)},
    };
    for (const auto& [name, encoded] : rejects) {
        EXPECT_EQ(base64Decode(encoded), std::nullopt) << name;
    }
}

} // namespace
} // namespace velmorin::crypto
