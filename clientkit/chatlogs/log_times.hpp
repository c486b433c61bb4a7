#pragma once
// The dates and times of the chat logs, in the computer's time zone: the day that names a day file, the
// stamp before a line, the header's written date, and the way back from a stamp to a moment. Every
// function may run on any thread.
#include "clientkit/session/records/date.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::LogTimes {

// "2026-03-07"
std::string day(Date date);
// "09:05:03", on a 24-hour clock.
std::string clock(Date date);
// The full written date in the member's locale, without a time ("Saturday, March 7, 2026").
std::string fullDate(Date date);

// The first moment of the date's day.
Date startOfDay(Date date);
// The start of the day `days` calendar days before the date's day (not multiples of 24 hours).
std::optional<Date> daysBefore(Date date, int days);
// The moment h:m:s on the day that starts at `day`: a time a clock change skipped gives the next one
// that exists, a time that happens twice the first. Nothing for a time no clock shows.
std::optional<Date> at(Date day, int hour, int minute, int second);

// The hour, minute and second of the stamp "[hh:mm:ss] " that begins a logged line: the line has at
// least 12 characters, and the eight between the brackets, split at ":" with empty pieces and pieces
// that are no number dropped, give exactly three numbers.
std::optional<std::array<int, 3>> stampOf(std::string_view line);

} // namespace velmorin::LogTimes
