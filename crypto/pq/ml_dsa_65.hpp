#pragma once
// ML-DSA-65, the module-lattice signature scheme of FIPS 204, in its pure (not pre-hashed) form.
#include "crypto/bytes.hpp"
#include "crypto/util/secret_bytes.hpp"

namespace velmorin::crypto {

class MlDsa65 {
public:
    static constexpr std::size_t seedBytes = 32;
    static constexpr std::size_t publicKeyBytes = 1952;
    static constexpr std::size_t secretKeyBytes = 4032;
    static constexpr std::size_t signatureBytes = 3309;
    static constexpr std::size_t maximumContextBytes = 255;
    static constexpr std::size_t randomnessBytes = 32;

    struct KeyPair {
        Bytes publicKey;
        SecretBytes secretKey; // the expanded form; the seed is the compact one to keep
    };

    // Hedged signing mixes fresh randomness into every signature; deterministic signing gives the same
    // signature for the same key, message and context every time.
    enum class Signing { hedged, deterministic };

    static KeyPair generateKeyPair();
    // The key pair of a 32-byte seed; throws CryptoError (invalidLength) for another length.
    static KeyPair keyPairFromSeed(ByteView seed);

    // Throws CryptoError (invalidLength) for a secret key of the wrong length or a context over 255 bytes.
    static Bytes sign(ByteView secretKey, ByteView message, ByteView context = {},
                      Signing signing = Signing::hedged);
    // Signing with the caller's 32 bytes of randomness (all zero is the deterministic variant); for
    // known-answer tests.
    static Bytes signWithRandomness(ByteView secretKey, ByteView message, ByteView context,
                                    ByteView randomness);

    // False for every malformed input: wrong lengths, a context over 255 bytes, a bad signature.
    static bool verify(ByteView publicKey, ByteView message, ByteView signature, ByteView context = {});
};

} // namespace velmorin::crypto
