#pragma once
// How devices and custom statuses read in texts and lists, and whole minutes since a server time.
#include "clientkit/session/records/date.hpp"
#include "protocol/records/devices/device.hpp"
#include "protocol/records/presence.hpp"

#include <cstdint>
#include <string>

namespace velmorin {

// "client on platform", either alone, or "another device". Present but empty texts count.
std::string shown(const Device& device);
// The device's `since` as a moment, the fraction of a second kept.
Date signedOnAt(const Device& device);
// The emoji (when present, even empty) and the text, joined by one blank.
OutsideWords shown(const CustomStatus& status);

namespace IdleTime {
// Whole minutes from a server time in milliseconds until now; 0 for the future or under a minute.
int64_t minutes(int64_t since, Date now = std::chrono::system_clock::now());
} // namespace IdleTime

} // namespace velmorin
