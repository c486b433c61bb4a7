/*
 * Wraps X25519 keys as shared OpenSSL objects and computes the Diffie-Hellman secret between a
 * private key and a peer's public key. Both key classes keep the raw public bytes as OpenSSL
 * reports them, so reading them later needs no library call.
 */
#include "crypto/kem/x25519.hpp"

#include "crypto/random/secure_random.hpp"
#include "crypto/util/constant_time.hpp"
#include "crypto/util/secure_wipe.hpp"

namespace velmorin::crypto {

using detail::check;
using detail::mutableKey;

// raw_ is read out of key_, so key_ must stay declared first; the private key relies on the same
// order.
X25519PublicKey::X25519PublicKey(ByteView raw)
    : key_(detail::rawPublicKey(EVP_PKEY_X25519, raw)), raw_(detail::rawPublicBytes(key_)) {}

X25519PrivateKey::X25519PrivateKey(ByteView raw)
    : key_(detail::rawPrivateKey(EVP_PKEY_X25519, raw)), publicKey_(detail::rawPublicBytes(key_)) {}

X25519PrivateKey X25519PrivateKey::generate() {
    SecretArray<x25519KeySize> raw;
    fillRandom(std::span(raw.data(), raw.size()));
    return X25519PrivateKey(raw.view());
}

X25519SharedSecret X25519PrivateKey::sharedSecret(const X25519PublicKey& peer) const {
    detail::PkeyCtxPtr context(
        detail::checkNotNull(EVP_PKEY_CTX_new_from_pkey(nullptr, mutableKey(key_), nullptr)));
    check(EVP_PKEY_derive_init(context.get()));
    check(EVP_PKEY_derive_set_peer(context.get(), mutableKey(peer.key_)));
    X25519SharedSecret secret{};
    std::size_t length = secret.size();
    // OpenSSL refuses to hand out the all-zero result; with two well-formed keys that is its only way to
    // fail.
    check(EVP_PKEY_derive(context.get(), secret.data(), &length), CryptoErrorKind::zeroSharedSecret);
    check(length == secret.size() ? 1 : 0);
    // Repeats the zero check without relying on OpenSSL's refusal; callers see the same kind
    // either way.
    if (constantTimeEqual(secret, X25519SharedSecret{})) {
        detail::fail(CryptoErrorKind::zeroSharedSecret);
    }
    return secret;
}

} // namespace velmorin::crypto
