#pragma once
// How long somebody has been idle, in the short form of the buddy rows ("1h 15m") and the long form of
// the windows ("1 hour 15 minutes"). The whole minutes come from IdleTime::minutes.
#include "clientkit/session/records/record_texts.hpp"

#include <string>

namespace velmorin::IdleTime {

// Empty under a minute; "59m"; "1h 0m".
std::string shortText(int64_t since, Date now = std::chrono::system_clock::now());
// "less than a minute", "1 minute", "2 hours 5 minutes"; no day unit.
std::string describe(int64_t since, Date now = std::chrono::system_clock::now());

} // namespace velmorin::IdleTime
