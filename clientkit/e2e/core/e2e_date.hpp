#pragma once
// A moment as the stored encryption documents keep it: seconds since 2001-01-01 00:00:00 UTC, fractions
// kept. The encryption core never reads a clock; callers pass the time in.
#include <compare>
#include <cstdint>

namespace velmorin {

struct E2EDate {
    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double referenceOffset = 978307200.0;

    double sinceReference = 0;

    static constexpr E2EDate fromUnixSeconds(double seconds) { return {seconds - referenceOffset}; }
    constexpr double unixSeconds() const { return sinceReference + referenceOffset; }
    // Milliseconds since 1970, the fraction dropped.
    constexpr int64_t unixMilliseconds() const { return static_cast<int64_t>(unixSeconds() * 1000.0); }

    friend constexpr double operator-(E2EDate a, E2EDate b) { return a.sinceReference - b.sinceReference; }
    friend constexpr E2EDate operator+(E2EDate a, double seconds) { return {a.sinceReference + seconds}; }
    friend constexpr auto operator<=>(E2EDate, E2EDate) = default;
};

} // namespace velmorin
