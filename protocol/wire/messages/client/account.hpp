#pragma once
// Client messages that look after the account: password, recovery code, sign-in codes and the devices
// they remember, the classic-client password, deleting the account, signing off other devices, push
// targets, invitation codes, and the two reports the client files on its own.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/outside/network_miss.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace velmorin::client {

struct GetPushKey {
    static constexpr auto fields() { return Fields{}; }
};

struct AddPushSubscription {
    std::string endpoint;
    std::string p256dh;
    // The subscription's authentication secret.
    std::string auth;

    static constexpr auto fields() {
        return Fields{field("endpoint", &AddPushSubscription::endpoint),
                      field("p256dh", &AddPushSubscription::p256dh),
                      field("auth", &AddPushSubscription::auth)};
    }
};

struct RemovePushSubscription {
    std::string endpoint;

    static constexpr auto fields() { return Fields{field("endpoint", &RemovePushSubscription::endpoint)}; }
};

struct AddAPNsToken {
    // The device's push token as lower-case hexadecimal.
    std::string token;
    // Present only as true: a token of the development push environment.
    std::optional<bool> sandbox;

    // The message for a held token; a production token carries no sandbox key at all.
    static AddAPNsToken forToken(std::string token, bool sandbox) {
        return AddAPNsToken{.token = std::move(token),
                            .sandbox = sandbox ? std::optional<bool>(true) : std::nullopt};
    }

    static constexpr auto fields() {
        return Fields{field("token", &AddAPNsToken::token), field("sandbox", &AddAPNsToken::sandbox)};
    }
};

struct RemoveAPNsToken {
    std::string token;

    static constexpr auto fields() { return Fields{field("token", &RemoveAPNsToken::token)}; }
};

struct SignOffDevice {
    // The Device id of another signed-on device.
    std::string device;

    static constexpr auto fields() { return Fields{field("device", &SignOffDevice::device)}; }
};

struct ChangePassword {
    // The current password, as typed.
    std::string password;
    std::string newPassword;
    // The trimmed sign-in code, only while sign-in codes are on.
    std::optional<std::string> code;

    static constexpr auto fields() {
        return Fields{field("password", &ChangePassword::password),
                      field("newPassword", &ChangePassword::newPassword),
                      field("code", &ChangePassword::code)};
    }
};

struct MakeRecoveryCode {
    std::string password;
    std::optional<std::string> code;

    static constexpr auto fields() {
        return Fields{field("password", &MakeRecoveryCode::password), field("code", &MakeRecoveryCode::code)};
    }
};

struct GetClassicPassword {
    static constexpr auto fields() { return Fields{}; }
};

struct MakeClassicPassword {
    std::string password;
    std::optional<std::string> code;

    static constexpr auto fields() {
        return Fields{field("password", &MakeClassicPassword::password),
                      field("code", &MakeClassicPassword::code)};
    }
};

struct RevokeClassicPassword {
    static constexpr auto fields() { return Fields{}; }
};

struct NoteProblem {
    std::string kind;
    std::string text;

    static constexpr auto fields() {
        return Fields{field("kind", &NoteProblem::kind), field("text", &NoteProblem::text)};
    }
};

struct ReportNetworkMisses {
    // The word of NetworkMiss::network for the outside server's host.
    std::string network;
    // "oscar" or "toc".
    std::string protocol;
    // At most NetworkMiss::maxPerReport, in the order noted.
    std::vector<NetworkMiss> misses;

    static constexpr auto fields() {
        return Fields{field("network", &ReportNetworkMisses::network),
                      field("protocol", &ReportNetworkMisses::protocol),
                      field("misses", &ReportNetworkMisses::misses)};
    }
};

struct DeleteAccount {
    std::string password;
    std::optional<std::string> code;

    static constexpr auto fields() {
        return Fields{field("password", &DeleteAccount::password), field("code", &DeleteAccount::code)};
    }
};

struct GetTwoFactor {
    static constexpr auto fields() { return Fields{}; }
};

struct StartTwoFactor {
    std::string password;

    static constexpr auto fields() { return Fields{field("password", &StartTwoFactor::password)}; }
};

struct ConfirmTwoFactor {
    std::string code;

    static constexpr auto fields() { return Fields{field("code", &ConfirmTwoFactor::code)}; }
};

struct TurnOffTwoFactor {
    std::string password;
    std::string code;

    static constexpr auto fields() {
        return Fields{field("password", &TurnOffTwoFactor::password), field("code", &TurnOffTwoFactor::code)};
    }
};

struct ForgetDevice {
    // The RememberedDevice id.
    std::string id;

    static constexpr auto fields() { return Fields{field("id", &ForgetDevice::id)}; }
};

struct GetInvites {
    static constexpr auto fields() { return Fields{}; }
};

struct CreateInvite {
    static constexpr auto fields() { return Fields{}; }
};

struct CancelInvite {
    std::string code;

    static constexpr auto fields() { return Fields{field("code", &CancelInvite::code)}; }
};

// A sign-in code as it travels: the typed text without the spaces and tabs at its ends (inner characters
// stay as typed); none when nothing remains, so an optional code is left out.
std::optional<std::string> signInCode(std::string_view typed);

// Test frameworks print a value through PrintTo when it has one. These show every field but the
// passwords, codes, tokens and secrets, which show only as present.
void PrintTo(const AddPushSubscription& message, std::ostream* out);
void PrintTo(const AddAPNsToken& message, std::ostream* out);
void PrintTo(const RemoveAPNsToken& message, std::ostream* out);
void PrintTo(const ChangePassword& message, std::ostream* out);
void PrintTo(const MakeRecoveryCode& message, std::ostream* out);
void PrintTo(const MakeClassicPassword& message, std::ostream* out);
void PrintTo(const DeleteAccount& message, std::ostream* out);
void PrintTo(const StartTwoFactor& message, std::ostream* out);
void PrintTo(const ConfirmTwoFactor& message, std::ostream* out);
void PrintTo(const TurnOffTwoFactor& message, std::ostream* out);

// clang-format off
using AccountCases = CaseList<
    Case<"getPushKey", GetPushKey>,
    Case<"addPushSubscription", AddPushSubscription>,
    Case<"removePushSubscription", RemovePushSubscription>,
    Case<"addAPNsToken", AddAPNsToken>,
    Case<"removeAPNsToken", RemoveAPNsToken>,
    Case<"signOffDevice", SignOffDevice>,
    Case<"changePassword", ChangePassword>,
    Case<"makeRecoveryCode", MakeRecoveryCode>,
    Case<"getClassicPassword", GetClassicPassword>,
    Case<"makeClassicPassword", MakeClassicPassword>,
    Case<"revokeClassicPassword", RevokeClassicPassword>,
    Case<"noteProblem", NoteProblem>,
    Case<"reportNetworkMisses", ReportNetworkMisses>,
    Case<"deleteAccount", DeleteAccount>,
    Case<"getTwoFactor", GetTwoFactor>,
    Case<"startTwoFactor", StartTwoFactor>,
    Case<"confirmTwoFactor", ConfirmTwoFactor>,
    Case<"turnOffTwoFactor", TurnOffTwoFactor>,
    Case<"forgetDevice", ForgetDevice>,
    Case<"getInvites", GetInvites>,
    Case<"createInvite", CreateInvite>,
    Case<"cancelInvite", CancelInvite>>;
// clang-format on

} // namespace velmorin::client
