#pragma once
// The stored form of a device's encryption state: the document the vault seals. Byte strings are strict
// base64 texts, dates seconds since 2001-01-01 UTC; "looked" and "session" (and the session's optional keys)
// may be missing or null, every other key is required. The encryption core converts to and from its values.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct E2EStoredStart {
    uint32_t signedPrekey = 0;
    uint32_t oneTimePrekey = 0;
    std::string signedCiphertext;
    std::optional<std::string> oneTimeCiphertext;
    std::string signature;

    static constexpr auto fields() {
        return Fields{field("signedPrekey", &E2EStoredStart::signedPrekey),
                          field("oneTimePrekey", &E2EStoredStart::oneTimePrekey),
                          field("signedCiphertext", &E2EStoredStart::signedCiphertext),
                          field("oneTimeCiphertext", &E2EStoredStart::oneTimeCiphertext),
                          field("signature", &E2EStoredStart::signature)};
    }
};

struct E2EStoredSession {
    std::string associated;
    std::string root;
    std::optional<std::string> sendChain;
    uint32_t sendN = 0;
    uint32_t previousN = 0;
    std::optional<std::string> sendKem;
    std::optional<E2EStoredStart> start;
    std::string startID;
    std::optional<std::string> recvChain;
    uint32_t recvN = 0;
    std::optional<std::string> recvChainID;
    std::optional<std::string> ourKey;
    std::optional<std::string> ourPublic;
    std::optional<std::string> theirKey;
    bool stepNext = false;
    std::map<std::string, std::string> skipped;
    std::vector<std::string> skippedOrder;

    static constexpr auto fields() {
        return Fields{
            field("associated", &E2EStoredSession::associated),
            field("root", &E2EStoredSession::root),
            field("sendChain", &E2EStoredSession::sendChain),
            field("sendN", &E2EStoredSession::sendN),
            field("previousN", &E2EStoredSession::previousN),
            field("sendKem", &E2EStoredSession::sendKem),
            field("start", &E2EStoredSession::start),
            field("startID", &E2EStoredSession::startID),
            field("recvChain", &E2EStoredSession::recvChain),
            field("recvN", &E2EStoredSession::recvN),
            field("recvChainID", &E2EStoredSession::recvChainID),
            field("ourKey", &E2EStoredSession::ourKey),
            field("ourPublic", &E2EStoredSession::ourPublic),
            field("theirKey", &E2EStoredSession::theirKey),
            field("stepNext", &E2EStoredSession::stepNext),
            field("skipped", &E2EStoredSession::skipped),
            field("skippedOrder", &E2EStoredSession::skippedOrder),
        };
    }
};

struct E2EStoredPrekey {
    uint32_t id = 0;
    std::string seed;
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
    std::string identity;
    std::optional<E2EStoredSession> session;

    static constexpr auto fields() {
        return Fields{field("account", &E2EStoredPeer::account), field("device", &E2EStoredPeer::device),
                          field("name", &E2EStoredPeer::name), field("identity", &E2EStoredPeer::identity),
                          field("session", &E2EStoredPeer::session)};
    }
};

struct E2EStoredDevice {
    std::string id;
    std::string identityKey;
    std::string quantumIdentityKey;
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
