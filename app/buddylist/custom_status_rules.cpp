/*
 * Holds the custom status sheet's decisions apart from its widgets, as functions without state
 * that take the time and zone as arguments. status builds the final record and asks until for its
 * end, while canSet and the two field functions govern what may be typed and set.
 */
#include "app/buddylist/custom_status_rules.hpp"

#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::CustomStatusRules {

std::string label(ClearAfter choice) {
    switch (choice) {
    case ClearAfter::never:
        return "Don't clear";
    case ClearAfter::halfHour:
        return "30 minutes";
    case ClearAfter::hour:
        return "1 hour";
    case ClearAfter::fourHours:
        return "4 hours";
    case ClearAfter::today:
        return "Today";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new choice is left out above.
    return {};
}

std::optional<int64_t> until(ClearAfter choice, const QDateTime& now, const QTimeZone& zone) {
    // Turns seconds into milliseconds: half an hour adds 1800 * 1000 = 1,800,000.
    const auto later = [&](int64_t seconds) { return now.toMSecsSinceEpoch() + seconds * 1000; };
    switch (choice) {
    case ClearAfter::never:
        return std::nullopt;
    case ClearAfter::halfHour:
        return later(1800);
    case ClearAfter::hour:
        return later(3600);
    case ClearAfter::fourHours:
        return later(14400);
    case ClearAfter::today: {
        // The date is taken in the given zone, as it may differ from the one in now's own zone. At
        // 23:30 there, the status clears half an hour later. startOfDay also copes with days whose
        // clock change skips midnight.
        const QDate tomorrow = now.toTimeZone(zone).date().addDays(1);
        const QDateTime midnight = tomorrow.startOfDay(zone);
        if (!midnight.isValid()) {
            return std::nullopt;
        }
        return midnight.toMSecsSinceEpoch();
    }
    }
    return std::nullopt;
}

bool canSet(const std::string& text) {
    return !unicode::trimmedBlanks(text).empty();
}

std::optional<std::string_view> setNotYet(const std::string& text) {
    if (!canSet(text)) {
        return "Type a status to set it.";
    }
    return std::nullopt;
}

std::string emojiField(std::string_view typed) {
    return unicode::graphemePrefix(typed, 1);
}

std::string textField(std::string_view typed) {
    // Counts whole graphemes, so a character made of several code points is not cut in two.
    return unicode::graphemePrefix(typed, static_cast<std::size_t>(CustomStatus::maximumLength));
}

CustomStatus status(const std::string& text, const std::string& emoji, bool busy, ClearAfter clearAfter,
                    const QDateTime& now, const QTimeZone& zone) {
    // An all-blank text would give an empty status here, so callers check canSet first.
    CustomStatus status{.text = unicode::trimmedBlanks(text)};
    if (!emoji.empty()) {
        status.emoji = emoji;
    }
    if (busy) {
        status.busy = true;
    }
    status.until = until(clearAfter, now, zone);
    return status;
}

} // namespace velmorin::CustomStatusRules
