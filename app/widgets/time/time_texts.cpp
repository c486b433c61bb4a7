#include "app/widgets/time/time_texts.hpp"

#include <unicode/datefmt.h>
#include <unicode/reldatefmt.h>

#include <memory>

namespace velmorin::TimeTexts {
namespace {

QString fromICU(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatted(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle, UDate at) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, icu::Locale(localeName().c_str())));
    if (format == nullptr) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(at), Qt::UTC).toString(Qt::ISODate);
    }
    icu::UnicodeString text;
    format->format(at, text);
    return fromICU(text);
}

} // namespace

QString relative(const QDateTime& then, const QDateTime& now) {
    const qint64 seconds = then.secsTo(now);
    struct Step {
        qint64 size;
        UDateRelativeUnit unit;
    };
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

QString dateTime(int64_t milliseconds) {
    return formatted(icu::DateFormat::kMedium, icu::DateFormat::kShort, static_cast<UDate>(milliseconds));
}

QString date(double seconds) {
    return formatted(icu::DateFormat::kMedium, icu::DateFormat::kNone, seconds * 1000.0);
}

QString shortDateTime(int64_t milliseconds) {
    return formatted(icu::DateFormat::kShort, icu::DateFormat::kShort, static_cast<UDate>(milliseconds));
}

std::string localeName() {
    return icu::Locale::getDefault().getName();
}

} // namespace velmorin::TimeTexts
