#pragma once
// One device that sign-in codes remember, so signing on from it needs no code. Its identity is `id`.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct RememberedDevice {
    std::string id;
    OutsideWords name;
    int64_t added = 0;
    int64_t lastUsed = 0;
    // True on the entry for the device receiving the list; absent counts as false.
    std::optional<bool> current;

    // Added to the current device's name in the list.
    static constexpr std::string_view currentSuffix = " (this computer)";

    static constexpr auto fields() {
        return Fields{field("id", &RememberedDevice::id), field("name", &RememberedDevice::name),
                      field("added", &RememberedDevice::added),
                      field("lastUsed", &RememberedDevice::lastUsed),
                      field("current", &RememberedDevice::current)};
    }
};

} // namespace velmorin
