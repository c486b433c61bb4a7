/*
 * Converts a moment to milliseconds since the epoch and pairs it with an ICU skeleton, whose "j"
 * leaves the choice of 12- or 24-hour clock to the locale.
 */
#include "app/im/line_times.hpp"

#include "app/widgets/time/time_texts.hpp"

namespace velmorin::LineTimes {
namespace {

QString format(Date date, const char* skeleton) {
    return TimeTexts::fromSkeleton(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count(), skeleton);
}

} // namespace

QString time(Date date) {
    return format(date, "jmm");
}
QString dateAndSeconds(Date date) {
    return format(date, "yMMMdjmmss");
}
QString dateAndTime(Date date) {
    return format(date, "yMMMdjmm");
}

} // namespace velmorin::LineTimes
