#include "crypto/pq/x_wing.hpp"

#include "crypto/crypto_error.hpp"
#include "crypto/detail/openssl.hpp"
#include "crypto/hash/keccak.hpp"
#include "crypto/pq/input_checks.hpp"
#include "crypto/pq/ml_kem_768.hpp"
#include "crypto/random/secure_random.hpp"

namespace velmorin::crypto {
namespace {

constexpr std::array<uint8_t, 6> label = {0x5c, 0x2e, 0x2f, 0x2f, 0x5e, 0x5c}; // "\.//^\"
constexpr std::size_t x25519Bytes = 32;

// The two X25519 operations X-Wing needs, straight over OpenSSL.
detail::PkeyPtr x25519PrivateKey(ByteView secret) {
    return detail::PkeyPtr(detail::checkNotNull(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), secret.size())));
}

std::array<uint8_t, x25519Bytes> x25519PublicKey(ByteView secret) {
    const detail::PkeyPtr key = x25519PrivateKey(secret);
    std::array<uint8_t, x25519Bytes> out{};
    std::size_t length = out.size();
    detail::check(EVP_PKEY_get_raw_public_key(key.get(), out.data(), &length));
    return out;
}

// OpenSSL refuses the all-zero result of a low-order peer key; that is the one way this can fail.
std::array<uint8_t, x25519Bytes> x25519(ByteView secret, ByteView peerPublic) {
    const detail::PkeyPtr key = x25519PrivateKey(secret);
    const detail::PkeyPtr peer(detail::checkNotNull(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublic.data(), peerPublic.size())));
    const detail::PkeyCtxPtr context(detail::checkNotNull(EVP_PKEY_CTX_new(key.get(), nullptr)));
    detail::check(EVP_PKEY_derive_init(context.get()));
    detail::check(EVP_PKEY_derive_set_peer(context.get(), peer.get()));
    std::array<uint8_t, x25519Bytes> out{};
    std::size_t length = out.size();
    detail::check(EVP_PKEY_derive(context.get(), out.data(), &length), CryptoErrorKind::zeroSharedSecret);
    return out;
}

struct ExpandedKey {
    MlKem768::KeyPair kem;
    std::array<uint8_t, x25519Bytes> x25519Secret{};
    std::array<uint8_t, x25519Bytes> x25519Public{};
    ~ExpandedKey() { secureWipe(x25519Secret); }
};

ExpandedKey expand(ByteView seed) {
    lattice::requireLength(seed, XWing::seedBytes);
    SecretBytes expanded(MlKem768::seedBytes + x25519Bytes);
    Shake256 xof;
    xof.absorb(seed);
    xof.squeeze(expanded);
    ExpandedKey key;
    key.kem = MlKem768::keyPairFromSeed(ByteView(expanded).first(MlKem768::seedBytes));
    std::copy(expanded.begin() + MlKem768::seedBytes, expanded.end(), key.x25519Secret.begin());
    key.x25519Public = x25519PublicKey(key.x25519Secret);
    return key;
}

SecretBytes combine(ByteView kemSecret, ByteView x25519Secret, ByteView x25519Ciphertext,
                    ByteView x25519Public) {
    Sha3_256 hash;
    hash.absorb(kemSecret).absorb(x25519Secret).absorb(x25519Ciphertext).absorb(x25519Public).absorb(label);
    std::array<uint8_t, 32> digest = hash.digest();
    SecretBytes out = secretCopy(digest);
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
    pair.publicKey.insert(pair.publicKey.end(), key.x25519Public.begin(), key.x25519Public.end());
    pair.secretKey = secretCopy(seed);
    return pair;
}

bool XWing::isValidPublicKey(ByteView publicKey) {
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
    lattice::requireLength(publicKey, publicKeyBytes);
    lattice::requireLength(encapsulationSeed, encapsulationSeedBytes);
    const ByteView kemPublic = publicKey.first(MlKem768::encapsulationKeyBytes);
    const ByteView x25519Public = publicKey.subspan(MlKem768::encapsulationKeyBytes);
    const ByteView ephemeralSecret = encapsulationSeed.subspan(MlKem768::messageBytes);
    const auto ephemeralPublic = x25519PublicKey(ephemeralSecret);
    auto x25519Secret = x25519(ephemeralSecret, x25519Public);
    WipeOnExit scrub(x25519Secret);
    MlKem768::Encapsulation kem =
        MlKem768::encapsulateDeterministic(kemPublic, encapsulationSeed.first(MlKem768::messageBytes));
    Encapsulation result;
    result.ciphertext = std::move(kem.ciphertext);
    result.ciphertext.insert(result.ciphertext.end(), ephemeralPublic.begin(), ephemeralPublic.end());
    result.sharedSecret = combine(kem.sharedSecret, x25519Secret, ephemeralPublic, x25519Public);
    return result;
}

SecretBytes XWing::decapsulate(ByteView secretKey, ByteView ciphertext) {
    lattice::requireLength(ciphertext, ciphertextBytes);
    const ExpandedKey key = expand(secretKey);
    const ByteView x25519Ciphertext = ciphertext.subspan(MlKem768::ciphertextBytes);
    const SecretBytes kemSecret =
        MlKem768::decapsulate(key.kem.decapsulationKey, ciphertext.first(MlKem768::ciphertextBytes));
    auto x25519Secret = x25519(key.x25519Secret, x25519Ciphertext);
    WipeOnExit scrub(x25519Secret);
    return combine(kemSecret, x25519Secret, x25519Ciphertext, key.x25519Public);
}

} // namespace velmorin::crypto
