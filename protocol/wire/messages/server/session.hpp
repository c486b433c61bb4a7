/*
 * Groups the messages that concern the connection and the member's own state rather than other
 * people or rooms. A sign-on is answered by Welcome or SignOnFailed, while Ok and Error are the
 * plain answers a request can get. The remaining structs mostly wrap a single record or a few
 * values. SessionCases ties each struct to its case name and is the first group joined into
 * ServerCases. Optional fields let a receiver tell a value that did not come from one that is
 * empty or zero.
 */
#pragma once
// Server messages that answer a sign-on, the generic answers of every request, and the server's
// pushes of the member's own state.
#include "protocol/records/appearance/appearance.hpp"
#include "protocol/records/apps/app_info.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/members/buddy_summary.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/rooms/public_stats.hpp"
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/error_code.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

// Lets argument lookup find the field-wise equality of records for the cases, so whole messages compare.
using velmorin::operator==;

struct Welcome {
    OutsideWords name;
    int64_t number = 0;
    std::string avatar;
    OutsideWords motd;
    std::string server;
    // This field and the two after it may be absent. An absent list is not the same value as an
    // empty one, so test the optional before reading it.
    std::optional<int64_t> protocolVersion;
    std::optional<std::vector<std::string>> capabilities;
    std::optional<std::vector<AppInfo>> apps;

    static constexpr auto fields() {
        return Fields{field("name", &Welcome::name),
                      field("number", &Welcome::number),
                      field("avatar", &Welcome::avatar),
                      field("motd", &Welcome::motd),
                      field("server", &Welcome::server),
                      field("protocolVersion", &Welcome::protocolVersion),
                      field("capabilities", &Welcome::capabilities),
                      field("apps", &Welcome::apps)};
    }
};

struct SignOnFailed {
    OutsideWords reason;
    // Has the type ReconnectPolicy::stopsReconnecting takes. Without a code that test gives false,
    // so a refusal that has just a reason does not end reconnecting by itself.
    std::optional<ErrorCode> code;

    static constexpr auto fields() {
        return Fields{field("reason", &SignOnFailed::reason), field("code", &SignOnFailed::code)};
    }
};

// Has the shape of SignOnFailed, but its sentence is in `message` instead of `reason`, so generic
// code cannot read both by one field name.
struct Error {
    OutsideWords message;
    std::optional<ErrorCode> code;

    static constexpr auto fields() {
        return Fields{field("message", &Error::message), field("code", &Error::code)};
    }
};

// Carries no data; the empty Fields still gives it the same interface as the other cases.
struct Ok {
    static constexpr auto fields() { return Fields{}; }
};

// The member's buddy icon; absent when the member has none.
struct Icon {
    std::optional<MediaInfo> media;

    static constexpr auto fields() { return Fields{field("media", &Icon::media)}; }
};

struct Host {
    OutsideWords name;
    int64_t number = 0;

    static constexpr auto fields() {
        return Fields{field("name", &Host::name), field("number", &Host::number)};
    }
};

struct FirstSignOn {
    std::vector<std::string> interests;

    static constexpr auto fields() { return Fields{field("interests", &FirstSignOn::interests)}; }
};

// Without an activity this is still a complete message, so check the optional before using it.
struct AppActivity {
    std::optional<Activity> activity;

    static constexpr auto fields() { return Fields{field("activity", &AppActivity::activity)}; }
};

struct Invisibility {
    bool invisible = false;
    // Nothing here ties the list to the flag: it can hold entries while `invisible` is false, so
    // read both.
    std::vector<BuddySummary> visibleTo;

    static constexpr auto fields() {
        return Fields{field("invisible", &Invisibility::invisible),
                      field("visibleTo", &Invisibility::visibleTo)};
    }
};

// Named apart from the Appearance record it carries.
struct AppearanceMessage {
    Appearance appearance;

    static constexpr auto fields() { return Fields{field("appearance", &AppearanceMessage::appearance)}; }
};

// Named apart from the CustomStatus record, which may be absent.
struct CustomStatusMessage {
    std::optional<CustomStatus> status;

    static constexpr auto fields() { return Fields{field("status", &CustomStatusMessage::status)}; }
};

struct MyPresence {
    Presence presence;

    static constexpr auto fields() { return Fields{field("presence", &MyPresence::presence)}; }
};

struct Stats {
    PublicStats current;

    static constexpr auto fields() { return Fields{field("current", &Stats::current)}; }
};

// Empty like Ok, yet a type of its own: ServerCases::positionOf finds a case by its type, so one
// struct could not stand for both.
struct Pong {
    static constexpr auto fields() { return Fields{}; }
};

// clang-format off
using SessionCases = CaseList<
    Case<"welcome", Welcome>,
    Case<"signOnFailed", SignOnFailed>,
    Case<"error", Error>,
    Case<"ok", Ok>,
    Case<"icon", Icon>,
    Case<"host", Host>,
    Case<"firstSignOn", FirstSignOn>,
    Case<"appActivity", AppActivity>,
    Case<"invisibility", Invisibility>,
    Case<"appearance", AppearanceMessage>,
    Case<"customStatus", CustomStatusMessage>,
    Case<"myPresence", MyPresence>,
    Case<"stats", Stats>,
    Case<"pong", Pong>>;
// clang-format on

} // namespace velmorin::server
