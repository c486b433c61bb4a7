/*
 * Turns one device record into a symbol, a name and a detail line, keeping no state between calls.
 * Client, platform, country and the flags may be missing, so the functions test what is there and
 * fall back step by step. Both forms of details format the time first and leave the joining to one
 * helper.
 */
#include "app/encryption/devices_rules.hpp"

#include "app/widgets/time/time_texts.hpp"
#include "clientkit/countries/country_names.hpp"
#include "clientkit/session/records/record_texts.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::DevicesRules {
namespace {

bool holds(const std::optional<bool>& flag) {
    return flag.value_or(false);
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

std::string sinceText(int64_t since, TimeTexts::Place place) {
    return TimeTexts::formatted(since, TimeTexts::Style::medium, TimeTexts::Style::shortStyle, place)
        .toStdString();
}

// Adds the facts in a fixed order, with a separator only when something already stands in the
// line: an idle device with no since text and no country gives just "idle". Background is tested
// first, so a device with both flags says only that.
Sentence joined(const Device& device, const std::string& since) {
    Sentence line;
    // A device the server gave no time for says nothing of since when: its next fact leads.
    const auto fact = [&line](const std::string& words) {
        line += Sentence::words(line.sent().empty() ? words : " \u00B7 " + words);
    };
    if (!since.empty()) {
        line += Sentence::words("Since " + since);
    }
    if (device.country) {
        // A code the server sends, named when it is a country's.
        if (!line.sent().empty()) {
            line += " \u00B7 ";
        }
        line += Sentence::outside(CountryNames::label(*device.country));
    }
    if (holds(device.background)) {
        fact("in the background");
    } else if (holds(device.idle)) {
        fact("idle");
    }
    return line;
}

} // namespace

// Platform is tested before client, so a web client on Android gets the phone symbol. A platform
// text naming both iPad and iOS also gets it, as that test runs first. A missing platform becomes
// empty text, which matches nothing.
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
    // Just one of the two is known here, since the case of both has returned above.
    if (device.client || device.platform) {
        return name + Sentence::outside(device.client ? *device.client : *device.platform);
    }
    return name + Sentence::words(shown(device));
}

Sentence details(const Device& device, std::string_view locale, std::string_view timeZone) {
    return joined(device, sinceText(device.since, {.locale = locale, .timeZone = timeZone}));
}

Sentence details(const Device& device) {
    return joined(device, sinceText(device.since, {}));
}

} // namespace velmorin::DevicesRules
