/*
 * Words whole idle minutes in a short and a long form: 125 minutes give "2h 5m" and "2 hours 5
 * minutes".
 */
#include "clientkit/buddylist/idle_texts.hpp"

#include <fmt/format.h>

namespace velmorin::IdleTime {
namespace {

std::string units(int64_t count, std::string_view word) {
    return count == 1 ? fmt::format("1 {}", word) : fmt::format("{} {}s", count, word);
}

} // namespace

std::string shortText(int64_t since, Date now) {
    const int64_t m = minutes(since, now);
    if (m == 0) {
        return {};
    }
    return m < 60 ? fmt::format("{}m", m) : fmt::format("{}h {}m", m / 60, m % 60);
}

std::string describe(int64_t since, Date now) {
    const int64_t m = minutes(since, now);
    if (m == 0) {
        return "less than a minute";
    }
    if (m < 60) {
        return units(m, "minute");
    }
    std::string text = units(m / 60, "hour");
    // The long form drops zero minutes, so 120 is "2 hours" where shortText gives "2h 0m".
    if (m % 60 != 0) {
        text += ' ' + units(m % 60, "minute");
    }
    return text;
}

} // namespace velmorin::IdleTime
