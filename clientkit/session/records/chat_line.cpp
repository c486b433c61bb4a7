#include "clientkit/session/records/chat_line.hpp"

#include "protocol/records/encryption/e2e_limits.hpp"
#include "protocol/unicode/unicode.hpp"

#include <chrono>

namespace velmorin {
namespace {

// Seconds since 1970 cut toward zero, counted in integers so that no rounding moves a boundary.
int64_t wholeSeconds(Date date) {
    return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

} // namespace

ChatLine ChatLine::make(ChatLine fields) {
    fields.id = QUuid::createUuid();
    return fields;
}

ChatLine ChatLine::now(std::string from, std::string text, Kind kind, Delivery delivery, std::optional<TextStyle> style,
                       std::optional<IMAction> action) {
    return make({.from = std::move(from),
                 .text = std::move(text),
                 .kind = kind,
                 .time = date(std::nullopt),
                 .delivery = std::move(delivery),
                 .style = std::move(style),
                 .action = std::move(action)});
}

ChatLine ChatLine::system(SystemText text, std::optional<IMAction> action) {
    ChatLine line = now("", std::move(text.text), Kind::system, Delivery::delivered(), std::nullopt, std::move(action));
    line.outside = std::move(text.spans);
    return line;
}

ChatLine ChatLine::note(SystemText text, Kind kind) {
    ChatLine line = system(std::move(text));
    line.kind = kind;
    return line;
}

Date ChatLine::date(std::optional<int64_t> milliseconds) {
    if (!milliseconds) {
        return std::chrono::system_clock::now();
    }
    return dateFromMilliseconds(*milliseconds);
}

bool ChatLine::repeats(const ChatLine& other) const {
    return kind == other.kind && text == other.text && unicode::caseInsensitiveEqual(from, other.from) &&
           wholeSeconds(time) == wholeSeconds(other.time);
}

bool ChatLine::standsIn(const std::optional<std::string>& imServerID, std::string_view imFrom,
                        Date imAt) const {
    if (kind != Kind::message || encrypted || text != E2ELimits::placeholder) {
        return false;
    }
    if (serverID) {
        return imServerID && *imServerID == *serverID;
    }
    if (!unicode::caseInsensitiveEqual(from, imFrom)) {
        return false;
    }
    return time <= imAt && elapsed(time, imAt) < std::chrono::seconds(1);
}

} // namespace velmorin
