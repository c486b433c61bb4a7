#include "clientkit/e2e/device/e2e_device_storage.hpp"

#include "crypto/encoding/base64.hpp"
#include "protocol/records/coding/decode_error.hpp"
#include "protocol/records/encryption/e2e_device_state.hpp"

namespace velmorin::E2EDeviceStorage {
namespace {

std::string text(const crypto::Bytes& bytes) { return crypto::base64Encode(bytes); }

std::optional<std::string> text(const std::optional<crypto::Bytes>& bytes) {
    return bytes ? std::optional(text(*bytes)) : std::nullopt;
}

crypto::Bytes bytes(const std::string& text, std::string_view key) {
    auto out = crypto::base64Decode(text);
    if (!out) {
        throw DecodeError(DecodeError::Kind::invalidValue, {std::string(key)}, "not strict base64");
    }
    return std::move(*out);
}

std::optional<crypto::Bytes> bytes(const std::optional<std::string>& text, std::string_view key) {
    return text ? std::optional(bytes(*text, key)) : std::nullopt;
}

E2EStoredStart stored(const E2EStart& start) {
    return {start.signedPrekey, start.oneTimePrekey, text(start.signedCiphertext), text(start.oneTimeCiphertext),
            text(start.signature)};
}

E2EStart restored(const E2EStoredStart& start) {
    return {start.signedPrekey, start.oneTimePrekey, bytes(start.signedCiphertext, "signedCiphertext"),
            bytes(start.oneTimeCiphertext, "oneTimeCiphertext"), bytes(start.signature, "signature")};
}

E2EStoredSession stored(const E2ESession& session) {
    E2EStoredSession out{
        .associated = text(session.associated),
        .root = text(session.root),
        .sendChain = text(session.sendChain),
        .sendN = session.sendN,
        .previousN = session.previousN,
        .sendKem = text(session.sendKem),
        .start = session.start ? std::optional(stored(*session.start)) : std::nullopt,
        .startID = text(session.startID),
        .recvChain = text(session.recvChain),
        .recvN = session.recvN,
        .recvChainID = text(session.recvChainID),
        .ourKey = text(session.ourKey),
        .ourPublic = text(session.ourPublic),
        .theirKey = text(session.theirKey),
        .stepNext = session.stepNext,
        .skippedOrder = session.skippedOrder,
    };
    for (const auto& [name, key] : session.skipped) {
        out.skipped.emplace(name, text(key));
    }
    return out;
}

E2ESession restored(const E2EStoredSession& session) {
    E2ESession out{
        .associated = bytes(session.associated, "associated"),
        .root = bytes(session.root, "root"),
        .sendChain = bytes(session.sendChain, "sendChain"),
        .sendN = session.sendN,
        .previousN = session.previousN,
        .sendKem = bytes(session.sendKem, "sendKem"),
        .start = session.start ? std::optional(restored(*session.start)) : std::nullopt,
        .startID = bytes(session.startID, "startID"),
        .recvChain = bytes(session.recvChain, "recvChain"),
        .recvN = session.recvN,
        .recvChainID = bytes(session.recvChainID, "recvChainID"),
        .ourKey = bytes(session.ourKey, "ourKey"),
        .ourPublic = bytes(session.ourPublic, "ourPublic"),
        .theirKey = bytes(session.theirKey, "theirKey"),
        .stepNext = session.stepNext,
        .skippedOrder = session.skippedOrder,
    };
    for (const auto& [name, key] : session.skipped) {
        out.skipped.emplace(name, bytes(key, "skipped"));
    }
    return out;
}

std::vector<E2EStoredPrekey> stored(const std::vector<E2EDevice::Prekey>& prekeys) {
    std::vector<E2EStoredPrekey> out;
    for (const E2EDevice::Prekey& prekey : prekeys) {
        out.push_back({prekey.id, text(prekey.seed), prekey.made.sinceReference});
    }
    return out;
}

std::vector<E2EDevice::Prekey> restored(const std::vector<E2EStoredPrekey>& prekeys) {
    std::vector<E2EDevice::Prekey> out;
    for (const E2EStoredPrekey& prekey : prekeys) {
        out.push_back({prekey.id, bytes(prekey.seed, "seed"), E2EDate{prekey.made}});
    }
    return out;
}

} // namespace

std::string encoded(const E2EDevice& device) {
    E2EStoredDevice out{
        .id = device.id,
        .identityKey = text(device.identityKey),
        .quantumIdentityKey = text(device.quantumIdentityKey),
        .signedPrekeys = stored(device.signedPrekeys),
        .oneTimePrekeys = stored(device.oneTimePrekeys),
        .nextPrekey = device.nextPrekey,
    };
    for (const auto& [key, peer] : device.peers) {
        out.peers.emplace(key, E2EStoredPeer{peer.account, peer.device, peer.name, text(peer.identity),
                                             peer.session ? std::optional(stored(*peer.session)) : std::nullopt});
    }
    if (device.looked) {
        out.looked = std::vector<int64_t>(device.looked->begin(), device.looked->end());
    }
    return out.encoded();
}

E2EDevice decoded(std::string_view json) {
    const E2EStoredDevice in = E2EStoredDevice::decoded(json);
    E2EDevice out{
        .id = in.id,
        .identityKey = bytes(in.identityKey, "identityKey"),
        .quantumIdentityKey = bytes(in.quantumIdentityKey, "quantumIdentityKey"),
        .signedPrekeys = restored(in.signedPrekeys),
        .oneTimePrekeys = restored(in.oneTimePrekeys),
        .nextPrekey = in.nextPrekey,
    };
    for (const auto& [key, peer] : in.peers) {
        out.peers.emplace(key, E2EDevice::Peer{peer.account, peer.device, peer.name, bytes(peer.identity, "identity"),
                                               peer.session ? std::optional(restored(*peer.session)) : std::nullopt});
    }
    if (in.looked) {
        out.looked.emplace(in.looked->begin(), in.looked->end());
    }
    return out;
}

} // namespace velmorin::E2EDeviceStorage
