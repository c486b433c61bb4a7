#pragma once
// What the initiator of a session signs: the start (a record, so that the vault keeps it as it is) and the
// published prekeys it encapsulated to.
#include "crypto/bytes.hpp"
#include "protocol/records/encryption/e2e_session_state.hpp"

#include <cstdint>

namespace velmorin {

// The bytes the initiator signs: the start context, the responder's identity, both prekey ids, the
// ciphertexts and the initiator's first ratchet public key, without length prefixes.
crypto::Bytes startTranscript(const E2EStart& start, crypto::ByteView responderIdentity,
                              crypto::ByteView ratchetKey);

// The message the owner of a prekey signs when it publishes and the initiator checks: the prekey context,
// the id big-endian, the raw public key.
crypto::Bytes prekeyMessage(uint32_t id, crypto::ByteView publicKey);

} // namespace velmorin
