/*
 * Holds one set of server-wide figures as a plain record, with a field list that ties each member
 * to its word.
 */
#pragma once
// The server's public statistics.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct PublicStats {
    // Plain counts start at zero, so a zero alone doesn't tell whether a value was ever set.
    int64_t online = 0;
    int64_t away = 0;
    int64_t accounts = 0;
    int64_t rooms = 0;
    int64_t chatting = 0;
    int64_t peakOnline = 0;
    // Seconds since 1970 with a fraction, unlike every other time.
    std::optional<double> peakAt;
    // Seconds since the server started.
    int64_t uptime = 0;
    std::string server;
    // Absent differs from false here: readers must check for a value before using it.
    std::optional<bool> inviteOnly;
    std::optional<int64_t> minimumAge;

    // The quoted words are independent of the C++ names; a new member needs its own entry to join
    // the list.
    static constexpr auto fields() {
        return Fields{
            field("online", &PublicStats::online),         field("away", &PublicStats::away),
            field("accounts", &PublicStats::accounts),     field("rooms", &PublicStats::rooms),
            field("chatting", &PublicStats::chatting),     field("peakOnline", &PublicStats::peakOnline),
            field("peakAt", &PublicStats::peakAt),         field("uptime", &PublicStats::uptime),
            field("server", &PublicStats::server),         field("inviteOnly", &PublicStats::inviteOnly),
            field("minimumAge", &PublicStats::minimumAge),
        };
    }
};

} // namespace velmorin
