#pragma once
// The push-notification token handed to the server: the device token as lower-case hex text.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace velmorin {

struct APNsToken {
    std::string token;
    // The token belongs to the development push environment.
    bool sandbox = false;

    // Two lower-case hex digits per byte, no separators.
    static APNsToken fromDeviceToken(std::span<const uint8_t> deviceToken, bool sandbox);

    static constexpr auto fields() {
        return Fields{field("token", &APNsToken::token), field("sandbox", &APNsToken::sandbox)};
    }
};

} // namespace velmorin
