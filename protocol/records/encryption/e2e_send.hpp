#pragma once
// An encrypted message as the sending device hands it to the service: one sealed body for every
// reader and one envelope with the content key per reading device.
#include "protocol/records/coding/record.hpp"

#include <string>
#include <vector>

namespace velmorin {

struct E2EEnvelope {
    // The recipient device's identifier, as that device published it.
    std::string device;
    // Base64 of the ratchet header and sealed content key for that device.
    std::string data;

    static constexpr auto fields() {
        return Fields{field("device", &E2EEnvelope::device), field("data", &E2EEnvelope::data)};
    }
};

struct E2ESend {
    std::string to;
    OutsideWords body;
    // Base64 of the 32-byte franking commitment to the payload.
    std::string commitment;
    // One per reading device: each device of the recipient and each other device of the sender.
    std::vector<E2EEnvelope> envelopes;

    static constexpr auto fields() {
        return Fields{field("to", &E2ESend::to), field("body", &E2ESend::body),
                      field("commitment", &E2ESend::commitment), field("envelopes", &E2ESend::envelopes)};
    }
};

} // namespace velmorin
