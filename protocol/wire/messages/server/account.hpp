#pragma once
// Server messages about the account: invitation codes, recovery codes, sign-in codes and remembered
// devices, the classic-client password, the web push key and the signed-on devices.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/devices/device.hpp"
#include "protocol/records/devices/remembered_device.hpp"
#include "protocol/records/rooms/member_invite.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

// Lets argument lookup find the field-wise equality of records for these cases; the session keeps
// MyInvites as state without including the whole set.
using velmorin::operator==;

struct MyInvites {
    std::vector<MemberInvite> list;
    // How many more the member may make this month.
    int64_t remaining = 0;
    // When the allowance is filled again, in ms.
    int64_t refillsAt = 0;

    static constexpr auto fields() {
        return Fields{field("list", &MyInvites::list), field("remaining", &MyInvites::remaining),
                      field("refillsAt", &MyInvites::refillsAt)};
    }
};

struct RecoveryCode {
    std::string code;

    static constexpr auto fields() { return Fields{field("code", &RecoveryCode::code)}; }
};

struct TwoFactor {
    bool on = false;
    std::vector<RememberedDevice> devices;

    static constexpr auto fields() {
        return Fields{field("on", &TwoFactor::on), field("devices", &TwoFactor::devices)};
    }
};

struct TwoFactorSetup {
    // The authenticator key as base32 text.
    std::string secret;
    // An otpauth URI holding the same key.
    std::string link;

    static constexpr auto fields() {
        return Fields{field("secret", &TwoFactorSetup::secret), field("link", &TwoFactorSetup::link)};
    }
};

// Named apart from the RememberedDevice record that twoFactor carries.
struct RememberedDeviceMessage {
    // Proves at later sign-ons that this device is remembered.
    std::string token;

    static constexpr auto fields() { return Fields{field("token", &RememberedDeviceMessage::token)}; }
};

struct RecoveryNeeded {
    static constexpr auto fields() { return Fields{}; }
};

struct ClassicPassword {
    // When the current one was made, in ms; absent when classic clients cannot sign on.
    std::optional<int64_t> made;
    // Only in the answer that made it.
    std::optional<std::string> password;
    std::optional<int64_t> tocPort;
    std::optional<int64_t> oscarPort;
    std::optional<int64_t> ymsgPort;
    std::optional<int64_t> msnpPort;

    static constexpr auto fields() {
        return Fields{
            field("made", &ClassicPassword::made),         field("password", &ClassicPassword::password),
            field("tocPort", &ClassicPassword::tocPort),   field("oscarPort", &ClassicPassword::oscarPort),
            field("ymsgPort", &ClassicPassword::ymsgPort), field("msnpPort", &ClassicPassword::msnpPort)};
    }
};

struct PushKey {
    std::string key;

    static constexpr auto fields() { return Fields{field("key", &PushKey::key)}; }
};

struct Devices {
    std::vector<Device> list;

    static constexpr auto fields() { return Fields{field("list", &Devices::list)}; }
};

// Test frameworks print a value through PrintTo when it has one. These show every field but the
// codes, secrets, tokens and passwords, which show only as present.
void PrintTo(const RecoveryCode& message, std::ostream* out);
void PrintTo(const TwoFactorSetup& message, std::ostream* out);
void PrintTo(const RememberedDeviceMessage& message, std::ostream* out);
void PrintTo(const ClassicPassword& message, std::ostream* out);

// clang-format off
using AccountCases = CaseList<
    Case<"myInvites", MyInvites>,
    Case<"recoveryCode", RecoveryCode>,
    Case<"twoFactor", TwoFactor>,
    Case<"twoFactorSetup", TwoFactorSetup>,
    Case<"rememberedDevice", RememberedDeviceMessage>,
    Case<"recoveryNeeded", RecoveryNeeded>,
    Case<"classicPassword", ClassicPassword>,
    Case<"pushKey", PushKey>,
    Case<"devices", Devices>>;
// clang-format on

} // namespace velmorin::server
