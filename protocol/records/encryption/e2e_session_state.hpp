#pragma once
// The state of the pairwise session between this device and one remote device, as the vault keeps it and
// as the encryption core works on it: the core's session is this record with its operations, so each
// field is listed once. Byte strings are stored as strict base64 texts; the optional ones may be missing.
#include "crypto/bytes.hpp"
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

// What the initiator of a session did, carried in its envelopes until it hears back: the prekeys it
// encapsulated to, the ciphertexts, and its signature over the whole start.
struct E2EStart {
    uint32_t signedPrekey = 0;
    // 0 when no one-time prekey was used; prekey ids therefore start at 1.
    uint32_t oneTimePrekey = 0;
    crypto::Bytes signedCiphertext;
    // Present exactly when oneTimePrekey is not 0.
    std::optional<crypto::Bytes> oneTimeCiphertext;
    crypto::Bytes signature;

    static constexpr auto fields() {
        return Fields{field("signedPrekey", &E2EStart::signedPrekey),
                      field("oneTimePrekey", &E2EStart::oneTimePrekey),
                      field("signedCiphertext", &E2EStart::signedCiphertext),
                      field("oneTimeCiphertext", &E2EStart::oneTimeCiphertext),
                      field("signature", &E2EStart::signature)};
    }
};

struct E2ESessionState {
    // The initiator's identity public key, then the responder's: the first part of every envelope's
    // associated data, the same on both sides.
    crypto::Bytes associated;
    crypto::Bytes root;
    std::optional<crypto::Bytes> sendChain;
    uint32_t sendN = 0;
    uint32_t previousN = 0;
    // The ciphertext that began the current sending chain; absent on the initiator's start chain.
    std::optional<crypto::Bytes> sendKem;
    // Carried in every envelope until the initiator hears back; never held by the responder.
    std::optional<E2EStart> start;
    crypto::Bytes startID;
    std::optional<crypto::Bytes> recvChain;
    uint32_t recvN = 0;
    std::optional<crypto::Bytes> recvChainID;
    // The seed of this side's current X-Wing ratchet key and its public key: both present or both absent.
    std::optional<crypto::Bytes> ourKey;
    std::optional<crypto::Bytes> ourPublic;
    std::optional<crypto::Bytes> theirKey;
    bool stepNext = false;
    // Message keys of skipped messages by skipped-key name, and the names oldest first.
    std::map<std::string, crypto::Bytes> skipped;
    std::vector<std::string> skippedOrder;

    static constexpr auto fields() {
        return Fields{
            field("associated", &E2ESessionState::associated),
            field("root", &E2ESessionState::root),
            field("sendChain", &E2ESessionState::sendChain),
            field("sendN", &E2ESessionState::sendN),
            field("previousN", &E2ESessionState::previousN),
            field("sendKem", &E2ESessionState::sendKem),
            field("start", &E2ESessionState::start),
            field("startID", &E2ESessionState::startID),
            field("recvChain", &E2ESessionState::recvChain),
            field("recvN", &E2ESessionState::recvN),
            field("recvChainID", &E2ESessionState::recvChainID),
            field("ourKey", &E2ESessionState::ourKey),
            field("ourPublic", &E2ESessionState::ourPublic),
            field("theirKey", &E2ESessionState::theirKey),
            field("stepNext", &E2ESessionState::stepNext),
            field("skipped", &E2ESessionState::skipped),
            field("skippedOrder", &E2ESessionState::skippedOrder),
        };
    }
};

} // namespace velmorin
