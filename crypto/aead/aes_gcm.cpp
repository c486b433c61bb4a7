/*
 * Encrypts and authenticates bytes with AES-256-GCM through OpenSSL, with nonce, ciphertext and
 * tag either held apart or packed in that order in one buffer. Both sealing forms end in sealInto,
 * and the combined open only splits its input before calling aesGcmOpen, so startCipher sets up
 * every operation. Each operation has its own context and keeps one order: key and nonce,
 * associated data, text, then the tag.
 */
#include "crypto/aead/aes_gcm.hpp"

#include "crypto/detail/openssl.hpp"
#include "crypto/random/secure_random.hpp"

#include <algorithm>
#include <climits>

namespace velmorin::crypto {
namespace {

using detail::check;
using detail::requireLength;

enum class Direction { encrypt, decrypt };

// OpenSSL counts lengths in int.
int checkedLength(std::size_t length) {
    // Without this check the cast could yield a negative or shortened length.
    if (length > static_cast<std::size_t>(INT_MAX)) {
        detail::fail(CryptoErrorKind::invalidLength);
    }
    return static_cast<int>(length);
}

detail::CipherCtxPtr startCipher(Direction direction, const AesGcmKey& key, ByteView nonce,
                                 ByteView associatedData) {
    requireLength(nonce, aesGcmNonceSize);
    detail::CipherCtxPtr context(detail::checkNotNull(EVP_CIPHER_CTX_new()));
    const int encrypt = direction == Direction::encrypt ? 1 : 0;
    // Two init calls are needed because the nonce length has to be set after the cipher is chosen
    // but before the nonce is loaded; the null cipher in the second call keeps the first one's
    // choice.
    check(EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt));
    check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, aesGcmNonceSize, nullptr));
    check(EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.bytes().data(), nonce.data(), encrypt));
    if (!associatedData.empty()) {
        int length = 0;
        // A null output pointer makes OpenSSL take these bytes as associated data, covered by the
        // tag but not encrypted.
        check(EVP_CipherUpdate(context.get(), nullptr, &length, associatedData.data(),
                               checkedLength(associatedData.size())));
    }
    return context;
}

// Runs the input through the cipher into `out`, which has room for exactly input.size() bytes.
void process(EVP_CIPHER_CTX* context, ByteView input, uint8_t* out) {
    if (input.empty()) {
        return;
    }
    int length = 0;
    check(EVP_CipherUpdate(context, out, &length, input.data(), checkedLength(input.size())));
    // GCM neither pads nor holds bytes back, so 100 bytes in must give 100 out.
    check(static_cast<std::size_t>(length) == input.size() ? 1 : 0);
}

// Encrypts into two regions of the caller's buffer: one with room for the plaintext, one for the tag.
void sealInto(const AesGcmKey& key, ByteView nonce, ByteView plaintext, ByteView associatedData,
              uint8_t* ciphertextOut, uint8_t* tagOut) {
    auto context = startCipher(Direction::encrypt, key, nonce, associatedData);
    process(context.get(), plaintext, ciphertextOut);
    int length = 0;
    uint8_t unused[16];
    // Finishing writes no bytes in GCM but completes the tag, which can't be read before this.
    check(EVP_CipherFinal_ex(context.get(), unused, &length));
    check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, aesGcmTagSize, tagOut));
}

} // namespace

AesGcmKey::AesGcmKey(ByteView raw) {
    requireLength(raw, aesGcmKeySize);
    std::copy(raw.begin(), raw.end(), key_.data());
}

AesGcmKey AesGcmKey::generate() {
    AesGcmKey key;
    fillRandom(std::span(key.key_.data(), aesGcmKeySize));
    return key;
}

AesGcmSealed aesGcmSeal(const AesGcmKey& key, ByteView nonce, ByteView plaintext, ByteView associatedData) {
    AesGcmSealed sealed{Bytes(plaintext.size()), {}};
    sealInto(key, nonce, plaintext, associatedData, sealed.ciphertext.data(), sealed.tag.data());
    return sealed;
}

Bytes aesGcmOpen(const AesGcmKey& key, ByteView nonce, ByteView ciphertext, ByteView tag,
                 ByteView associatedData) {
    // The copy into the fixed-size array below relies on this length.
    requireLength(tag, aesGcmTagSize);
    auto context = startCipher(Direction::decrypt, key, nonce, associatedData);
    Bytes plaintext(ciphertext.size());
    process(context.get(), ciphertext, plaintext.data());
    AesGcmTag expected{};
    // OpenSSL takes the tag through a non-const pointer, hence a copy of the read-only view.
    std::copy(tag.begin(), tag.end(), expected.begin());
    check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, aesGcmTagSize, expected.data()));
    int length = 0;
    uint8_t unused[16];
    // The tags are compared here: a different key, nonce, associated data or ciphertext fails, and
    // no plaintext is returned.
    if (EVP_CipherFinal_ex(context.get(), unused, &length) != 1) {
        // The decrypted bytes are unauthenticated: they must not linger in memory either.
        secureWipe(plaintext);
        detail::fail(CryptoErrorKind::authenticationFailed);
    }
    return plaintext;
}

Bytes aesGcmSealCombined(const AesGcmKey& key, ByteView plaintext, ByteView associatedData) {
    std::array<uint8_t, aesGcmNonceSize> nonce{};
    fillRandom(nonce);
    return aesGcmSealCombinedWithNonce(key, nonce, plaintext, associatedData);
}

// The caller must never reuse a nonce under the same key: a repeat exposes relations between the
// plaintexts and makes forged tags possible.
Bytes aesGcmSealCombinedWithNonce(const AesGcmKey& key, ByteView nonce, ByteView plaintext,
                                  ByteView associatedData) {
    requireLength(nonce, aesGcmNonceSize);
    Bytes out(aesGcmNonceSize + plaintext.size() + aesGcmTagSize);
    std::copy(nonce.begin(), nonce.end(), out.begin());
    uint8_t* ciphertext = out.data() + aesGcmNonceSize;
    sealInto(key, nonce, plaintext, associatedData, ciphertext, ciphertext + plaintext.size());
    return out;
}

Bytes aesGcmOpenCombined(const AesGcmKey& key, ByteView combined, ByteView associatedData) {
    // Keeps the subtraction below from wrapping; input of exactly nonce plus tag passes as an
    // empty ciphertext. Shorter input fails with the same error kind as a wrong tag.
    if (combined.size() < aesGcmNonceSize + aesGcmTagSize) {
        detail::fail(CryptoErrorKind::authenticationFailed);
    }
    const ByteView nonce = combined.first(aesGcmNonceSize);
    const ByteView tag = combined.last(aesGcmTagSize);
    const ByteView ciphertext =
        combined.subspan(aesGcmNonceSize, combined.size() - aesGcmNonceSize - aesGcmTagSize);
    return aesGcmOpen(key, nonce, ciphertext, tag, associatedData);
}

} // namespace velmorin::crypto
