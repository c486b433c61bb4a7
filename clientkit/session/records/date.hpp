#pragma once
// The moment type of the session's records, and the value traits that let records hold it and a
// random line id beside their coded fields.
#include "protocol/records/coding/record.hpp"

#include <QHashFunctions>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace velmorin {

using Date = std::chrono::system_clock::time_point;

inline Date dateFromSeconds(double seconds) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)));
}

// A server time in milliseconds since 1970, exactly. Times beyond what the clock can hold (about 292
// years either side of 1970) are held at its ends rather than overflowing.
inline Date dateFromMilliseconds(int64_t milliseconds) {
    constexpr int64_t limit =
        std::chrono::duration_cast<std::chrono::milliseconds>(Date::duration::max()).count();
    const auto held = std::chrono::milliseconds(std::clamp(milliseconds, -limit, limit));
    return Date(std::chrono::duration_cast<Date::duration>(held));
}

// How long it is from `from` to `to` (negative when `to` comes first). Two far-apart times, such as a
// server time held at the clock's end, differ by more than the clock can count: the answer is then held
// at the longest span either way instead of overflowing.
inline Date::duration elapsed(Date from, Date to) {
    Date::rep ticks = 0;
    if (__builtin_sub_overflow(to.time_since_epoch().count(), from.time_since_epoch().count(), &ticks)) {
        return to > from ? Date::duration::max() : Date::duration::min();
    }
    return Date::duration(ticks);
}

// Milliseconds since 1970, rounded to the nearest whole one (halves away from zero).
inline int64_t roundedMilliseconds(Date date) {
    constexpr int64_t perMillisecond =
        std::chrono::duration_cast<Date::duration>(std::chrono::milliseconds(1)).count();
    const int64_t ticks = date.time_since_epoch().count();
    int64_t milliseconds = ticks / perMillisecond;
    const int64_t rest = ticks % perMillisecond;
    if (2 * rest >= perMillisecond) {
        ++milliseconds;
    } else if (2 * rest <= -perMillisecond) {
        --milliseconds;
    }
    return milliseconds;
}

namespace coding {

template <> struct ValueTraits<Date> {
    static bool equal(Date a, Date b) { return a == b; }
    static void hash(std::size_t& seed, Date value) {
        hashCombine(seed, std::hash<int64_t>{}(value.time_since_epoch().count()));
    }
};

template <> struct ValueTraits<QUuid> {
    static bool equal(const QUuid& a, const QUuid& b) { return a == b; }
    static void hash(std::size_t& seed, const QUuid& value) { hashCombine(seed, qHash(value)); }
};

} // namespace coding
} // namespace velmorin
