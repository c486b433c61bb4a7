#pragma once
// One device (one session) on which the member's account is signed on now.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct Device {
    // The session's identifier; signing a device off names it.
    std::string id;
    std::optional<std::string> client;
    std::optional<std::string> platform;
    int64_t since = 0;
    std::optional<std::string> country;
    std::optional<bool> background;
    std::optional<bool> idle;
    // True on the entry for the device receiving the list; absent counts as false.
    std::optional<bool> current;

    // The most devices of one account signed on at the same time.
    static constexpr int64_t maximum = 5;
    // What the devices sheet calls the current device.
    static constexpr std::string_view currentLabel = "This computer";

    static constexpr auto fields() {
        return Fields{field("id", &Device::id),
                      field("client", &Device::client),
                      field("platform", &Device::platform),
                      field("since", &Device::since),
                      field("country", &Device::country),
                      field("background", &Device::background),
                      field("idle", &Device::idle),
                      field("current", &Device::current)};
    }
};

} // namespace velmorin
