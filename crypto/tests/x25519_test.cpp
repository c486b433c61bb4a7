/*
 * Checks X25519 against published vectors, then checks properties that need no fixed answer: two
 * generated keys agree on a secret, low-order peer keys are refused, and keys of the wrong length
 * are refused. The failure cases go through expectCryptoError, so the kind of error counts as well
 * as the throw.
 */
#include "crypto/kem/x25519.hpp"

#include "crypto/tests/test_support.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::expectCryptoError;
using testing::fromHex;

// RFC 7748 section 5.2: scalar times u-coordinate. The second u has its top bit set, which must be ignored.
TEST(X25519, ScalarMultiplicationVectors) {
    // The values are little-endian, so the top bit sits in the last byte: the second u ends in
    // 0x93 and is used as if it ended in 0x13. The scalars are stored unclamped; the first one's
    // leading byte a5 acts as a0 once its low three bits are cleared, so the results also depend
    // on clamping.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
         "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
         "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
        {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
         "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
         "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
    };
    for (const auto& [scalar, u, result] : cases) {
        SCOPED_TRACE(scalar);
        EXPECT_EQ(hexEncode(X25519PrivateKey(fromHex(scalar)).sharedSecret(X25519PublicKey(fromHex(u)))),
                  result);
    }
}

// RFC 7748 section 6.1.
TEST(X25519, DiffieHellmanVector) {
    const X25519PrivateKey alice(fromHex("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb"));
    const X25519PrivateKey bob(fromHex("5dafade0eaed6963904de9d7bc9a6208e7f665b912b9747ce6c2049c571ebee6"));
    EXPECT_EQ(hexEncode(alice.publicKey().bytes()),
              "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(hexEncode(bob.publicKey().bytes()),
              "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const char* shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    EXPECT_EQ(hexEncode(alice.sharedSecret(bob.publicKey())), shared);
    EXPECT_EQ(hexEncode(bob.sharedSecret(alice.publicKey())), shared);
}

TEST(X25519, GeneratedKeysAgree) {
    const auto a = X25519PrivateKey::generate();
    const auto b = X25519PrivateKey::generate();
    // Without this check, a generator that returned the same key each time would pass the
    // agreement test below.
    EXPECT_NE(a.publicKey(), b.publicKey());
    EXPECT_EQ(a.sharedSecret(b.publicKey()), b.sharedSecret(a.publicKey()));
}

// Low-order points give the all-zero secret for every scalar; that must be an error, not a key.
TEST(X25519, LowOrderPeerKeysAreRejected) {
    const auto key = X25519PrivateKey::generate();
    // These are the u-coordinates 0 and 1, a point of order 8, and p - 1, where p = 2^255 - 19
    // ends in ed in this byte order. A clamped scalar is a multiple of 8, which takes such points
    // to the identity.
    for (const char* lowOrder : {
             "0000000000000000000000000000000000000000000000000000000000000000",
             "0100000000000000000000000000000000000000000000000000000000000000",
             "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",
             "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
         }) {
        SCOPED_TRACE(lowOrder);
        expectCryptoError(CryptoErrorKind::zeroSharedSecret,
                          [&] { key.sharedSecret(X25519PublicKey(fromHex(lowOrder))); });
    }
}

TEST(X25519, WrongLengthsAreInvalid) {
    // Keys are 32 bytes long, so these lengths fall one short and one over.
    expectCryptoError(CryptoErrorKind::invalidLength, [] { X25519PrivateKey(Bytes(31)); });
    expectCryptoError(CryptoErrorKind::invalidLength, [] { X25519PublicKey(Bytes(33)); });
}

} // namespace
} // namespace velmorin::crypto
