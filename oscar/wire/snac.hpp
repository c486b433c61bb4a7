#pragma once
// SNACs: the service messages inside FLAP data frames.
#include "oscar/wire/oscar_reader.hpp"

namespace velmorin {

struct SNAC {
    // The most body bytes one frame can carry behind the 10-byte header.
    static constexpr std::size_t maxBody = 65535 - 10;

    uint16_t foodGroup = 0;
    uint16_t subGroup = 0;
    uint16_t flags = 0;
    uint32_t requestID = 0;
    Bytes body;

    SNAC(uint16_t food, uint16_t sub, uint16_t f, uint32_t request, Bytes b)
        : foodGroup(food), subGroup(sub), flags(f), requestID(request), body(std::move(b)) {}
    // Parses a data frame's payload, skipping the extra block that flag 0x8000 announces.
    static SNAC parse(const Bytes& payload);

    Bytes encoded() const;
    OSCARReader reader() const { return OSCARReader(body); }
    bool operator==(const SNAC&) const = default;
};

} // namespace velmorin
