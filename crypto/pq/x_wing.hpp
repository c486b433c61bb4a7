#pragma once
// X-Wing, the hybrid key-encapsulation mechanism of ML-KEM-768 and X25519: the shared secret is
// SHA3-256 over both component secrets, the X25519 ciphertext and public key, and the label "\.//^\".
// It stays secure while either component does.
#include "crypto/bytes.hpp"
#include "crypto/util/secret_bytes.hpp"

namespace velmorin::crypto {

class XWing {
public:
    static constexpr std::size_t seedBytes = 32;
    static constexpr std::size_t secretKeyBytes = 32;    // the secret key is the seed itself
    static constexpr std::size_t publicKeyBytes = 1216;  // ML-KEM-768 key ‖ X25519 key
    static constexpr std::size_t ciphertextBytes = 1120; // ML-KEM-768 ciphertext ‖ X25519 ephemeral key
    static constexpr std::size_t sharedSecretBytes = 32;
    static constexpr std::size_t encapsulationSeedBytes = 64;

    struct KeyPair {
        Bytes publicKey;
        SecretBytes secretKey;
    };
    struct Encapsulation {
        Bytes ciphertext;
        SecretBytes sharedSecret;
    };

    static KeyPair generateKeyPair();
    // The key pair of a 32-byte seed, expanded with SHAKE256 into the two components' keys. Throws
    // CryptoError (invalidLength) for another length.
    static KeyPair keyPairFromSeed(ByteView seed);

    // Whether the key has the right length and its ML-KEM-768 half passes that scheme's modulus check.
    static bool isValidPublicKey(ByteView publicKey);

    // Throws CryptoError: invalidLength for a key of the wrong length, invalidKey for one that is not valid,
    // zeroSharedSecret for an X25519 half of low order.
    static Encapsulation encapsulate(ByteView publicKey);
    // Encapsulation from the caller's 64 bytes (32 for ML-KEM-768, then the X25519 ephemeral secret), for
    // known-answer tests.
    static Encapsulation encapsulateDeterministic(ByteView publicKey, ByteView encapsulationSeed);

    // Throws CryptoError: invalidLength for wrong lengths, zeroSharedSecret for an X25519 half of low order.
    // A ciphertext altered in its ML-KEM-768 half yields an unrelated secret (implicit rejection).
    static SecretBytes decapsulate(ByteView secretKey, ByteView ciphertext);
};

} // namespace velmorin::crypto
