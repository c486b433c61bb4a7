#pragma once
// The bytes of one envelope: a header that the seal authenticates, then the sealed plaintext. The format
// has one form per value, so a header rebuilt from the parsed fields is the header that was received.
#include "clientkit/e2e/session/e2e_start.hpp"
#include "crypto/bytes.hpp"

#include <cstdint>
#include <optional>

namespace velmorin {

struct E2EEnvelopeData {
    static constexpr uint8_t version = 1;
    static constexpr uint8_t startFlag = 1;
    static constexpr uint8_t kemFlag = 2;

    // Exactly one of start (the initiator's first chain) and kem (every later chain) is present.
    std::optional<E2EStart> start;
    uint32_t n = 0;
    uint32_t previous = 0;
    std::optional<crypto::Bytes> kem;
    crypto::Bytes ratchetKey;
    // Ciphertext ‖ 16-byte tag.
    crypto::Bytes sealed;

    // Throws badEnvelope for anything but one well-formed envelope.
    static E2EEnvelopeData parse(crypto::ByteView data);
    // Everything but the sealed bytes; nothing is checked.
    crypto::Bytes header() const;

    friend bool operator==(const E2EEnvelopeData&, const E2EEnvelopeData&) = default;
};

} // namespace velmorin
