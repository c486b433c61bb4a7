/*
 * Converts a device's whole state to a JSON document and back, going through the plain record
 * `E2EStoredDevice`. `encoded` copies from the device and leaves it usable, while `decoded` moves
 * keys and sessions out of the parsed record. The two functions mirror each other field by field,
 * so a field added to the device must be added to both or it is lost on the next load.
 */
#include "clientkit/e2e/device/e2e_device_storage.hpp"

#include "protocol/records/encryption/e2e_device_state.hpp"

namespace velmorin::E2EDeviceStorage {
namespace {

// Dates are stored as their bare `sinceReference` value, which `restored` wraps in an `E2EDate`
// again.
std::vector<E2EStoredPrekey> stored(const std::vector<E2EDevice::Prekey>& prekeys) {
    std::vector<E2EStoredPrekey> out;
    for (const E2EDevice::Prekey& prekey : prekeys) {
        out.push_back({prekey.id, prekey.seed, prekey.made.sinceReference});
    }
    return out;
}

// Takes a non-const reference because it moves the seeds out; the argument's entries must not be
// read afterwards.
std::vector<E2EDevice::Prekey> restored(std::vector<E2EStoredPrekey>& prekeys) {
    std::vector<E2EDevice::Prekey> out;
    for (E2EStoredPrekey& prekey : prekeys) {
        out.push_back({prekey.id, std::move(prekey.seed), E2EDate{prekey.made}});
    }
    return out;
}

} // namespace

std::string encoded(const E2EDevice& device) {
    E2EStoredDevice out{
        .id = device.id,
        .identityKey = device.identityKey,
        .quantumIdentityKey = device.quantumIdentityKey,
        .signedPrekeys = stored(device.signedPrekeys),
        .oneTimePrekeys = stored(device.oneTimePrekeys),
        .nextPrekey = device.nextPrekey,
    };
    for (const auto& [key, peer] : device.peers) {
        // The map key is saved as it is and not rebuilt on loading. If `peerKey` changed its
        // format, stored records would no longer be found.
        out.peers.emplace(
            key, E2EStoredPeer{peer.account, peer.device, peer.name, peer.identity,
                               peer.session ? std::optional<E2ESessionState>(*peer.session) : std::nullopt});
    }
    // An absent set is stored as absent, not as an empty list, and `decoded` keeps the same
    // distinction.
    if (device.looked) {
        out.looked = std::vector<int64_t>(device.looked->begin(), device.looked->end());
    }
    return out.encoded();
}

E2EDevice decoded(std::string_view json) {
    E2EStoredDevice in = E2EStoredDevice::decoded(json);
    E2EDevice out{
        .id = std::move(in.id),
        .identityKey = std::move(in.identityKey),
        .quantumIdentityKey = std::move(in.quantumIdentityKey),
        .signedPrekeys = restored(in.signedPrekeys),
        .oneTimePrekeys = restored(in.oneTimePrekeys),
        .nextPrekey = in.nextPrekey,
    };
    for (auto& [key, peer] : in.peers) {
        out.peers.emplace(
            key, E2EDevice::Peer{
                     peer.account, std::move(peer.device), std::move(peer.name), std::move(peer.identity),
                     peer.session ? std::optional(E2ESession{std::move(*peer.session)}) : std::nullopt});
    }
    if (in.looked) {
        out.looked.emplace(in.looked->begin(), in.looked->end());
    }
    return out;
}

} // namespace velmorin::E2EDeviceStorage
