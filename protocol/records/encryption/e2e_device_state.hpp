#pragma once
// The stored form of a device's encryption state: the document the vault seals. Byte strings are strict
// base64 texts, dates seconds since 2001-01-01 UTC; "looked" and "session" (and the session's optional keys)
// may be missing or null, every other key is required. The encryption core converts to and from its values;
// a session is stored as the core holds it (e2e_session_state.hpp).
#include "crypto/bytes.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/encryption/e2e_session_state.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct E2EStoredPrekey {
    uint32_t id = 0;
    crypto::Bytes seed;
    double made = 0;

    static constexpr auto fields() {
        return Fields{field("id", &E2EStoredPrekey::id), field("seed", &E2EStoredPrekey::seed),
                      field("made", &E2EStoredPrekey::made)};
    }
};

struct E2EStoredPeer {
    int64_t account = 0;
    std::string device;
    std::string name;
    crypto::Bytes identity;
    std::optional<E2ESessionState> session;

    static constexpr auto fields() {
        return Fields{field("account", &E2EStoredPeer::account), field("device", &E2EStoredPeer::device),
                      field("name", &E2EStoredPeer::name), field("identity", &E2EStoredPeer::identity),
                      field("session", &E2EStoredPeer::session)};
    }
};

struct E2EStoredDevice {
    std::string id;
    crypto::Bytes identityKey;
    crypto::Bytes quantumIdentityKey;
    std::vector<E2EStoredPrekey> signedPrekeys;
    std::vector<E2EStoredPrekey> oneTimePrekeys;
    uint32_t nextPrekey = 0;
    std::map<std::string, E2EStoredPeer> peers;
    std::optional<std::vector<int64_t>> looked;

    static constexpr auto fields() {
        return Fields{
            field("id", &E2EStoredDevice::id),
            field("identityKey", &E2EStoredDevice::identityKey),
            field("quantumIdentityKey", &E2EStoredDevice::quantumIdentityKey),
            field("signedPrekeys", &E2EStoredDevice::signedPrekeys),
            field("oneTimePrekeys", &E2EStoredDevice::oneTimePrekeys),
            field("nextPrekey", &E2EStoredDevice::nextPrekey),
            field("peers", &E2EStoredDevice::peers),
            field("looked", &E2EStoredDevice::looked),
        };
    }

    // The document's JSON text. Encoding throws EncodeError for a non-finite date or text that is not
    // UTF-8; decoding throws DecodeError for anything but one complete document.
    std::string encoded() const;
    static E2EStoredDevice decoded(std::string_view json);
};

} // namespace velmorin
