#pragma once
// A device the hostile server made itself, with the project's own E2EDevice: it seals real envelopes for
// a device the relay lists, under whatever sender, device id and identity the server chooses to name.
#include "clientkit/e2e/device/e2e_device.hpp"
#include "crypto/encoding/base64.hpp"
#include "testing/server/loopback_e2e.hpp"

#include <chrono>
#include <string>

namespace velmorin::testing {

struct ForgedDevice {
    E2EDevice state;

    explicit ForgedDevice(std::string id)
        : state(E2EDevice::make(std::move(id), E2EDate::fromUnixSeconds(1.7e9))) {}

    std::string identity() const { return crypto::base64Encode(state.identityPublic()); }
    // What the relay would hold had the device published itself.
    LoopbackE2E::Device published(int64_t account, const std::string& name) const {
        E2EPublish keys = state.publication(name, "linux");
        keys.oneTimePrekeys.reset();
        return LoopbackE2E::Device{.account = account, .keys = keys};
    }

    struct Claim {
        std::string id;
        std::string from;
        int64_t fromNumber = 0;
        std::string to;
        int64_t toNumber = 0;
    };
    // The copy for `target`, as the server would deliver it, claiming to come from `claim.from`.
    E2EMessage sealFor(const LoopbackE2E::Device& target, const E2EPayload& payload, const Claim& claim) {
        const E2EDeviceKeys keys{.device = target.keys.device,
                                 .name = target.keys.name,
                                 .identity = target.keys.identity,
                                 .signedPrekey = target.keys.signedPrekey};
        const E2EDevice::Sealed sealed = state.seal(payload, claim.to, {{target.account, keys}});
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return E2EMessage{.id = claim.id,
                          .at = std::chrono::duration_cast<std::chrono::milliseconds>(now).count(),
                          .from = claim.from,
                          .fromNumber = claim.fromNumber,
                          .fromDevice = state.id,
                          .fromIdentity = identity(),
                          .to = claim.to,
                          .toNumber = claim.toNumber,
                          .body = sealed.send.body,
                          .commitment = sealed.send.commitment,
                          .stamp = "forged",
                          .envelope = sealed.send.envelopes.at(0).data};
    }
};

} // namespace velmorin::testing
