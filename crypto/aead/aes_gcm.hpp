#pragma once
// AES-256-GCM with a 96-bit nonce and a 128-bit tag. A failed check throws CryptoError with kind
// authenticationFailed and never hands out plaintext.
#include "crypto/bytes.hpp"
#include "crypto/util/secure_wipe.hpp"

namespace velmorin::crypto {

inline constexpr std::size_t aesGcmKeySize = 32;
inline constexpr std::size_t aesGcmNonceSize = 12;
inline constexpr std::size_t aesGcmTagSize = 16;

using AesGcmTag = std::array<uint8_t, aesGcmTagSize>;

// A 256-bit key; its bytes are wiped when the key goes away.
class AesGcmKey {
public:
    // Throws invalidLength unless `raw` is 32 bytes.
    explicit AesGcmKey(ByteView raw);
    static AesGcmKey generate();

    ByteView bytes() const { return key_.view(); }

private:
    AesGcmKey() = default;
    SecretArray<aesGcmKeySize> key_;
};

struct AesGcmSealed {
    Bytes ciphertext;
    AesGcmTag tag;
};

// Detached form. A nonce must never repeat under one key; a nonce of any length but 12 bytes is
// invalidLength.
AesGcmSealed aesGcmSeal(const AesGcmKey& key, ByteView nonce, ByteView plaintext,
                        ByteView associatedData = {});
// Throws invalidLength for a nonce that is not 12 bytes or a tag that is not 16 bytes, authenticationFailed
// when anything was altered.
Bytes aesGcmOpen(const AesGcmKey& key, ByteView nonce, ByteView ciphertext, ByteView tag,
                 ByteView associatedData = {});

// Combined form: nonce ‖ ciphertext ‖ tag, 28 bytes longer than the plaintext. The nonce is fresh and random,
// which is safe for up to 2^32 messages under one key.
Bytes aesGcmSealCombined(const AesGcmKey& key, ByteView plaintext, ByteView associatedData = {});
// The same with a nonce the caller chooses (for reproducible output); never reuse one under the same key.
Bytes aesGcmSealCombinedWithNonce(const AesGcmKey& key, ByteView nonce, ByteView plaintext,
                                  ByteView associatedData = {});
// Input shorter than a nonce and a tag is authenticationFailed: it cannot be an output of the sealing side.
Bytes aesGcmOpenCombined(const AesGcmKey& key, ByteView combined, ByteView associatedData = {});

} // namespace velmorin::crypto
