/*
 * Writes moments as the texts of the chat logs and turns stamps back into moments, with ICU
 * formatters and a calendar that each thread builds at its first call and keeps. The day
 * arithmetic sets that calendar to the given moment first, so nothing of an earlier call shows in
 * a later one. To find when a line was logged, stampOf() reads three numbers from it and at() sets
 * them on a day.
 */
#include "clientkit/chatlogs/log_times.hpp"

#include <QLocale>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <memory>

namespace velmorin::LogTimes {
namespace {

// ICU formatters and calendars are not to be shared between threads: each thread keeps its own.
struct Formats {
    std::unique_ptr<icu::DateFormat> day;
    std::unique_ptr<icu::DateFormat> clock;
    std::unique_ptr<icu::DateFormat> full;
    std::unique_ptr<icu::Calendar> calendar;

    // The fixed patterns take the POSIX locale, so that they give the same text whatever the
    // member's language. The status is cleared between calls because ICU does nothing when handed
    // one that already failed.
    Formats() {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale posix("en_US_POSIX");
        day = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("yyyy-MM-dd"), posix, status);
        status = U_ZERO_ERROR;
        clock = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("HH:mm:ss"), posix, status);
        const icu::Locale member(QLocale::system().name().toStdString().c_str());
        full.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, member));
        status = U_ZERO_ERROR;
        calendar.reset(icu::Calendar::createInstance(member, status));
        if (U_FAILURE(status)) {
            calendar.reset();
        } else {
            // When clocks go from 02:00 to 03:00, 02:30 becomes 03:00; when they go back from
            // 03:00 to 02:00, 02:30 is the earlier of the two.
            calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
            calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        }
    }
};

Formats& formats() {
    thread_local Formats kept;
    return kept;
}

UDate udate(Date date) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

Date fromUDate(UDate value) {
    return dateFromMilliseconds(static_cast<int64_t>(value));
}

std::string text(icu::DateFormat* format, Date date) {
    if (format == nullptr) {
        return {};
    }
    icu::UnicodeString out;
    format->format(udate(date), out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

} // namespace

std::string day(Date date) {
    return text(formats().day.get(), date);
}
std::string clock(Date date) {
    return text(formats().clock.get(), date);
}
std::string fullDate(Date date) {
    return text(formats().full.get(), date);
}

Date startOfDay(Date date) {
    return daysBefore(date, 0).value_or(date);
}

// Steps calendar days, then clears the time: 15:30 on March 9 with `days` 2 gives the start of
// March 7. ICU carries a failure along in the status, so one check at the end covers every step.
std::optional<Date> daysBefore(Date date, int days) {
    icu::Calendar* calendar = formats().calendar.get();
    if (calendar == nullptr) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(udate(date), status);
    calendar->add(UCAL_DAY_OF_MONTH, -days, status);
    for (const auto field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) {
        calendar->set(field, 0);
    }
    const UDate start = calendar->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return fromUDate(start);
}

// Any moment of the day does for `day`, since its time fields are all replaced.
std::optional<Date> at(Date day, int hour, int minute, int second) {
    icu::Calendar* calendar = formats().calendar.get();
    if (calendar == nullptr || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(udate(day), status);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, second);
    calendar->set(UCAL_MILLISECOND, 0);
    const UDate moment = calendar->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return fromUDate(moment);
}

// Ranges aren't checked here: "[99:00:00] x" gives 99, 0 and 0, which at() refuses.
std::optional<std::array<int, 3>> stampOf(std::string_view line) {
    if (line.size() < 12 || line[0] != '[' || line[9] != ']' || line[10] != ' ') {
        return std::nullopt;
    }
    std::array<int, 3> parts{};
    std::size_t count = 0;
    const std::string_view inside = line.substr(1, 8);
    for (std::size_t start = 0; start <= inside.size();) {
        const std::size_t end = std::min(inside.find(':', start), inside.size());
        const std::string_view piece = inside.substr(start, end - start);
        const bool digits = !piece.empty() && piece.find_first_not_of("0123456789") == std::string_view::npos;
        if (digits) {
            // Eight characters can hold a fourth number, as in "1:2:3:45".
            if (count == parts.size()) {
                return std::nullopt;
            }
            // A piece has at most eight digits, so the value fits an int.
            int value = 0;
            for (const char c : piece) {
                value = value * 10 + (c - '0');
            }
            parts[count++] = value;
        }
        start = end + 1;
    }
    if (count != parts.size()) {
        return std::nullopt;
    }
    return parts;
}

} // namespace velmorin::LogTimes
