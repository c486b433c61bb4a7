#pragma once
// ML-KEM-768, the module-lattice key-encapsulation mechanism of FIPS 203, parameter set k = 3.
#include "crypto/bytes.hpp"
#include "crypto/util/secret_bytes.hpp"

namespace velmorin::crypto {

class MlKem768 {
public:
    static constexpr std::size_t seedBytes = 64; // d ‖ z
    static constexpr std::size_t encapsulationKeyBytes = 1184;
    static constexpr std::size_t decapsulationKeyBytes = 2400;
    static constexpr std::size_t ciphertextBytes = 1088;
    static constexpr std::size_t sharedSecretBytes = 32;
    static constexpr std::size_t messageBytes = 32;

    struct KeyPair {
        Bytes encapsulationKey;
        SecretBytes decapsulationKey;
    };
    struct Encapsulation {
        Bytes ciphertext;
        SecretBytes sharedSecret;
    };

    // A key pair from fresh random d and z.
    static KeyPair generateKeyPair();
    // The key pair of the 64-byte seed d ‖ z; throws CryptoError (invalidLength) for another length.
    static KeyPair keyPairFromSeed(ByteView seed);

    // Whether the key has the right length and every coefficient it encodes is below the modulus.
    static bool isValidEncapsulationKey(ByteView encapsulationKey);

    // A fresh shared secret for the key's holder; throws CryptoError: invalidLength for a key of the wrong
    // length, invalidKey for one that fails the modulus check.
    static Encapsulation encapsulate(ByteView encapsulationKey);
    // Encapsulation with the caller's 32-byte message in place of fresh randomness; for known-answer
    // tests and constructions that derive that randomness themselves.
    // Throws like encapsulate, and invalidLength for a message that is not 32 bytes.
    static Encapsulation encapsulateDeterministic(ByteView encapsulationKey, ByteView message);

    // The shared secret of a ciphertext. A ciphertext of the right length that was not made for this key
    // yields a pseudorandom secret derived from the key's z (implicit rejection) rather than an error.
    // Throws CryptoError: invalidLength for wrong lengths, invalidKey for a decapsulation key whose
    // embedded hash does not match its encapsulation key.
    static SecretBytes decapsulate(ByteView decapsulationKey, ByteView ciphertext);
};

} // namespace velmorin::crypto
