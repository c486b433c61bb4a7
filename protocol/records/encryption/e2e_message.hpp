#pragma once
// One device's copy of an encrypted message as the service delivers it. When `fromNumber` is the
// member's own number the member wrote it on another device, and the partner is `to`.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/members/former_name_hint.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct E2EMessage {
    std::string id;
    int64_t at = 0;
    OutsideWords from;
    int64_t fromNumber = 0;
    std::string fromDevice;
    // Base64 of the sending device's public identity, needed for a first message from that device.
    std::optional<std::string> fromIdentity;
    std::string to;
    int64_t toNumber = 0;
    OutsideWords body;
    std::string commitment;
    // The service's franking stamp over this copy, stored unchanged.
    std::string stamp;
    // The data of the envelope the sender addressed to this device.
    std::string envelope;
    std::optional<FormerNameHint> formerly;

    static constexpr auto fields() {
        return Fields{
            field("id", &E2EMessage::id),
            field("at", &E2EMessage::at),
            field("from", &E2EMessage::from),
            field("fromNumber", &E2EMessage::fromNumber),
            field("fromDevice", &E2EMessage::fromDevice),
            field("fromIdentity", &E2EMessage::fromIdentity),
            field("to", &E2EMessage::to),
            field("toNumber", &E2EMessage::toNumber),
            field("body", &E2EMessage::body),
            field("commitment", &E2EMessage::commitment),
            field("stamp", &E2EMessage::stamp),
            field("envelope", &E2EMessage::envelope),
            field("formerly", &E2EMessage::formerly),
        };
    }
};

} // namespace velmorin
