/*
 * Turns host-chat records into the words and lines the operators' screens show. The functions keep
 * no state between calls: names, locale and the current time come in as arguments. A caller gets
 * the account's name from `hostName` first and hands it to the sentences, `author` and `line`. A
 * log row takes two calls, `line` for the message itself and `byline` for who answered. On the way
 * out, `reply` decides what is sent and `sendNotYet` explains a draft it turns away.
 */
#include "app/admin/host_chat_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/time/time_texts.hpp"

#include "protocol/records/server_integers.hpp"
#include "protocol/unicode/white_space.hpp"

#include <unicode/reldatefmt.h>

#include <cmath>
#include <memory>

namespace velmorin::HostChatRules {
namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The view need not end in a zero byte, which ICU's constructor expects, so it is copied into a
// string first.
icu::Locale localeOf(std::string_view locale) {
    return icu::Locale(std::string(locale).c_str());
}

} // namespace

OutsideWords hostName(const std::optional<HostAccount>& host) {
    return host ? host->name : OutsideWords("Velmorin");
}

std::string emptyTitle(bool loaded) {
    return loaded ? "No Messages Yet" : "Loading\u2026";
}

Sentence emptyDescription(const OutsideWords& hostName) {
    return Sentence::of("When members message %1, it lands here for every operator to answer.", {hostName});
}

// A member's "Hi" stays "Hi"; the same text from an operator named Ann reads "Ann: Hi", and with
// no operator recorded it reads "Welcome: Hi".
Sentence preview(const HostConversation& conversation) {
    const HostMessage& last = conversation.last;
    Sentence line;
    if (!last.fromMember) {
        if (last.by) {
            line += Sentence::outside(*last.by);
        } else {
            line += "Welcome";
        }
        line += ": ";
    }
    // The message runs on as one line over the preview's two.
    return line + Sentence::outside(last.text);
}

// Picks the largest unit that fits the distance and lets ICU word it. An unusable moment or an ICU
// failure gives an empty string.
std::string relativeTime(int64_t atMilliseconds, int64_t nowMilliseconds, std::string_view locale) {
    if (!TimeTexts::isMoment(atMilliseconds)) {
        return {};
    }
    const double seconds =
        static_cast<double>(ServerIntegers::difference(atMilliseconds, nowMilliseconds)) / 1000.0;
    struct Step {
        double size;
        URelativeDateTimeUnit unit;
    };
    // Largest first, since the loop takes the first step that fits. A month counts as 30 days and
    // a year as 365, so 360 days come out as 12 months.
    static constexpr Step steps[] = {{365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH},
                                     {7 * 86400.0, UDAT_REL_UNIT_WEEK},   {86400.0, UDAT_REL_UNIT_DAY},
                                     {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE},
                                     {1.0, UDAT_REL_UNIT_SECOND}};
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(localeOf(locale), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) {
        return {};
    }
    // Under one second no step fits, so seconds stay chosen and the count is 0.
    Step chosen = steps[std::size(steps) - 1];
    for (const Step& step : steps) {
        if (std::abs(seconds) >= step.size) {
            chosen = step;
            break;
        }
    }
    icu::UnicodeString out;
    // Truncation drops the part of a unit not yet complete: -5400 seconds picks hours, -1.5
    // becomes -1, and the text is one hour ago. The sign tells ICU past from future.
    formatter.format(std::trunc(seconds / chosen.size), chosen.unit, out, status);
    return U_SUCCESS(status) ? utf8(out) : std::string();
}

Sentence title(const OutsideWords& hostName, const std::string& member) {
    return Sentence::of("%1 \u2194 %2", {hostName, member});
}

Sentence subtitle(const OutsideWords& hostName) {
    return Sentence::of("You're answering as %1; other operators see it was you", {hostName});
}

Sentence placeholder(const OutsideWords& hostName) {
    return Sentence::of("Reply as %1", {hostName});
}

// An operator's reply also carries the account's name here; who typed it shows only in `byline`.
OutsideWords author(const HostMessage& message, const std::string& member, const OutsideWords& hostName) {
    return message.fromMember ? OutsideWords(member) : hostName;
}

std::optional<Sentence> byline(const HostMessage& message) {
    if (message.fromMember) {
        return std::nullopt;
    }
    return message.by ? Sentence::of("\u00B7 %1", {*message.by}) : Sentence("\u00B7 sent automatically");
}

ChatLine line(const HostMessage& message, const std::string& member, const OutsideWords& hostName) {
    // A fixed namespace: the same message is the same row however often the talk is read again.
    static const QUuid talks = QUuid::fromString(QStringLiteral("{6b1f3c52-9d0e-4f7a-8a43-2c5e0d71b9a4}"));
    // The id is derived from the message's number alone, so an edit to the text or a new host name
    // keeps the row's identity. The window files bylines under this id.
    ChatLine made{.id = QUuid::createUuidV5(talks, QByteArray::number(static_cast<qlonglong>(message.id))),
                  .from = author(message, member, hostName),
                  .text = message.text,
                  .time = ChatLine::date(message.at)};
    made.serverID = std::to_string(message.id);
    return made;
}

std::string messageTime(int64_t atMilliseconds, std::string_view locale) {
    return TimeTexts::formatted(atMilliseconds, TimeTexts::Style::medium, TimeTexts::Style::shortStyle,
                                {.locale = locale})
        .toStdString();
}

std::optional<std::string> reply(const std::string& draft) {
    std::string text = unicode::trimmedWhiteSpace(draft).text;
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

// No reason doesn't mean the draft can be sent: an empty draft also returns none, and the caller
// has to handle it. A draft of two spaces isn't empty but leaves nothing after `reply` trims it,
// so it gets the second text.
std::optional<std::string_view> sendNotYet(const std::string& draft, bool sending) {
    if (sending) {
        return "Sending\u2026";
    }
    if (!draft.empty() && !reply(draft)) {
        return "Type something besides spaces to send it.";
    }
    return std::nullopt;
}

} // namespace velmorin::HostChatRules
