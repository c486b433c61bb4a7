/*
 * Derives two component key pairs from one seed and hashes their two shared secrets into one. Key
 * generation and decapsulation both go through expand, so the seed is all a holder has to keep;
 * encapsulation needs just the public key and 64 seed bytes. Both directions end in combine, and
 * the two sides agree only if they pass it equal inputs in the same order.
 */
#include "crypto/pq/x_wing.hpp"

#include "crypto/crypto_error.hpp"
#include "crypto/hash/keccak.hpp"
#include "crypto/kem/x25519.hpp"
#include "crypto/pq/input_checks.hpp"
#include "crypto/pq/ml_kem_768.hpp"
#include "crypto/random/secure_random.hpp"

namespace velmorin::crypto {
namespace {

constexpr std::array<uint8_t, 6> label = {0x5c, 0x2e, 0x2f, 0x2f, 0x5e, 0x5c}; // "\.//^\"
constexpr std::size_t x25519Bytes = x25519KeySize;

struct ExpandedKey {
    MlKem768::KeyPair kem;
    X25519PrivateKey x25519;
};

// Squeezes 96 bytes out of the seed: bytes 0 to 63 seed ML-KEM-768 and bytes 64 to 95 are the
// X25519 private key. The length check here also covers the secret key given to decapsulate.
ExpandedKey expand(ByteView seed) {
    lattice::requireLength(seed, XWing::seedBytes);
    SecretBytes expanded(MlKem768::seedBytes + x25519Bytes);
    Shake256 xof;
    xof.absorb(seed);
    xof.squeeze(expanded);
    return ExpandedKey{MlKem768::keyPairFromSeed(ByteView(expanded).first(MlKem768::seedBytes)),
                       X25519PrivateKey(ByteView(expanded).subspan(MlKem768::seedBytes))};
}

// The inputs have fixed lengths, four of 32 bytes and then the 6-byte label, so they can be hashed
// back to back without separators.
SecretBytes combine(ByteView kemSecret, ByteView x25519Secret, ByteView x25519Ciphertext,
                    ByteView x25519Public) {
    Sha3_256 hash;
    hash.absorb(kemSecret).absorb(x25519Secret).absorb(x25519Ciphertext).absorb(x25519Public).absorb(label);
    std::array<uint8_t, 32> digest = hash.digest();
    SecretBytes out = secretCopy(digest);
    // The digest is the shared secret itself, so the plain stack copy must not outlive the call.
    secureWipe(digest);
    return out;
}

} // namespace

XWing::KeyPair XWing::generateKeyPair() {
    std::array<uint8_t, seedBytes> seed{};
    WipeOnExit scrub(seed);
    fillRandom(seed);
    return keyPairFromSeed(seed);
}

XWing::KeyPair XWing::keyPairFromSeed(ByteView seed) {
    const ExpandedKey key = expand(seed);
    KeyPair pair;
    pair.publicKey = key.kem.encapsulationKey;
    const ByteView x25519Public = key.x25519.publicKey().bytes();
    pair.publicKey.insert(pair.publicKey.end(), x25519Public.begin(), x25519Public.end());
    pair.secretKey = secretCopy(seed);
    return pair;
}

bool XWing::isValidPublicKey(ByteView publicKey) {
    // The size test has to come first, because first() on a shorter view is undefined. The X25519
    // half is not examined here; a low-order one shows up in encapsulate.
    return publicKey.size() == publicKeyBytes &&
           MlKem768::isValidEncapsulationKey(publicKey.first(MlKem768::encapsulationKeyBytes));
}

XWing::Encapsulation XWing::encapsulate(ByteView publicKey) {
    std::array<uint8_t, encapsulationSeedBytes> seed{};
    WipeOnExit scrub(seed);
    fillRandom(seed);
    return encapsulateDeterministic(publicKey, seed);
}

XWing::Encapsulation XWing::encapsulateDeterministic(ByteView publicKey, ByteView encapsulationSeed) {
    // Both lengths are settled before the slicing below, which does no bounds checks of its own.
    lattice::requireLength(publicKey, publicKeyBytes);
    lattice::requireLength(encapsulationSeed, encapsulationSeedBytes);
    const ByteView kemPublic = publicKey.first(MlKem768::encapsulationKeyBytes);
    const X25519PublicKey x25519Public(publicKey.subspan(MlKem768::encapsulationKeyBytes));
    const X25519PrivateKey ephemeral(encapsulationSeed.subspan(MlKem768::messageBytes));
    const ByteView ephemeralPublic = ephemeral.publicKey().bytes();
    X25519SharedSecret x25519Secret = ephemeral.sharedSecret(x25519Public);
    WipeOnExit scrub(x25519Secret);
    MlKem768::Encapsulation kem =
        MlKem768::encapsulateDeterministic(kemPublic, encapsulationSeed.first(MlKem768::messageBytes));
    Encapsulation result;
    result.ciphertext = std::move(kem.ciphertext);
    // 1088 bytes of ML-KEM-768 ciphertext plus the 32-byte ephemeral key give the 1120 bytes that
    // decapsulate splits at the same offset.
    result.ciphertext.insert(result.ciphertext.end(), ephemeralPublic.begin(), ephemeralPublic.end());
    result.sharedSecret = combine(kem.sharedSecret, x25519Secret, ephemeralPublic, x25519Public.bytes());
    return result;
}

SecretBytes XWing::decapsulate(ByteView secretKey, ByteView ciphertext) {
    lattice::requireLength(ciphertext, ciphertextBytes);
    const ExpandedKey key = expand(secretKey);
    const ByteView x25519Ciphertext = ciphertext.subspan(MlKem768::ciphertextBytes);
    const SecretBytes kemSecret =
        MlKem768::decapsulate(key.kem.decapsulationKey, ciphertext.first(MlKem768::ciphertextBytes));
    X25519SharedSecret x25519Secret = key.x25519.sharedSecret(X25519PublicKey(x25519Ciphertext));
    WipeOnExit scrub(x25519Secret);
    // The secret key holds no public key, so the X25519 one is recomputed from the seed; it must
    // equal the one the sender hashed.
    return combine(kemSecret, x25519Secret, x25519Ciphertext, key.x25519.publicKey().bytes());
}

} // namespace velmorin::crypto
