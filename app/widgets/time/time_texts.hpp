#pragma once
// Times as the member reads them, from ICU in the process's default locale and time zone (tests set
// both, or name them): "yesterday", "3 hours ago", and dates in the medium style. Every date on
// screen is written here, so that one rule holds for all of them: a record that has no time carries 0
// (or leaves the field out, which reads as 0), and such a time is no moment, not the first of January
// 1970: it shows as no date at all (an empty text), and the place that shows it leaves its words out.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorin::TimeTexts {

// Whether a time in milliseconds since 1970 names a moment: none at or before 1970 does.
bool isMoment(int64_t milliseconds);

// The largest whole unit between the two moments, in the long style; "now" below a minute.
QString relative(const QDateTime& then, const QDateTime& now);
// A time in milliseconds since 1970 as a medium date with a short time.
QString dateTime(int64_t milliseconds);
// A time in seconds since 1970 as a medium date alone.
QString date(double seconds);
// A time in milliseconds since 1970 as a short date with a short time.
QString shortDateTime(int64_t milliseconds);

// ICU's lengths of a date or a time; none leaves it out.
enum class Style { none, shortStyle, medium, longStyle };
// Where a date is written: a locale and a time zone by name, ICU's default and the process's where empty.
struct Place {
    std::string_view locale;
    std::string_view timeZone;
};
// A time in milliseconds since 1970 in the two lengths.
QString formatted(int64_t milliseconds, Style date, Style time, Place place = {});
// The same in the locale's best pattern for a skeleton ("yMMMM": the month and the year).
QString fromSkeleton(int64_t milliseconds, std::string_view skeleton, Place place = {});

// The one locale every date and time on screen is written in, by name: ICU's default, which follows
// the environment (and which tests set). Qt's own locale may disagree with it (on the 24-hour clock,
// say), so no time on screen is written from Qt's locale.
std::string localeName();

} // namespace velmorin::TimeTexts
