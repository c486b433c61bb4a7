#pragma once
// The pairwise session between this device and one remote device: symmetric chains that give one message
// key per message, replaced once per turn by a KEM ratchet step, with keys kept for messages that arrive out
// of order up to a fixed bound. A plain value; operations that can fail half-way run on a copy.
#include "clientkit/e2e/identity/e2e_identity.hpp"
#include "clientkit/e2e/session/e2e_envelope_data.hpp"
#include "clientkit/e2e/session/e2e_start.hpp"
#include "crypto/bytes.hpp"
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/encryption/e2e_session_state.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

enum class E2EPrekeyKind { signedPrekey, oneTime };

// The session's fields are its record's (E2ESessionState), which the vault stores as they stand.
struct E2ESession : E2ESessionState {
    // Takes a prekey id and which list it is in; gives the X-Wing seed or throws.
    using PrekeyLookup = std::function<crypto::Bytes(uint32_t id, E2EPrekeyKind kind)>;
    struct Responded;

    // A new session to a device from its published keys; the signed prekey's signature must verify.
    static E2ESession initiate(const E2EIdentity& identity, const E2EDeviceKeys& keys);
    // The session that an envelope carrying a start begins, and that envelope's plaintext. The start's
    // signature is checked against `from` before any prekey is looked up.
    static Responded respond(const E2EIdentity& identity, crypto::ByteView from,
                             const E2EEnvelopeData& envelope, const PrekeyLookup& prekeys);

    // The envelope data of one plaintext. Refuses with noSession when the session has no sending chain, or
    // when its counter is at the end of its range: a wrapped counter would use message keys twice.
    crypto::Bytes encrypt(crypto::ByteView plaintext);
    // Parses and opens on a copy; the session takes the copy's state only when everything succeeded.
    crypto::Bytes decrypt(crypto::ByteView data);
    // Changes fields as it goes, so a failure leaves a half-changed session: run it on a copy.
    crypto::Bytes open(const E2EEnvelopeData& envelope);

    // The name of message n's kept key on chain c: c in lower-case hex, ":", n in decimal.
    static std::string skippedName(crypto::ByteView chain, uint32_t n);

private:
    void heard();
    void skip(crypto::ByteView chain, uint32_t to);
};

struct E2ESession::Responded {
    E2ESession session;
    crypto::Bytes plaintext;
};

} // namespace velmorin
