#pragma once
// What the initiator of a session did, carried in its envelopes until it hears back: the prekeys it
// encapsulated to, the ciphertexts, and its signature over the whole start.
#include "crypto/bytes.hpp"

#include <cstdint>
#include <optional>

namespace velmorin {

struct E2EStart {
    uint32_t signedPrekey = 0;
    // 0 when no one-time prekey was used; prekey ids therefore start at 1.
    uint32_t oneTimePrekey = 0;
    crypto::Bytes signedCiphertext;
    // Present exactly when oneTimePrekey is not 0.
    std::optional<crypto::Bytes> oneTimeCiphertext;
    crypto::Bytes signature;

    // The bytes the initiator signs: the start context, the responder's identity, both prekey ids, the
    // ciphertexts and the initiator's first ratchet public key, without length prefixes.
    crypto::Bytes transcript(crypto::ByteView responderIdentity, crypto::ByteView ratchetKey) const;

    friend bool operator==(const E2EStart&, const E2EStart&) = default;
};

// The message the owner of a prekey signs when it publishes and the initiator checks: the prekey context,
// the id big-endian, the raw public key.
crypto::Bytes prekeyMessage(uint32_t id, crypto::ByteView publicKey);

} // namespace velmorin
