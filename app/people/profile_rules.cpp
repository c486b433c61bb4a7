/*
 * Decisions behind the profile window, kept apart from any widget: functions that turn their
 * arguments into words, flags or small structs and hold no state between calls. The window folds
 * the opener's text through key() to look its records up, then asks title(), shows() and status()
 * what to display. The current moment and the locale come in as arguments rather than being read
 * here. Where outside text meets the app's own words, as in title() and the away line, it goes
 * into the Sentence as a piece of its own.
 */
#include "app/people/profile_rules.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/time_texts.hpp"

#include "clientkit/buddylist/idle_texts.hpp"
#include "clientkit/countries/country_names.hpp"
#include "protocol/records/server_integers.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QUrl>

#include <unicode/reldatefmt.h>

#include <charconv>
#include <memory>
#include <system_error>

namespace velmorin::ProfileRules {
namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

// A number loses its "#" and any leading zeros: "#1005" and "#01005" both give "1005". Text that
// openedNumber() refuses, such as "#12a", counts as a name and is only lower-cased.
std::string key(const std::string& opened) {
    // Profiles are kept under the number in decimal as well as under the name.
    if (const std::optional<int64_t> number = openedNumber(opened)) {
        return std::to_string(*number);
    }
    return unicode::lowercased(opened);
}

// Gives the form that openedNumber() reads back: 1005 becomes "#1005", which key() in turn makes
// "1005".
std::string numberKey(int64_t number) {
    return "#" + std::to_string(number);
}

std::optional<int64_t> openedNumber(const std::string& opened) {
    // At least one character after the "#", and at most 19, the digits of the largest int64_t.
    if (opened.size() < 2 || opened.size() > 20 || opened.front() != '#') {
        return std::nullopt;
    }
    int64_t number = 0;
    const char* end = opened.data() + opened.size();
    const auto [stop, problem] = std::from_chars(opened.data() + 1, end, number);
    // The number must reach the end of the text: "#12a" stops at the "a" and is refused, and 19
    // digits beyond int64_t come back as an error. from_chars accepts a minus sign, so negative
    // numbers have to be turned away here.
    return problem == std::errc{} && stop == end && number >= 0 ? std::optional(number) : std::nullopt;
}

std::string unavailableByNumber(int64_t number) {
    return "The server gives profiles by name, and the name leads to another account than #" +
           std::to_string(number) + " now, so its profile can't be shown.";
}

Sentence title(const Profile* profile, const std::string& key) {
    return Sentence::of("%1: Info", {profile != nullptr ? profile->name : OutsideWords(key)});
}

std::optional<std::string> subtitle(const Profile* profile) {
    if (profile == nullptr) {
        return std::nullopt;
    }
    return "Vel #" + std::to_string(profile->number);
}

Shows shows(bool hasProfile, bool hasError) {
    if (hasProfile) {
        return Shows::profile;
    }
    return hasError ? Shows::noProfile : Shows::loading;
}

StatusLine status(const Profile& profile, const Presence* buddy, Date now, const std::string& locale) {
    using Tone = StatusLine::Tone;
    // A buddy's presence wins over the status in the profile. The profile still fills in what the
    // presence lacks: the away message when the buddy carries none, and the last-seen time, which
    // is read from the profile alone.
    const Status status = buddy != nullptr ? buddy->status : profile.status;
    switch (status) {
    case Status::away: {
        const std::optional<std::string>& message = buddy != nullptr && buddy->awayMessage
                                                        ? OutsideText::bytes(buddy->awayMessage)
                                                        : OutsideText::bytes(profile.awayMessage);
        return {message ? Sentence::of("Away: %1", {*message}) : Sentence("Away"), "moon.fill", Tone::orange,
                std::nullopt};
    }
    case Status::idle:
        // Only a presence says since when; an idle status taken from the profile ends in the plain
        // "Idle".
        if (buddy != nullptr && buddy->idleSince) {
            return {Sentence::words("Idle for " + IdleTime::describe(*buddy->idleSince, now)),
                    "moon.zzz.fill", Tone::yellow, std::nullopt};
        }
        return {"Idle", "moon.zzz.fill", Tone::yellow, std::nullopt};
    case Status::offline:
        if (profile.lastSeen) {
            return {Sentence::words("Last seen " + relative(*profile.lastSeen, now, locale)), "clock",
                    Tone::secondary, profile.lastSeen};
        }
        return {"Offline", "circle", Tone::secondary, std::nullopt};
    case Status::online:
        break;
    }
    return {"Online now", "circle.fill", Tone::green, std::nullopt};
}

// A moment 3 hours and 20 minutes ago is -12000 seconds; the largest unit within 12000 is the
// hour, -12000 / 3600 is cut to -3, and English says "3 hours ago".
std::string relative(int64_t at, Date now, const std::string& locale) {
    if (!TimeTexts::isMoment(at)) {
        return {};
    }
    const int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const double seconds = static_cast<double>(ServerIntegers::difference(at, nowMs)) / 1000.0;
    const double span = std::abs(seconds);
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Ordered from largest to smallest, because the loop takes the first that fits. Months and
    // years have fixed lengths of 30 and 365 days, so 364 days ago is 12 months and not yet a
    // year.
    static constexpr Unit units[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH},
        {7.0 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
        {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
        {1, UDAT_REL_UNIT_SECOND},
    };
    // Below one second no unit fits, and the second stays chosen.
    Unit chosen = units[std::size(units) - 1];
    for (const Unit& unit : units) {
        if (span >= unit.seconds) {
            chosen = unit;
            break;
        }
    }
    // Cut toward zero, so 47 hours ago is one day and not two.
    const double whole = std::trunc(seconds / chosen.seconds);
    UErrorCode error = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale(locale.c_str()), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, error);
    icu::UnicodeString text;
    // Half a second ago is cut to negative zero, so a plain zero takes its place. format(), unlike
    // formatNumeric(), may answer with a word such as "yesterday" for one day back.
    formatter.format(whole == 0 ? 0.0 : whole, chosen.unit, text, error);
    // ICU calls do nothing once the error code holds a failure, so this one check covers the
    // constructor and the formatting.
    return U_SUCCESS(error) ? utf8(text) : std::string();
}

std::string monthAndYear(int64_t at, const std::string& locale) {
    return TimeTexts::fromSkeleton(at, "yMMMM", {.locale = locale}).toStdString();
}

std::optional<std::string> memberSince(int64_t at, const std::string& locale) {
    if (!TimeTexts::isMoment(at)) {
        return std::nullopt;
    }
    return "Member since " + monthAndYear(at, locale);
}

std::string longDateTime(int64_t at, const std::string& locale) {
    return TimeTexts::formatted(at, TimeTexts::Style::longStyle, TimeTexts::Style::shortStyle,
                                {.locale = locale})
        .toStdString();
}

bool isOwn(const Profile& profile, const std::string& screenName) {
    return OutsideText::sameIgnoringCase(profile.name, screenName);
}

bool showsClassicBadge(const Profile& profile, const Presence* buddy) {
    // A true result promises that buddy is set and that its classic has a value; the profile
    // window dereferences both on the strength of it.
    return buddy != nullptr && buddy->classic && profile.status != Status::offline;
}

bool showsHeadToHead(const Profile&, bool own, bool host) {
    return !own && !host;
}

std::optional<std::string> pageLink(const std::optional<std::string>& page) {
    if (!page) {
        return std::nullopt;
    }
    const QUrl url(qs(*page), QUrl::StrictMode);
    // Plain http is refused, and so is https without a host. Strict mode makes QUrl reject
    // malformed text instead of repairing it.
    if (!url.isValid() || url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty()) {
        return std::nullopt;
    }
    // The text as it was given, not QUrl's own spelling of it.
    return page;
}

std::pair<std::string, bool> about(const Profile& profile, bool own) {
    if (!profile.about.empty()) {
        return {OutsideText::bytes(profile.about), false};
    }
    return {own ? "Tell people a little about yourself." : "No profile yet.", true};
}

std::string blockItem(const std::string& name, bool blocked) {
    // The word names what choosing the item does, so a blocked member gets "Unblock".
    return (blocked ? "Unblock " : "Block ") + name;
}

Sentence reportItem(const std::string& name) {
    return Sentence::of("Report %1\u2026", {name});
}

ReportTarget report(const std::string& name, std::vector<ReportedLine> evidence) {
    return {
        .name = name, .evidence = std::move(evidence), .source = "your conversation", .room = std::nullopt};
}

std::string countryName(const std::string& code) {
    return CountryNames::name(code);
}

} // namespace velmorin::ProfileRules
