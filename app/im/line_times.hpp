#pragma once
// A line's moment as the member's locale writes it (ICU), in the three forms the log shows.
#include "clientkit/session/records/date.hpp"

#include <QString>

namespace velmorin::LineTimes {

// Hour and minute, with the day-period marker where the locale uses one ("3:07 PM", "15:07").
QString time(Date date);
// Abbreviated date and time with seconds, for a message's tooltip.
QString dateAndSeconds(Date date);
// Abbreviated date and short time.
QString dateAndTime(Date date);

} // namespace velmorin::LineTimes
