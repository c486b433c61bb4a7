/*
 * Checks AES-256-GCM against published vectors, then against altered and wrongly sized input. Two
 * forms are covered: one with nonce, ciphertext and tag as separate values, and a combined one
 * that joins them in that order. The later tests pin down which error kind is reported: data that
 * does not authenticate is told apart from a key, nonce or tag argument of the wrong length.
 */
#include "crypto/aead/aes_gcm.hpp"

#include "crypto/tests/test_support.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::expectCryptoError;
using testing::fromHex;
using testing::repeated;

// One vector, with the byte fields as lower-case hex so results can be compared as text. The
// ciphertext excludes the tag.
struct GcmCase {
    const char* name;
    const char* key;
    const char* nonce;
    const char* plaintext;
    const char* associatedData;
    const char* ciphertext;
    const char* tag;
};

constexpr const char* gcmKey = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
// Case 15's plaintext without its last 4 bytes: 60 bytes, so the final block holds 12 bytes
// instead of 16.
constexpr const char* gcmPlaintext = "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c9"
                                     "5956809532fcf0e2449a6b525b16aedf5aa0de6"
                                     "57ba637b39";
constexpr const char* gcmCiphertext = "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e"
                                      "48590dbb3da7b08b1056828838c5f61e6393ba7a"
                                      "0abcc9f662";

// AES-256 cases 13-16 of the GCM paper's test cases, as submitted to NIST.
const GcmCase gcmCases[] = {
    {"13: empty", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"14: one block", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18",
     "d0d1c8a799996bf0265b98b5d48ab919"},
    {"15: four blocks", gcmKey, "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf"
     "5aa0de6"
     "57ba637b391aafd255",
     "",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6"
     "393ba7a"
     "0abcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
    {"16: partial block and associated data", gcmKey, "cafebabefacedbaddecaf888", gcmPlaintext,
     "feedfacedeadbeeffeedfacedeadbeefabaddad2", gcmCiphertext, "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(AesGcm, KnownAnswersInBothForms) {
    for (const auto& c : gcmCases) {
        SCOPED_TRACE(c.name);
        const AesGcmKey key(fromHex(c.key));
        const Bytes nonce = fromHex(c.nonce);
        const Bytes plaintext = fromHex(c.plaintext);
        const Bytes associatedData = fromHex(c.associatedData);

        const auto sealed = aesGcmSeal(key, nonce, plaintext, associatedData);
        EXPECT_EQ(hexEncode(sealed.ciphertext), c.ciphertext);
        EXPECT_EQ(hexEncode(sealed.tag), c.tag);
        // Opening uses the tag just produced, which the line above has already matched to the
        // vector.
        EXPECT_EQ(aesGcmOpen(key, nonce, sealed.ciphertext, sealed.tag, associatedData), plaintext);

        const Bytes combined = aesGcmSealCombinedWithNonce(key, nonce, plaintext, associatedData);
        // This comparison fixes the combined layout byte for byte, so reordering its parts would
        // fail here even if sealing and opening still agreed with each other.
        EXPECT_EQ(hexEncode(combined), std::string(c.nonce) + c.ciphertext + c.tag);
        EXPECT_EQ(aesGcmOpenCombined(key, combined, associatedData), plaintext);
    }
}

// Every single-bit change of nonce, ciphertext or tag, and any change of key or associated data, is reported
// as an authentication failure.
TEST(AesGcm, TamperingIsAnAuthenticationFailure) {
    // Index 3 is case 16, the vector that has both associated data and a partial last block.
    const auto& c = gcmCases[3];
    const AesGcmKey key(fromHex(c.key));
    const Bytes associatedData = fromHex(c.associatedData);
    const Bytes combined =
        aesGcmSealCombinedWithNonce(key, fromHex(c.nonce), fromHex(c.plaintext), associatedData);
    // The combined text is 12 + 60 + 16 = 88 bytes, so the loop tries 704 alterations, each on a
    // new copy.
    for (std::size_t bit = 0; bit < combined.size() * 8; ++bit) {
        Bytes altered = combined;
        // The remainder binds tighter than the shift: bit 13 flips mask 0x20 in byte 1.
        altered[bit / 8] ^= static_cast<uint8_t>(1u << bit % 8);
        SCOPED_TRACE(bit);
        expectCryptoError(CryptoErrorKind::authenticationFailed,
                          [&] { aesGcmOpenCombined(key, altered, associatedData); });
    }
    expectCryptoError(CryptoErrorKind::authenticationFailed,
                      [&] { aesGcmOpenCombined(AesGcmKey(repeated(0, 32)), combined, associatedData); });
    expectCryptoError(CryptoErrorKind::authenticationFailed, [&] { aesGcmOpenCombined(key, combined, {}); });
    // Dropping the last byte still leaves 87 bytes, long enough to hold a nonce and a tag, so the
    // failure comes from authentication and not from a missing part.
    expectCryptoError(CryptoErrorKind::authenticationFailed, [&] {
        aesGcmOpenCombined(key, ByteView(combined).first(combined.size() - 1), associatedData);
    });
}

TEST(AesGcm, CombinedFormEdges) {
    const auto key = AesGcmKey::generate();
    // An empty plaintext gives the shortest combined text there is, 12 + 16 = 28 bytes, and it
    // must still open.
    const Bytes empty = aesGcmSealCombined(key, {});
    EXPECT_EQ(empty.size(), aesGcmNonceSize + aesGcmTagSize);
    EXPECT_TRUE(aesGcmOpenCombined(key, empty).empty());
    // Fresh nonces: sealing the same text twice never gives the same bytes.
    EXPECT_NE(aesGcmSealCombined(key, testing::text("same")), aesGcmSealCombined(key, testing::text("same")));
    // At 27 bytes there is no room for both nonce and tag. Since the combined text is data to be
    // authenticated, this counts as an authentication failure and not as invalidLength.
    expectCryptoError(CryptoErrorKind::authenticationFailed,
                      [&] { aesGcmOpenCombined(key, repeated(0, aesGcmNonceSize + aesGcmTagSize - 1)); });
}

TEST(AesGcm, WrongSizesAreCallerErrors) {
    const Bytes nonce = repeated(0, 12);
    expectCryptoError(CryptoErrorKind::invalidLength, [] { AesGcmKey(repeated(0, 31)); });
    // 16 bytes would be a proper AES-128 key, but this type takes AES-256 keys alone.
    expectCryptoError(CryptoErrorKind::invalidLength, [] { AesGcmKey(repeated(0, 16)); });
    const AesGcmKey key(repeated(0, 32));
    // GCM itself defines other nonce lengths; this interface accepts 12 bytes and refuses both
    // longer and shorter ones.
    expectCryptoError(CryptoErrorKind::invalidLength, [&] { aesGcmSeal(key, repeated(0, 16), {}); });
    expectCryptoError(CryptoErrorKind::invalidLength,
                      [&] { aesGcmSealCombinedWithNonce(key, repeated(0, 8), {}); });
    const auto sealed = aesGcmSeal(key, nonce, testing::text("x"));
    // The 12 bytes are a correct prefix of the real tag, so this shows that a shortened tag is
    // refused for its length and never compared as a prefix.
    expectCryptoError(CryptoErrorKind::invalidLength,
                      [&] { aesGcmOpen(key, nonce, sealed.ciphertext, ByteView(sealed.tag).first(12)); });
}

} // namespace
} // namespace velmorin::crypto
