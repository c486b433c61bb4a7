/*
 * Checks HKDF-SHA256 both as its two steps and as the one-shot call. Extract condenses salt and
 * secret into a 32-byte pseudorandom key, and expand stretches that key with info to the requested
 * length. hkdfSha256 must give what the two give in sequence, and lengths outside the permitted
 * range must throw a CryptoError.
 */
#include "crypto/kdf/hkdf.hpp"

#include "crypto/crypto_error.hpp"
#include "crypto/encoding/hex.hpp"
#include "crypto/tests/test_support.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::counting;
using testing::fromHex;
using testing::repeated;

struct HkdfCase {
    const char* name;
    Bytes secret;
    Bytes salt;
    Bytes info;
    const char* pseudorandomKey;
    const char* output;
};

// RFC 5869 test cases 1-3 for SHA-256; case 3 has an empty salt and empty info.
TEST(HkdfSha256, KnownAnswers) {
    const HkdfCase cases[] = {
        {"rfc5869 1", repeated(0x0b, 22), counting(0x00, 13), counting(0xf0, 10),
         "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5",
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {"rfc5869 2", counting(0x00, 80), counting(0x60, 80), counting(0xb0, 80),
         "06a6b88c5853361a06104c9ceb35b45cef760014904671014a193f40c15fc244",
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3"
         "275600c2f"
         "09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {"rfc5869 3",
         repeated(0x0b, 22),
         {},
         {},
         "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04",
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two hex digits make a byte, so the 84 digits of the first case ask for 42 bytes.
        const std::size_t length = std::string_view(c.output).size() / 2;
        const auto pseudorandomKey = hkdfSha256Extract(c.salt, c.secret);
        EXPECT_EQ(hexEncode(pseudorandomKey), c.pseudorandomKey);
        EXPECT_EQ(hexEncode(hkdfSha256Expand(pseudorandomKey, c.info, length)), c.output);
        EXPECT_EQ(hexEncode(hkdfSha256({.secret = c.secret, .salt = c.salt, .info = c.info}, length)),
                  c.output);
    }
}

// The salt is the HMAC key of the extract step, and HMAC pads a short key with zeros to its
// 64-byte block, so no salt and 32 zero bytes become the same key.
TEST(HkdfSha256, EmptySaltEqualsZeroSaltAndEmptySecretWorks) {
    const Bytes secret = repeated(0x42, 32);
    EXPECT_EQ(hkdfSha256({.secret = secret, .info = asBytes("label")}, 64),
              hkdfSha256({.secret = secret, .salt = repeated(0, 32), .info = asBytes("label")}, 64));
    // HKDF of an empty secret is well defined: the extract step is HMAC(salt, "").
    EXPECT_EQ(hexEncode(hkdfSha256Extract({}, {})), hexEncode(hkdfSha256Extract(repeated(0, 32), {})));
    EXPECT_EQ(hkdfSha256({.info = asBytes("x")}, 32).size(), 32u);
}

TEST(HkdfSha256, RejectsLengthsOutsideTheRfcRange) {
    const Bytes pseudorandomKey = repeated(0x01, 32);
    const auto expectInvalidLength = [](auto&& call) {
        testing::expectCryptoError(CryptoErrorKind::invalidLength, call);
    };
    expectInvalidLength([&] { hkdfSha256({.secret = pseudorandomKey}, 0); });
    // Blocks are numbered with one byte starting at 1, so 255 blocks of 32 bytes, 8160 bytes in
    // all, are the most HKDF can produce. The last check below shows that the maximum itself is
    // accepted.
    expectInvalidLength([&] { hkdfSha256({.secret = pseudorandomKey}, hkdfSha256MaximumLength + 1); });
    // Expand needs a pseudorandom key of at least one hash length, 32 bytes.
    expectInvalidLength([&] { hkdfSha256Expand(ByteView(pseudorandomKey).first(31), {}, 32); });
    EXPECT_EQ(hkdfSha256Expand(pseudorandomKey, {}, hkdfSha256MaximumLength).size(), hkdfSha256MaximumLength);
}

} // namespace
} // namespace velmorin::crypto
