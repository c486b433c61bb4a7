#pragma once
// One message body, sealed once for every device under a fresh content key. The body also carries a fresh
// franking key, and the commitment (HMAC of the exact payload bytes under it) lets the service stamp the
// message without reading it and lets a recipient later prove what was sent.
#include "crypto/bytes.hpp"
#include "protocol/records/encryption/e2e_payload.hpp"

namespace velmorin::E2EBody {

struct Sealed {
    crypto::Bytes contentKey;
    // AES-256-GCM of (franking key ‖ payload bytes) with the tag appended: 48 bytes longer than the payload.
    crypto::Bytes body;
    crypto::Bytes commitment;
    crypto::Bytes frankingKey;
    // The payload bytes exactly as committed to.
    crypto::Bytes payload;
};

struct Opened {
    E2EPayload payload;
    crypto::Bytes payloadData;
    crypto::Bytes frankingKey;

    friend bool operator==(const Opened&, const Opened&) = default;
};

// Coding errors of the payload pass through unchanged; nothing is drawn before the payload is coded.
Sealed seal(const E2EPayload& payload);
// cannotDecrypt for anything that keeps the content from being read (a payload that does not decode
// included), badCommitment when the content is not what the sender committed to.
Opened open(crypto::ByteView body, crypto::ByteView contentKey, crypto::ByteView commitment);

} // namespace velmorin::E2EBody
