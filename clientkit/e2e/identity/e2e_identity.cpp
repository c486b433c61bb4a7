/*
 * Builds a signing identity from two seeds and signs each message with both an Ed25519 and an
 * ML-DSA-65 key. Public keys and signatures are plain concatenations with the Ed25519 part first
 * and no length fields. `publicKey`, `sign` and `isValid` therefore have to agree on the order and
 * the sizes.
 */
#include "clientkit/e2e/identity/e2e_identity.hpp"

#include "clientkit/e2e/core/e2e_error.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/pq/ml_dsa_65.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"

namespace velmorin {
namespace {

// Turns the library's `CryptoError` into badKey, so callers see one kind of failure for either
// seed; other exceptions pass through.
crypto::Ed25519PrivateKey classicalKey(crypto::ByteView seed) {
    try {
        return crypto::Ed25519PrivateKey(seed);
    } catch (const crypto::CryptoError&) {
        fail(E2EError::badKey);
    }
}

crypto::MlDsa65::KeyPair quantumKey(crypto::ByteView seed) {
    try {
        return crypto::MlDsa65::keyPairFromSeed(seed);
    } catch (const crypto::CryptoError&) {
        fail(E2EError::badKey);
    }
}

} // namespace

E2EIdentity::E2EIdentity(crypto::ByteView classicalSeed, crypto::ByteView quantumSeed)
    : classical_(classicalKey(classicalSeed)) {
    // One seed yields both halves of the pair, so it is expanded once and each half is moved into
    // its member.
    crypto::MlDsa65::KeyPair pair = quantumKey(quantumSeed);
    quantum_ = std::move(pair.secretKey);
    quantumPublic_ = std::move(pair.publicKey);
}

crypto::Bytes E2EIdentity::publicKey() const {
    const crypto::ByteView classical = classical_.publicKey().bytes();
    crypto::Bytes out(classical.begin(), classical.end());
    out.insert(out.end(), quantumPublic_.begin(), quantumPublic_.end());
    return out;
}

// Both schemes sign the same whole message, giving 64 + 3309 = 3373 bytes.
crypto::Bytes E2EIdentity::sign(crypto::ByteView message) const {
    const crypto::Ed25519Signature classical = classical_.sign(message);
    const crypto::Bytes quantum = crypto::MlDsa65::sign(quantum_, message);
    crypto::Bytes out(classical.begin(), classical.end());
    out.insert(out.end(), quantum.begin(), quantum.end());
    return out;
}

bool E2EIdentity::isValid(crypto::ByteView signature, crypto::ByteView message,
                          crypto::ByteView publicKey) noexcept {
    constexpr std::size_t classicalKey = crypto::ed25519PublicKeySize;
    constexpr std::size_t classicalSignature = crypto::ed25519SignatureSize;
    // Exact lengths are checked before any slicing, since `first` and `subspan` require the bytes
    // to be there.
    if (publicKey.size() != static_cast<std::size_t>(E2ELimits::identityBytes) ||
        signature.size() != static_cast<std::size_t>(E2ELimits::signatureBytes)) {
        return false;
    }
    // The cheaper classical half first: a forgery is usually refused before the lattice check.
    if (!crypto::ed25519Verify(publicKey.first(classicalKey), message, signature.first(classicalSignature))) {
        return false;
    }
    // The remainder after the Ed25519 part: the key from byte 32 and the signature from byte 64.
    return crypto::MlDsa65::verify(publicKey.subspan(classicalKey), message,
                                   signature.subspan(classicalSignature));
}

} // namespace velmorin
