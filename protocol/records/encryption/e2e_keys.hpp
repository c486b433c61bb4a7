#pragma once
// The device keys that every device publishes and that peers fetch before writing to an account.
// Key material travels as strict base64 text; the sizes are in E2ELimits.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct E2EPrekey {
    uint32_t id = 0;
    std::string key;
    // Present on the signed prekey, absent on one-time prekeys.
    std::optional<std::string> signature;

    static constexpr auto fields() {
        return Fields{field("id", &E2EPrekey::id), field("key", &E2EPrekey::key),
                      field("signature", &E2EPrekey::signature)};
    }
};

struct E2EPublish {
    std::string device;
    std::string name;
    std::optional<std::string> platform;
    std::string identity;
    E2EPrekey signedPrekey;
    std::optional<std::vector<E2EPrekey>> oneTimePrekeys;

    static constexpr auto fields() {
        return Fields{field("device", &E2EPublish::device),
                      field("name", &E2EPublish::name),
                      field("platform", &E2EPublish::platform),
                      field("identity", &E2EPublish::identity),
                      field("signedPrekey", &E2EPublish::signedPrekey),
                      field("oneTimePrekeys", &E2EPublish::oneTimePrekeys)};
    }

    // What this client tells peers about the device it runs on.
    static constexpr std::string_view ownDeviceName = "Velmorin for Linux";
    static constexpr std::string_view ownPlatform = "linux";
};

struct E2EDeviceKeys {
    std::string device;
    std::string name;
    std::optional<std::string> platform;
    std::string identity;
    E2EPrekey signedPrekey;
    // Absent when the service holds no one-time prekey for the device.
    std::optional<E2EPrekey> oneTimePrekey;
    int64_t added = 0;

    static constexpr auto fields() {
        return Fields{field("device", &E2EDeviceKeys::device),
                      field("name", &E2EDeviceKeys::name),
                      field("platform", &E2EDeviceKeys::platform),
                      field("identity", &E2EDeviceKeys::identity),
                      field("signedPrekey", &E2EDeviceKeys::signedPrekey),
                      field("oneTimePrekey", &E2EDeviceKeys::oneTimePrekey),
                      field("added", &E2EDeviceKeys::added)};
    }
};

} // namespace velmorin
