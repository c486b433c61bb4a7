#include "app/im/line_times.hpp"

#include "app/widgets/time/time_texts.hpp"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>

namespace velmorin::LineTimes {
namespace {

// One formatter per skeleton for the locale of the process; made on first use (main thread).
QString format(Date date, const char* skeleton) {
    static std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formats;
    auto& format = formats[skeleton];
    if (!format) {
        const icu::Locale locale(TimeTexts::localeName().c_str());
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            return {};
        }
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) {
            format.reset();
            return {};
        }
    }
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(milliseconds), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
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
