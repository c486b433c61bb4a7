#pragma once
// The FLAP channels both AIM engines speak, and the key a SNAC's food group and subgroup make together.
#include <cstdint>

namespace velmorin::flap_channels {

inline constexpr uint8_t channelSignOn = 1, channelData = 2, channelSignOff = 4, channelKeepAlive = 5;

constexpr uint32_t key(uint16_t foodGroup, uint16_t subGroup) {
    return (uint32_t{foodGroup} << 16) | subGroup;
}

} // namespace velmorin::flap_channels
