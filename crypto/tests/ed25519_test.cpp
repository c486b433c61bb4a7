/*
 * Checks Ed25519 signing and verification against published answers, then against altered input.
 * Signing is deterministic, so signatures are compared byte for byte. Two kinds of failure are
 * kept apart: verification answers false for a wrong or wrongly sized signature or key, while
 * building a key object from the wrong number of bytes throws a CryptoError of kind invalidLength.
 */
#include "crypto/sign/ed25519.hpp"

#include "crypto/tests/test_support.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::expectCryptoError;
using testing::fromHex;

// The fields after name are lower-case hex, so expected values compare directly with hexEncode
// output. An empty string stands for the empty message.
struct Ed25519Case {
    const char* name;
    const char* seed;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032 section 7.1: tests 1-3 and "TEST SHA(abc)".
const Ed25519Case rfc8032Cases[] = {
    {"test 1", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f"
     "0595bbe2"
     "4655141438e7a100b"},
    {"test 2", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2ea"
     "eb4302ae"
     "eb00d291612bb0c00"},
    {"test 3", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e"
     "9716ed28"
     "dc027beceea1ec40a"},
    {"test sha(abc)", "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
     "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d442"
     "3643ce8"
     "0e2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179"
     "c138ac17"
     "ad9bef1177331a704"},
};

TEST(Ed25519, KnownAnswers) {
    for (const auto& c : rfc8032Cases) {
        SCOPED_TRACE(c.name);
        const Ed25519PrivateKey key(fromHex(c.seed));
        EXPECT_EQ(hexEncode(key.publicKey().bytes()), c.publicKey);
        const Bytes message = fromHex(c.message);
        EXPECT_EQ(hexEncode(key.sign(message)), c.signature);
        // Both ways of verifying are exercised: the method on the derived key object and the free
        // function on raw key bytes.
        EXPECT_TRUE(key.publicKey().verify(message, fromHex(c.signature)));
        EXPECT_TRUE(ed25519Verify(fromHex(c.publicKey), message, fromHex(c.signature)));
    }
}

// Any changed bit of message, signature or key, and every malformed length, is simply "not valid".
TEST(Ed25519, AlteredInputsDoNotVerify) {
    // Test 3 has the two-byte message af 82, so there is a first byte to alter below; test 1 would
    // have none.
    const auto& c = rfc8032Cases[2];
    const Bytes publicKey = fromHex(c.publicKey);
    const Bytes message = fromHex(c.message);
    const Bytes signature = fromHex(c.signature);
    for (std::size_t bit = 0; bit < signature.size() * 8; ++bit) {
        Bytes altered = signature;
        // The remainder is taken before the shift: bit 13 flips mask 0x20 in byte 1. The loop
        // covers the 512 bits of the signature one at a time.
        altered[bit / 8] ^= static_cast<uint8_t>(1u << bit % 8);
        EXPECT_FALSE(ed25519Verify(publicKey, message, altered)) << "signature bit " << bit;
    }
    for (std::size_t bit = 0; bit < publicKey.size() * 8; ++bit) {
        Bytes altered = publicKey;
        altered[bit / 8] ^= static_cast<uint8_t>(1u << bit % 8);
        EXPECT_FALSE(ed25519Verify(altered, message, signature)) << "key bit " << bit;
    }
    Bytes alteredMessage = message;
    alteredMessage[0] ^= 0x80;
    EXPECT_FALSE(ed25519Verify(publicKey, alteredMessage, signature));
    EXPECT_FALSE(ed25519Verify(publicKey, {}, signature));
    // Wrong sizes from here on: 63 and 65 bytes for the signature, then 31 and 0 for the key.
    EXPECT_FALSE(ed25519Verify(publicKey, message, ByteView(signature).first(63)));
    Bytes longer = signature;
    longer.push_back(0);
    EXPECT_FALSE(ed25519Verify(publicKey, message, longer));
    EXPECT_FALSE(ed25519Verify(ByteView(publicKey).first(31), message, signature));
    EXPECT_FALSE(ed25519Verify({}, message, signature));
}

TEST(Ed25519, KeysFromSeedsAndGeneratedKeys) {
    const Bytes seed = fromHex(rfc8032Cases[0].seed);
    EXPECT_EQ(Ed25519PrivateKey(seed).publicKey(), Ed25519PrivateKey(seed).publicKey());
    // Seeds of 31 and 33 bytes and a public key of 31 are refused by the constructors, so later
    // code need not check the size of a key object again.
    expectCryptoError(CryptoErrorKind::invalidLength, [&] { Ed25519PrivateKey(ByteView(seed).first(31)); });
    expectCryptoError(CryptoErrorKind::invalidLength, [] { Ed25519PrivateKey(Bytes(33)); });
    expectCryptoError(CryptoErrorKind::invalidLength, [] { Ed25519PublicKey(Bytes(31)); });

    const auto first = Ed25519PrivateKey::generate();
    const auto second = Ed25519PrivateKey::generate();
    EXPECT_NE(first.publicKey(), second.publicKey());
    // The copy has to hold the same key as the original: what it signs verifies under first and
    // fails under the unrelated second.
    const auto copy = first;
    const auto signature = copy.sign(asBytes("hello"));
    EXPECT_TRUE(first.publicKey().verify(asBytes("hello"), signature));
    EXPECT_FALSE(second.publicKey().verify(asBytes("hello"), signature));
}

} // namespace
} // namespace velmorin::crypto
