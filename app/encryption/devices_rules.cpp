#include "app/encryption/devices_rules.hpp"

#include "app/widgets/time/time_texts.hpp"
#include "clientkit/countries/country_names.hpp"
#include "clientkit/session/records/record_texts.hpp"
#include "protocol/unicode/unicode.hpp"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace velmorin::DevicesRules {
namespace {

bool holds(const std::optional<bool>& flag) {
    return flag.value_or(false);
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

std::string sinceText(int64_t since, const icu::Locale& locale, std::unique_ptr<icu::TimeZone> zone) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    if (format == nullptr) {
        return {};
    }
    if (zone != nullptr) {
        format->adoptTimeZone(zone.release());
    }
    icu::UnicodeString text;
    format->format(static_cast<UDate>(since), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

Sentence joined(const Device& device, const std::string& since) {
    Sentence line;
    line += Sentence::words("Since " + since);
    if (device.country) {
        // A code the server sends, named when it is a country's.
        line += " \u00B7 " + Sentence::outside(CountryNames::label(*device.country));
    }
    if (holds(device.background)) {
        line += " \u00B7 in the background";
    } else if (holds(device.idle)) {
        line += " \u00B7 idle";
    }
    return line;
}

} // namespace

std::string_view icon(const Device& device) {
    const std::string platform = unicode::lowercased(device.platform.value_or(""));
    if (contains(platform, "ios") || contains(platform, "iphone") || contains(platform, "android")) {
        return "iphone";
    }
    if (contains(platform, "ipad")) {
        return "ipad";
    }
    if (device.client && contains(unicode::lowercased(*device.client), "web")) {
        return "globe";
    }
    return "desktopcomputer";
}

Sentence name(const Device& device) {
    Sentence name;
    if (holds(device.current)) {
        return name + Sentence::words(Device::currentLabel);
    }
    if (device.client && device.platform) {
        return name + Sentence::outside(*device.client) + " on " + Sentence::outside(*device.platform);
    }
    if (device.client || device.platform) {
        return name + Sentence::outside(device.client ? *device.client : *device.platform);
    }
    return name + Sentence::words(shown(device));
}

Sentence details(const Device& device, std::string_view locale, std::string_view timeZone) {
    const icu::UnicodeString zoneID = icu::UnicodeString::fromUTF8(
        icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())));
    return joined(device, sinceText(device.since, icu::Locale(std::string(locale).c_str()),
                                    std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(zoneID))));
}

Sentence details(const Device& device) {
    return joined(device, sinceText(device.since, icu::Locale(TimeTexts::localeName().c_str()), nullptr));
}

} // namespace velmorin::DevicesRules
