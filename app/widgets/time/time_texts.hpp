#pragma once
// Times as the member reads them, from ICU in the process's default locale and time zone (tests set
// both): "yesterday", "3 hours ago", and dates in the medium style.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>

namespace velmorin::TimeTexts {

// The largest whole unit between the two moments, in the long style; "now" below a minute.
QString relative(const QDateTime& then, const QDateTime& now);
// A time in milliseconds since 1970 as a medium date with a short time.
QString dateTime(int64_t milliseconds);
// A time in seconds since 1970 as a medium date alone.
QString date(double seconds);
// A time in milliseconds since 1970 as a short date with a short time.
QString shortDateTime(int64_t milliseconds);

// The one locale every date and time on screen is written in, by name: ICU's default, which follows
// the environment (and which tests set). Qt's own locale may disagree with it (on the 24-hour clock,
// say), so no time on screen is written from Qt's locale.
std::string localeName();

} // namespace velmorin::TimeTexts
