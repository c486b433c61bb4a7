#pragma once
// The values both outside-network engines report: buddies, groups, messages, info, misses.
#include "oscar/wire/wire_error.hpp"

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

using Time = std::chrono::system_clock::time_point;

// Times a server states as counts. Any count gives a time the clock can hold and subtract from now:
// seconds since 1970 stop at the latest whole second it can show, and minutes before now stop at 1970.
Time timeFromSeconds(int64_t secondsSince1970);
Time minutesBefore(Time now, int64_t minutes);

struct OSCARBuddy {
    std::string name;
    bool online = false;
    bool away = false;
    std::optional<Time> idleSince;
    bool mobile = false;
    int64_t warning = 0; // whole percent
    std::optional<std::string> awayMessage;
    std::optional<Time> onlineSince;
    std::optional<Bytes> iconHash;

    std::string key() const;
    bool operator==(const OSCARBuddy&) const = default;
};

struct OSCARInfo {
    std::string name;
    std::optional<std::string> profile;
    bool away = false;
    std::optional<std::string> awayMessage;
    std::optional<Time> onlineSince;
    std::optional<Time> idleSince;
    bool mobile = false;
    int64_t warning = 0;
    bool operator==(const OSCARInfo&) const = default;
};

struct OSCARGroup {
    std::string name;
    std::vector<std::string> buddies;
    bool operator==(const OSCARGroup&) const = default;
};

struct OSCARMessage {
    std::string from;
    std::string text;
    bool autoResponse = false;
    std::optional<Time> sentAt;
    bool operator==(const OSCARMessage&) const = default;
};

enum class OSCARTyping : uint16_t { none = 0, typed = 1, typing = 2 };
std::optional<OSCARTyping> typingFromRaw(uint16_t raw);

struct OSCARMiss {
    enum class Kind { unhandled, malformed };

    Kind kind = Kind::unhandled;
    std::string command;
    std::string phase;

    static std::string_view kindText(Kind kind);
    static std::optional<Kind> kindFrom(std::string_view text);
    // "0x%02X/0x%02X" of a food group and a subgroup.
    static std::string snac(uint16_t foodGroup, uint16_t subGroup);
    // "flap 0x%02X" of a channel.
    static std::string flap(uint8_t channel);

    auto operator<=>(const OSCARMiss&) const = default;
};

} // namespace velmorin
