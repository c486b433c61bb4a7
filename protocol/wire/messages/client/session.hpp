/*
 * Defines the messages a client sends about its own session as plain structs and ties each to its
 * wire name. A struct's static fields() pairs a wire field name with a pointer to the member that
 * holds the value, so generic code can walk a message without knowing its type. SessionCases then
 * pairs a case name with each struct, as "signOn" with SignOn. A new message therefore needs a
 * struct, its fields() and an entry in that list, and a member left out of fields() stays unseen
 * by code that works from the field table.
 */
#pragma once
// Client messages that open, keep and close a session and carry the member's own presence.
#include "protocol/records/appearance/appearance.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::client {

// Lets argument lookup find the field-wise equality of records for the cases, so whole messages compare.
using velmorin::operator==;

// Differs from SignOn in what it holds: `avatar` is a plain string here but optional there,
// `invite` and `agreed` exist only here, and `code`, `deviceToken` and `remember` only there. The
// shared fields are declared twice, so a change to one of them has to be made in both structs to
// keep them alike.
struct Register {
    std::string name;
    std::string password;
    std::string avatar;
    int64_t version = 0;
    std::optional<std::string> client;
    // No list and an empty list are two different values here.
    std::optional<std::vector<std::string>> capabilities;
    std::optional<std::string> invite;
    std::optional<std::string> platform;
    // Has three states: absent, false and true. Testing the optional itself gives true even when
    // it holds false, so read the value and not just its presence.
    std::optional<bool> agreed;
    std::optional<std::string> device;
    std::optional<bool> exclusive;

    static constexpr auto fields() {
        return Fields{field("name", &Register::name),          field("password", &Register::password),
                      field("avatar", &Register::avatar),      field("version", &Register::version),
                      field("client", &Register::client),      field("capabilities", &Register::capabilities),
                      field("invite", &Register::invite),      field("platform", &Register::platform),
                      field("agreed", &Register::agreed),      field("device", &Register::device),
                      field("exclusive", &Register::exclusive)};
    }
};

struct SignOn {
    std::string name;
    std::string password;
    std::optional<std::string> avatar;
    int64_t version = 0;
    std::optional<std::string> client;
    std::optional<std::vector<std::string>> capabilities;
    std::optional<std::string> platform;
    std::optional<std::string> device;
    std::optional<bool> exclusive;
    std::optional<std::string> code;
    // Pairs with the server's rememberedDevice message, whose `token` proves at a later sign-on
    // that the device is remembered.
    std::optional<std::string> deviceToken;
    std::optional<bool> remember;

    static constexpr auto fields() {
        return Fields{field("name", &SignOn::name),
                      field("password", &SignOn::password),
                      field("avatar", &SignOn::avatar),
                      field("version", &SignOn::version),
                      field("client", &SignOn::client),
                      field("capabilities", &SignOn::capabilities),
                      field("platform", &SignOn::platform),
                      field("device", &SignOn::device),
                      field("exclusive", &SignOn::exclusive),
                      field("code", &SignOn::code),
                      field("deviceToken", &SignOn::deviceToken),
                      field("remember", &SignOn::remember)};
    }
};

struct SetStatus {
    // The empty braces give a fresh message a defined starting value; a plain enum member without
    // them would be indeterminate.
    Status status{};
    std::optional<std::string> message;

    static constexpr auto fields() {
        return Fields{field("status", &SetStatus::status), field("message", &SetStatus::message)};
    }
};

// The status may be left out, and SessionCases has no separate case for clearing one.
struct SetCustomStatus {
    std::optional<CustomStatus> status;

    static constexpr auto fields() { return Fields{field("status", &SetCustomStatus::status)}; }
};

struct SetActivity {
    std::optional<Activity> activity;

    static constexpr auto fields() { return Fields{field("activity", &SetActivity::activity)}; }
};

struct SetInvisible {
    bool invisible = false;

    static constexpr auto fields() { return Fields{field("invisible", &SetInvisible::invisible)}; }
};

// The defaults of this message and SetInvisible point opposite ways: a fresh SetVisibleTo says not
// visible, a fresh SetInvisible says not invisible. Set the flag explicitly in both.
struct SetVisibleTo {
    std::string name;
    bool visible = false;

    static constexpr auto fields() {
        return Fields{field("name", &SetVisibleTo::name), field("visible", &SetVisibleTo::visible)};
    }
};

struct SetAppearance {
    Appearance appearance;

    static constexpr auto fields() { return Fields{field("appearance", &SetAppearance::appearance)}; }
};

struct SetAvatar {
    std::string avatar;

    static constexpr auto fields() { return Fields{field("avatar", &SetAvatar::avatar)}; }
};

struct SetBackground {
    bool background = false;

    static constexpr auto fields() { return Fields{field("background", &SetBackground::background)}; }
};

struct Rename {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &Rename::name)}; }
};

// `media` can be absent, whereas the avatar in SetAvatar can at most be an empty string.
struct SetIcon {
    std::optional<std::string> media;

    static constexpr auto fields() { return Fields{field("media", &SetIcon::media)}; }
};

// Has no members, so the case name alone carries the meaning. The empty fields() keeps the type
// usable by code that calls fields() on every case.
struct SignOff {
    static constexpr auto fields() { return Fields{}; }
};

struct GetStats {
    static constexpr auto fields() { return Fields{}; }
};

struct Ping {
    static constexpr auto fields() { return Fields{}; }
};

// clang-format off
using SessionCases = CaseList<
    Case<"register", Register>,
    Case<"signOn", SignOn>,
    Case<"setStatus", SetStatus>,
    Case<"setCustomStatus", SetCustomStatus>,
    Case<"setActivity", SetActivity>,
    Case<"setInvisible", SetInvisible>,
    Case<"setVisibleTo", SetVisibleTo>,
    Case<"setAppearance", SetAppearance>,
    Case<"setAvatar", SetAvatar>,
    Case<"setBackground", SetBackground>,
    Case<"rename", Rename>,
    Case<"setIcon", SetIcon>,
    Case<"signOff", SignOff>,
    Case<"getStats", GetStats>,
    Case<"ping", Ping>>;
// clang-format on

} // namespace velmorin::client
