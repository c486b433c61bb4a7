/*
 * Writes times as text in the reader's locale through ICU. A time that is no moment gives an empty
 * text before any formatter is touched. After that relative() picks a unit by elapsed time,
 * formatted() builds a formatter for each call from two lengths, and fromSkeleton() keeps its
 * formatters in a static map; the short helpers are formatted() with fixed lengths. Without a
 * formatter, relative() and formatted() fall back to ISO text, fromSkeleton() to an empty one.
 */
#include "app/widgets/time/time_texts.hpp"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <tuple>

namespace velmorin::TimeTexts {
namespace {

// Both string types hold UTF-16, so the units are copied as they are. The length is passed because
// ICU's buffer need not end in a null.
QString fromICU(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale localeOf(const Place& place) {
    // The view may not end in a null, which icu::Locale's constructor needs, so the name is copied
    // into a string first.
    return place.locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(place.locale).c_str());
}

icu::DateFormat::EStyle icuStyle(Style style) {
    switch (style) {
    case Style::none:
        return icu::DateFormat::kNone;
    case Style::shortStyle:
        return icu::DateFormat::kShort;
    case Style::medium:
        return icu::DateFormat::kMedium;
    case Style::longStyle:
        return icu::DateFormat::kLong;
    }
    return icu::DateFormat::kNone;
}

// In the place's time zone, when it names one.
void placeIn(icu::DateFormat& format, const Place& place) {
    if (!place.timeZone.empty()) {
        // The format takes ownership of the zone. ICU answers an unknown name with a zone that
        // behaves as GMT, not with null.
        format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
            icu::StringPiece(place.timeZone.data(), static_cast<int32_t>(place.timeZone.size())))));
    }
}

QString written(const icu::DateFormat& format, int64_t milliseconds) {
    icu::UnicodeString text;
    format.format(static_cast<UDate>(milliseconds), text);
    return fromICU(text);
}

} // namespace

bool isMoment(int64_t milliseconds) {
    return milliseconds > 0;
}

QString relative(const QDateTime& then, const QDateTime& now) {
    if (!isMoment(then.toMSecsSinceEpoch())) {
        return {};
    }
    // Negative when `then` lies ahead: no step matches, so a future moment reads as "now", just as
    // one less than a minute old does.
    const qint64 seconds = then.secsTo(now);
    struct Step {
        qint64 size;
        UDateRelativeUnit unit;
    };
    // Largest first, since the loop stops at the first size that fits. A month counts as 30 days
    // and a year as 365, so 364 days gives 364 / 30 = 12 months, and 13 days gives 13 / 7 = 1
    // week.
    static constexpr Step steps[] = {{365 * 86400, UDAT_RELATIVE_YEARS}, {30 * 86400, UDAT_RELATIVE_MONTHS},
                                     {7 * 86400, UDAT_RELATIVE_WEEKS},   {86400, UDAT_RELATIVE_DAYS},
                                     {3600, UDAT_RELATIVE_HOURS},        {60, UDAT_RELATIVE_MINUTES}};
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale::getDefault(), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString out;
    if (U_FAILURE(status)) {
        return then.toString(Qt::ISODate);
    }
    for (const Step& step : steps) {
        if (seconds >= step.size) {
            const qint64 count = seconds / step.size;
            // One whole day gets the word for yesterday instead of a count. It goes by elapsed
            // time, not the calendar: 25 hours is 90000 / 86400 = 1, so yesterday, while 23 hours
            // stays in hours even across midnight.
            if (step.unit == UDAT_RELATIVE_DAYS && count == 1) {
                formatter.format(UDAT_DIRECTION_LAST, UDAT_ABSOLUTE_DAY, out, status);
            } else {
                formatter.format(static_cast<double>(count), UDAT_DIRECTION_LAST, step.unit, out, status);
            }
            return U_SUCCESS(status) ? fromICU(out) : then.toString(Qt::ISODate);
        }
    }
    formatter.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, out, status);
    return fromICU(out);
}

QString formatted(int64_t milliseconds, Style date, Style time, Place place) {
    if (!isMoment(milliseconds)) {
        return {};
    }
    const icu::Locale locale = localeOf(place);
    // ICU's factories return a pointer the caller owns, or null when they fail.
    std::unique_ptr<icu::DateFormat> format(
        time == Style::none
            ? icu::DateFormat::createDateInstance(icuStyle(date), locale)
            : icu::DateFormat::createDateTimeInstance(icuStyle(date), icuStyle(time), locale));
    if (format == nullptr) {
        return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(Qt::ISODate);
    }
    placeIn(*format, place);
    return written(*format, milliseconds);
}

QString fromSkeleton(int64_t milliseconds, std::string_view skeleton, Place place) {
    if (!isMoment(milliseconds)) {
        return {};
    }
    // One formatter per locale and skeleton, made on first use (main thread): a chat view writes the
    // time of each of its thousands of lines.
    using Key = std::tuple<std::string, std::string, std::string>;
    static std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const icu::Locale locale = localeOf(place);
    // The key holds the resolved locale name, not the one passed in, so a change of ICU's default
    // locale finds another formatter. A new key starts with a null entry, which is filled below.
    auto& format = formats[Key(locale.getName(), std::string(skeleton), std::string(place.timeZone))];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            return {};
        }
        // The skeleton only names the wanted fields; the generator gives them the locale's order
        // and punctuation. A failure here stays in `status`, so the one check after the
        // constructor covers both steps.
        const icu::UnicodeString pattern =
            generator->getBestPattern(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                          skeleton.data(), static_cast<int32_t>(skeleton.size()))),
                                      status);
        format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) {
            // Emptied so that a half-made formatter is never reused; the next call with this key
            // tries again.
            format.reset();
            return {};
        }
        placeIn(*format, place);
    }
    return written(*format, milliseconds);
}

QString dateTime(int64_t milliseconds) {
    return formatted(milliseconds, Style::medium, Style::shortStyle);
}

QString date(double seconds) {
    // The cast cuts toward zero, so anything under a millisecond becomes 0 and shows as no date:
    // 0.0004 s is 0.4 ms, then 0.
    return formatted(static_cast<int64_t>(seconds * 1000.0), Style::medium, Style::none);
}

QString shortDateTime(int64_t milliseconds) {
    return formatted(milliseconds, Style::shortStyle, Style::shortStyle);
}

std::string localeName() {
    return icu::Locale::getDefault().getName();
}

} // namespace velmorin::TimeTexts
