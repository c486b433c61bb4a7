/*
 * Signs and verifies through OpenSSL's EVP interface with keys made from raw bytes. Signing passes
 * OpenSSL's results through check, while verifying folds every failure into false.
 */
#include "crypto/sign/ed25519.hpp"

#include "crypto/random/secure_random.hpp"
#include "crypto/util/secure_wipe.hpp"

#include <openssl/err.h>

namespace velmorin::crypto {

using detail::check;
using detail::mutableKey;

// The raw bytes are read back from key_, so key_ must stay declared before raw_.
Ed25519PublicKey::Ed25519PublicKey(ByteView raw)
    : key_(detail::rawPublicKey(EVP_PKEY_ED25519, raw)), raw_(detail::rawPublicBytes(key_)) {}

bool Ed25519PublicKey::verify(ByteView message, ByteView signature) const noexcept {
    if (signature.size() != ed25519SignatureSize) {
        return false;
    }
    detail::MdCtxPtr context(EVP_MD_CTX_new());
    const bool valid =
        context != nullptr &&
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, mutableKey(key_)) == 1 &&
        EVP_DigestVerify(context.get(), signature.data(), signature.size(), detail::dataOrEmpty(message),
                         message.size()) == 1;
    if (!valid) {
        // A failed verification can leave entries in the thread's OpenSSL error queue, where a
        // later call could mistake them for its own.
        ERR_clear_error();
    }
    return valid;
}

Ed25519PrivateKey::Ed25519PrivateKey(ByteView seed)
    : key_(detail::rawPrivateKey(EVP_PKEY_ED25519, seed)), publicKey_(detail::rawPublicBytes(key_)) {}

Ed25519PrivateKey Ed25519PrivateKey::generate() {
    SecretArray<ed25519SeedSize> seed;
    fillRandom(std::span(seed.data(), seed.size()));
    return Ed25519PrivateKey(seed.view());
}

Ed25519Signature Ed25519PrivateKey::sign(ByteView message) const {
    detail::MdCtxPtr context(detail::checkNotNull(EVP_MD_CTX_new()));
    check(EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, mutableKey(key_)));
    Ed25519Signature signature{};
    std::size_t length = signature.size();
    // On entry length is the buffer's capacity, on return the number of bytes written, hence the
    // comparison afterwards.
    check(EVP_DigestSign(context.get(), signature.data(), &length, detail::dataOrEmpty(message),
                         message.size()));
    check(length == signature.size() ? 1 : 0);
    return signature;
}

bool ed25519Verify(ByteView publicKey, ByteView message, ByteView signature) noexcept {
    if (publicKey.size() != ed25519PublicKeySize) {
        return false;
    }
    // Building the key can throw, and an exception leaving a noexcept function would terminate the
    // process.
    try {
        return Ed25519PublicKey(publicKey).verify(message, signature);
    } catch (const CryptoError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace velmorin::crypto
