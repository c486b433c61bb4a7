#pragma once
// The fixed labels and derivations of the pairwise sessions: first keys of a session, the root-key ratchet
// step, the chain step that yields one message key at a time, and sealing with a message key. Every label
// is part of the format: changing one strands every stored session, so the tests pin their bytes.
#include "crypto/bytes.hpp"

#include <cstddef>
#include <string_view>

namespace velmorin::E2ECrypto {

// The first bytes of the info of startKeys, and of the transcript the initiator of a session signs.
inline constexpr std::string_view startInfo = "Velmorin E2E start v1";
inline constexpr std::string_view startContext = startInfo;
inline constexpr std::string_view ratchetInfo = "Velmorin E2E ratchet v1";
inline constexpr std::string_view messageInfo = "Velmorin E2E message v1";
inline constexpr std::string_view bodyAAD = "Velmorin E2E body v1";
inline constexpr std::string_view prekeyContext = "Velmorin E2E prekey v1";
static_assert(startInfo.size() == 21 && ratchetInfo.size() == 23 && messageInfo.size() == 23 &&
              bodyAAD.size() == 20 && prekeyContext.size() == 22);

// The most message keys a session keeps for messages that have not arrived yet.
inline constexpr std::size_t maximumSkipped = 1000;
inline constexpr std::size_t keyBytes = 32;
inline constexpr std::size_t chainIDBytes = 16;
inline constexpr std::size_t tagBytes = 16;

struct KeyPair {
    crypto::Bytes root;
    crypto::Bytes chain;
};
struct ChainStep {
    crypto::Bytes chain;
    crypto::Bytes message;
};

// HKDF(secrets, zero salt, startInfo ‖ initiator ‖ responder), 64 bytes split into root and chain.
KeyPair startKeys(crypto::ByteView secrets, crypto::ByteView initiator, crypto::ByteView responder);
// HKDF(secret, salt = root, ratchetInfo), 64 bytes split into the new root and a chain key.
KeyPair ratchet(crypto::ByteView root, crypto::ByteView secret);
// The next chain key is HMAC(chain, 0x02), the message key HMAC(chain, 0x01).
ChainStep step(crypto::ByteView chain);

// AES-256-GCM under the key and nonce that keyAndNonce derives from the message key: ciphertext ‖ tag, no
// nonce, since both sides derive it. Each message key seals one message only.
crypto::Bytes seal(crypto::ByteView plaintext, crypto::ByteView messageKey, crypto::ByteView aad);
// Throws cannotDecrypt for anything that does not open.
crypto::Bytes open(crypto::ByteView sealed, crypto::ByteView messageKey, crypto::ByteView aad);

// The first 16 bytes of SHA-256: names a chain by the ciphertext that opened it.
crypto::Bytes chainID(crypto::ByteView bytes);
crypto::Bytes random(std::size_t count);
// The raw X-Wing public key, checked: badKey unless 1216 bytes that the scheme accepts.
crypto::Bytes kemPublicKey(crypto::ByteView bytes);

crypto::ByteView labelBytes(std::string_view label);

} // namespace velmorin::E2ECrypto
