/*
 * Checks how one chat line behaves as a value: how a server time becomes a Date, when two lines
 * count as repeats, what equality and hashing take in, and when a placeholder line is matched to a
 * message given by server id, sender and time. The tests build lines through one helper, then copy
 * a base line and change a single field, so that a failure points at that field. The tables print
 * the text of a failing case.
 */
#include "clientkit/session/records/chat_line.hpp"

#include "protocol/records/encryption/e2e_limits.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

Date at(double seconds) {
    return dateFromSeconds(seconds);
}

ChatLine line(std::string from, std::string text, ChatLine::Kind kind, Date time) {
    return ChatLine::make({.from = std::move(from), .text = std::move(text), .kind = kind, .time = time});
}

TEST(ChatLine, DateFromServerMilliseconds) {
    // Zero is a time like others and gives the default Date; only a missing value, tried at the
    // end, means the local clock.
    EXPECT_EQ(ChatLine::date(0), Date{});
    EXPECT_EQ(ChatLine::date(1500), Date{} + 1500ms);
    EXPECT_EQ(ChatLine::date(-2500), Date{} - 2500ms);
    // A server time past what the clock holds is held at its end instead of overflowing.
    EXPECT_GT(ChatLine::date(INT64_MAX), ChatLine::date(int64_t{1} << 40));
    // 2^40 ms is about 35 years, so a result that wrapped round to the wrong sign would fail this
    // comparison or the one above.
    EXPECT_LT(ChatLine::date(INT64_MIN), ChatLine::date(-(int64_t{1} << 40)));
    const auto before = std::chrono::system_clock::now();
    const auto now = ChatLine::date(std::nullopt);
    EXPECT_LE(before, now);
    EXPECT_LE(now, std::chrono::system_clock::now());
}

TEST(ChatLine, RepeatsWithinTheSameWholeSecond) {
    const double noon = 1'700'000'000;
    // The whole second decides, not the gap: 0.2 and 0.9 share a second, while 1.1 lies in the
    // next one although it also is only 0.9 s from 0.2.
    const auto first = line("Ada", "hi", ChatLine::Kind::message, at(noon + 0.2));
    struct Case {
        const char* what;
        ChatLine other;
        bool repeats;
    };
    const Case cases[] = {
        {"sender in another case, same second", line("ADA", "hi", ChatLine::Kind::message, at(noon + 0.9)),
         true},
        {"next second", line("Ada", "hi", ChatLine::Kind::message, at(noon + 1.1)), false},
        {"another kind", line("Ada", "hi", ChatLine::Kind::autoResponse, at(noon + 0.2)), false},
        {"text differs in case", line("Ada", "Hi", ChatLine::Kind::message, at(noon + 0.2)), false},
        {"another sender", line("Bob", "hi", ChatLine::Kind::message, at(noon + 0.2)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first.repeats(c.other), c.repeats) << c.what;
        // Asked both ways round, since the answer must not depend on which line came first.
        EXPECT_EQ(c.other.repeats(first), c.repeats) << c.what;
    }
    // Before 1970 a second is cut toward zero, so -0.5 and 0.5 share the second 0.
    EXPECT_TRUE(line("a", "x", ChatLine::Kind::message, at(-0.5))
                    .repeats(line("a", "x", ChatLine::Kind::message, at(0.5))));
}

TEST(ChatLine, EqualityCoversEveryFieldIncludingTheId) {
    const auto a = line("Ada", "hi", ChatLine::Kind::message, at(5));
    auto b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ChatLine>{}(a), std::hash<ChatLine>{}(b));
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);

    auto failed = a;
    failed.delivery = ChatLine::Delivery::failed("Not connected.");
    auto otherReason = a;
    otherReason.delivery = ChatLine::Delivery::failed("Blocked.");
    EXPECT_NE(failed, otherReason);
    EXPECT_NE(failed, a);
    auto sending = a;
    sending.delivery = ChatLine::Delivery::sending();
    EXPECT_NE(sending, a);

    // Six lines go in but a is there twice, so five remain; b counts apart from a by its id alone.
    std::unordered_set<ChatLine> set{a, b, failed, otherReason, sending, a};
    EXPECT_EQ(set.size(), 5U);
}

TEST(ChatLine, PlaceholderStandsInForTheMessageItHid) {
    const std::string placeholder(E2ELimits::placeholder);
    const double t = 1'700'000'000;
    const auto base = line("Ada", placeholder, ChatLine::Kind::message, at(t));
    // Once a line has a server id, that id decides alone: m1 matches even from Bob 100 s later,
    // and m2 is refused even from Ada at the same moment.
    auto withID = base;
    withID.serverID = "m1";
    auto encrypted = base;
    encrypted.encrypted = true;
    const auto system = line("Ada", placeholder, ChatLine::Kind::system, at(t));
    const auto plain = line("Ada", "hello", ChatLine::Kind::message, at(t));

    struct Case {
        const char* what;
        const ChatLine& line;
        std::optional<std::string> id;
        std::string from;
        double when;
        bool standsIn;
    };
    // Without a server id the sender must match in any letter case and the message must come from
    // 0 up to, but not including, 1 second after the placeholder.
    const Case cases[] = {
        {"same sender in another case, 0.5 s later", base, "m9", "ADA", t + 0.5, true},
        {"exactly at the same time", base, std::nullopt, "ada", t, true},
        {"1.0 s later", base, std::nullopt, "Ada", t + 1.0, false},
        {"message before the placeholder", base, std::nullopt, "Ada", t - 0.1, false},
        {"another sender", base, std::nullopt, "Bob", t + 0.5, false},
        {"matching server id", withID, "m1", "Bob", t + 100, true},
        {"other server id", withID, "m2", "Ada", t, false},
        {"server id but none given", withID, std::nullopt, "Ada", t + 0.5, false},
        {"already encrypted", encrypted, std::nullopt, "Ada", t + 0.5, false},
        {"not a message", system, std::nullopt, "Ada", t + 0.5, false},
        {"not the placeholder text", plain, std::nullopt, "Ada", t + 0.5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line.standsIn(c.id, c.from, at(c.when)), c.standsIn) << c.what;
    }
}

} // namespace
} // namespace velmorin
