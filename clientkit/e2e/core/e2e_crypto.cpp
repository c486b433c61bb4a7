/*
 * Derives the keys of a pairwise session and seals messages with them. `startKeys` gives the first
 * root and chain, `ratchet` mixes a new secret into the root, and `step` moves a chain on by one
 * message. `seal` and `open` expand that step's message key into the AES-GCM key and nonce, so
 * both sides need the same message key and the same aad. No state is kept here: the caller stores
 * the returned keys.
 */
#include "clientkit/e2e/core/e2e_crypto.hpp"

#include "clientkit/e2e/core/e2e_error.hpp"
#include "crypto/aead/aes_gcm.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/hash/digest.hpp"
#include "crypto/kdf/hkdf.hpp"
#include "crypto/mac/hmac.hpp"
#include "crypto/pq/x_wing.hpp"
#include "crypto/random/secure_random.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"

namespace velmorin::E2ECrypto {
namespace {

constexpr std::array<uint8_t, 32> zeroSalt{};

// Expects 64 bytes: 0 to 31 become the root, 32 to 63 the chain.
KeyPair split(const crypto::Bytes& out) {
    return {crypto::Bytes(out.begin(), out.begin() + 32), crypto::Bytes(out.begin() + 32, out.end())};
}

struct KeyAndNonce {
    crypto::AesGcmKey key;
    crypto::Bytes nonce;
};

KeyAndNonce keyAndNonce(crypto::ByteView messageKey) {
    // 44 bytes are a 32-byte key and a 12-byte nonce. The nonce is fixed by the message key, so
    // sealing twice with one key would repeat it and break GCM.
    const crypto::Bytes out =
        crypto::hkdfSha256({.secret = messageKey, .salt = zeroSalt, .info = labelBytes(messageInfo)}, 44);
    return {crypto::AesGcmKey(crypto::ByteView(out).first(32)), crypto::Bytes(out.begin() + 32, out.end())};
}

} // namespace

crypto::ByteView labelBytes(std::string_view label) {
    return crypto::asBytes(label);
}

KeyPair startKeys(crypto::ByteView secrets, crypto::ByteView initiator, crypto::ByteView responder) {
    crypto::Bytes info(startInfo.begin(), startInfo.end());
    // Both sides must pass the initiator first; swapped, the keys differ.
    info.insert(info.end(), initiator.begin(), initiator.end());
    info.insert(info.end(), responder.begin(), responder.end());
    return split(crypto::hkdfSha256({.secret = secrets, .salt = zeroSalt, .info = info}, 64));
}

KeyPair ratchet(crypto::ByteView root, crypto::ByteView secret) {
    return split(crypto::hkdfSha256({.secret = secret, .salt = root, .info = labelBytes(ratchetInfo)}, 64));
}

ChainStep step(crypto::ByteView chain) {
    static constexpr std::array<uint8_t, 1> messageByte{0x01};
    static constexpr std::array<uint8_t, 1> chainByte{0x02};
    // The two input bytes keep the results apart: a message key does not reveal the next chain
    // key.
    const auto next = crypto::hmacSha256(chain, chainByte);
    const auto message = crypto::hmacSha256(chain, messageByte);
    return {crypto::Bytes(next.begin(), next.end()), crypto::Bytes(message.begin(), message.end())};
}

crypto::Bytes seal(crypto::ByteView plaintext, crypto::ByteView messageKey, crypto::ByteView aad) {
    const KeyAndNonce derived = keyAndNonce(messageKey);
    crypto::AesGcmSealed sealed = crypto::aesGcmSeal(derived.key, derived.nonce, plaintext, aad);
    sealed.ciphertext.insert(sealed.ciphertext.end(), sealed.tag.begin(), sealed.tag.end());
    return std::move(sealed.ciphertext);
}

crypto::Bytes open(crypto::ByteView sealed, crypto::ByteView messageKey, crypto::ByteView aad) {
    // The subtraction below would wrap for shorter input. Exactly 16 bytes is an empty plaintext's
    // tag.
    if (sealed.size() < tagBytes) {
        fail(E2EError::cannotDecrypt);
    }
    const KeyAndNonce derived = keyAndNonce(messageKey);
    try {
        return crypto::aesGcmOpen(derived.key, derived.nonce, sealed.first(sealed.size() - tagBytes),
                                  sealed.last(tagBytes), aad);
    } catch (const crypto::CryptoError&) {
        fail(E2EError::cannotDecrypt);
    }
}

crypto::Bytes chainID(crypto::ByteView bytes) {
    const auto digest = crypto::sha256(bytes);
    return crypto::Bytes(digest.begin(), digest.begin() + chainIDBytes);
}

crypto::Bytes random(std::size_t count) {
    return crypto::randomBytes(count);
}

crypto::Bytes kemPublicKey(crypto::ByteView bytes) {
    if (bytes.size() != static_cast<std::size_t>(E2ELimits::kemPublicKeyBytes) ||
        !crypto::XWing::isValidPublicKey(bytes)) {
        fail(E2EError::badKey);
    }
    return crypto::Bytes(bytes.begin(), bytes.end());
}

} // namespace velmorin::E2ECrypto
