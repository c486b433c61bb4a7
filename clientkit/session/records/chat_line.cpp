#include "clientkit/session/records/chat_line.hpp"

#include "protocol/records/encryption/e2e_limits.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace velmorin {
namespace {

// Seconds since 1970 cut toward zero, counted in integers so that no rounding moves a boundary.
int64_t wholeSeconds(Date date) {
    return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

// A line's id only tells it from the other lines of this run: lists find a line by it and views key
// their rows by it, and none is written anywhere or sent. A counter costs nothing where a random id
// asked the system for randomness at every line; its version (0) keeps it apart from the random and
// name-based ids made elsewhere. Lines are made on the workers that read logs too.
QUuid nextLineId() {
    static std::atomic<uint64_t> made{0};
    const uint64_t n = made.fetch_add(1, std::memory_order_relaxed) + 1;
    const auto byte = [n](int at) { return static_cast<uchar>(n >> (8 * at)); };
    return QUuid(static_cast<uint>(n & 0xffff'ffffU), static_cast<ushort>((n >> 32) & 0xffffU), 0, 0, 0,
                 byte(6), byte(7), 0, 0, 0, 0);
}

} // namespace

ChatLine ChatLine::make(ChatLine fields) {
    fields.id = nextLineId();
    return fields;
}

ChatLine ChatLine::now(std::string from, std::string text, Kind kind, Delivery delivery,
                       std::optional<TextStyle> style, std::optional<IMAction> action) {
    return make({.from = std::move(from),
                 .text = std::move(text),
                 .kind = kind,
                 .time = date(std::nullopt),
                 .delivery = std::move(delivery),
                 .style = std::move(style),
                 .action = std::move(action)});
}

ChatLine ChatLine::system(Sentence text, std::optional<IMAction> action) {
    ChatLine line =
        now("", std::move(text.text), Kind::system, Delivery::delivered(), std::nullopt, std::move(action));
    line.outside = std::move(text.spans);
    return line;
}

ChatLine ChatLine::note(Sentence text, Kind kind) {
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
    return kind == other.kind && text == other.text &&
           unicode::caseInsensitiveEqual(utf8Of(from), utf8Of(other.from)) &&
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
    if (!unicode::caseInsensitiveEqual(utf8Of(from), imFrom)) {
        return false;
    }
    return time <= imAt && elapsed(time, imAt) < std::chrono::seconds(1);
}

} // namespace velmorin
