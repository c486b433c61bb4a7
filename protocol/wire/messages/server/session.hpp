#pragma once
// Server messages that answer a sign-on, the generic answers of every request, and the server's
// pushes of the member's own state.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/wire/error_code.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

// TODO: the optional `apps` list of AppInfo joins once the app records exist.
struct Welcome {
    std::string name;
    int64_t number = 0;
    std::string avatar;
    std::string motd;
    std::string server;
    std::optional<int64_t> protocolVersion;
    std::optional<std::vector<std::string>> capabilities;

    static constexpr auto fields() {
        return std::tuple{field("name", &Welcome::name),
                          field("number", &Welcome::number),
                          field("avatar", &Welcome::avatar),
                          field("motd", &Welcome::motd),
                          field("server", &Welcome::server),
                          field("protocolVersion", &Welcome::protocolVersion),
                          field("capabilities", &Welcome::capabilities)};
    }
};

struct SignOnFailed {
    std::string reason;
    std::optional<ErrorCode> code;

    static constexpr auto fields() {
        return std::tuple{field("reason", &SignOnFailed::reason), field("code", &SignOnFailed::code)};
    }
};

struct Error {
    std::string message;
    std::optional<ErrorCode> code;

    static constexpr auto fields() {
        return std::tuple{field("message", &Error::message), field("code", &Error::code)};
    }
};

struct Ok {
    static constexpr auto fields() { return std::tuple{}; }
};

struct Host {
    std::string name;
    int64_t number = 0;

    static constexpr auto fields() {
        return std::tuple{field("name", &Host::name), field("number", &Host::number)};
    }
};

struct FirstSignOn {
    std::vector<std::string> interests;

    static constexpr auto fields() { return std::tuple{field("interests", &FirstSignOn::interests)}; }
};

struct AppActivity {
    std::optional<Activity> activity;

    static constexpr auto fields() { return std::tuple{field("activity", &AppActivity::activity)}; }
};

struct CustomStatusMessage {
    std::optional<CustomStatus> status;

    static constexpr auto fields() { return std::tuple{field("status", &CustomStatusMessage::status)}; }
};

struct MyPresence {
    Presence presence;

    static constexpr auto fields() { return std::tuple{field("presence", &MyPresence::presence)}; }
};

struct Pong {
    static constexpr auto fields() { return std::tuple{}; }
};

// clang-format off
using SessionCases = CaseList<
    Case<"welcome", Welcome>,
    Case<"signOnFailed", SignOnFailed>,
    Case<"error", Error>,
    Case<"ok", Ok>,
    Case<"host", Host>,
    Case<"firstSignOn", FirstSignOn>,
    Case<"appActivity", AppActivity>,
    Case<"customStatus", CustomStatusMessage>,
    Case<"myPresence", MyPresence>,
    Case<"pong", Pong>>;
// clang-format on

} // namespace velmorin::server
