/*
 * Turns what a server states into values the engines can hold: counts into clock times, a raw
 * typing code into an enum, and misses into text and back. The functions share no state, and
 * out-of-range input gives a clamped time or an empty optional.
 */
#include "oscar/session/aim_values.hpp"

#include "oscar/oscar.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velmorin {

Time timeFromSeconds(int64_t secondsSince1970) {
    using std::chrono::seconds;
    // Both casts round toward zero, so a count clamped to these bounds converts back to the
    // clock's finer tick without overflow.
    constexpr int64_t latest = std::chrono::duration_cast<seconds>(Time::duration::max()).count();
    constexpr int64_t earliest = std::chrono::duration_cast<seconds>(Time::duration::min()).count();
    return Time(seconds(std::clamp(secondsSince1970, earliest, latest)));
}

Time minutesBefore(Time now, int64_t minutes) {
    const int64_t sinceEpoch =
        std::chrono::duration_cast<std::chrono::minutes>(now.time_since_epoch()).count();
    // With now at 100 minutes past 1970, a count of 150 gives 1970 itself; line by line below, a
    // negative count gives now.
    if (minutes > sinceEpoch) {
        return Time{};
    }
    return now - std::chrono::minutes(std::max<int64_t>(minutes, 0));
}

std::string OSCARBuddy::key() const {
    return OSCAR::normalize(name);
}

std::optional<OSCARTyping> typingFromRaw(uint16_t raw) {
    if (raw <= 2) {
        return static_cast<OSCARTyping>(raw);
    }
    return std::nullopt;
}

std::string_view OSCARMiss::kindText(Kind kind) {
    switch (kind) {
    case Kind::unhandled:
        return "unhandled";
    case Kind::malformed:
        return "malformed";
    }
    return {};
}

std::optional<OSCARMiss::Kind> OSCARMiss::kindFrom(std::string_view text) {
    for (Kind kind : {Kind::unhandled, Kind::malformed}) {
        if (kindText(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string OSCARMiss::snac(uint16_t foodGroup, uint16_t subGroup) {
    return fmt::format("0x{:02X}/0x{:02X}", foodGroup, subGroup);
}

std::string OSCARMiss::flap(uint8_t channel) {
    return fmt::format("flap 0x{:02X}", channel);
}

} // namespace velmorin
