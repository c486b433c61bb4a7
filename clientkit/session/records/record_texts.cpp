#include "clientkit/session/records/record_texts.hpp"

#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <limits>

namespace velmorin {

std::string shown(const Device& device) {
    // Each name the server gives is cut on its own, so " on " still shows between them.
    constexpr std::size_t longestPiece = 64;
    if (device.client && device.platform) {
        return unicode::shortened(*device.client, longestPiece) + " on " +
               unicode::shortened(*device.platform, longestPiece);
    }
    if (device.client) {
        return *device.client;
    }
    if (device.platform) {
        return *device.platform;
    }
    return "another device";
}

Date signedOnAt(const Device& device) {
    return dateFromMilliseconds(device.since);
}

OutsideWords shown(const CustomStatus& status) {
    return status.emoji ? OutsideWords(*status.emoji + " " + utf8Of(status.text)) : status.text;
}

namespace IdleTime {

int64_t minutes(int64_t since, Date now) {
    // Whole milliseconds keep "exactly 60 seconds ago" exact, which doubles of today's times do not.
    const int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    int64_t elapsedMs = 0;
    if (__builtin_sub_overflow(nowMs, since, &elapsedMs)) {
        // Only a moment hundreds of millions of years away gets here: as long ago as can be counted when
        // it lies behind, and no idle time at all when it is still to come.
        return since > nowMs ? 0 : std::numeric_limits<int64_t>::max() / 60'000;
    }
    // Division truncates toward zero, so under a minute in the future also gives 0.
    const int64_t seconds = elapsedMs / 1000;
    return seconds < -59 ? 0 : seconds / 60;
}

} // namespace IdleTime
} // namespace velmorin
