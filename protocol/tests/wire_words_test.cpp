// Capability words, error codes and the reconnect policy.
#include "protocol/wire/capability.hpp"
#include "protocol/wire/error_code.hpp"
#include "protocol/wire/reconnect_policy.hpp"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

namespace velmorin {
namespace {

TEST(Capability, ListsKeepTheirOrder) {
    ASSERT_EQ(Capability::all.size(), 44u);
    EXPECT_EQ(Capability::all.front(), "buddies");
    EXPECT_EQ(Capability::all.back(), "gallery");
    const auto advertised = advertisedCapabilities();
    // Fatal, since the std::equal below reads 44 elements from this list without checking its
    // length.
    ASSERT_EQ(advertised.size(), 45u);
    EXPECT_EQ(advertised.back(), "admin");
    const auto e2e = std::find(advertised.begin(), advertised.end(), "e2e");
    ASSERT_NE(e2e, advertised.end());
    EXPECT_EQ(*(e2e - 1), "twoFactor");
    EXPECT_EQ(*(e2e + 1), "history");
    EXPECT_TRUE(std::equal(Capability::all.begin(), Capability::all.end(), advertised.begin()));
    EXPECT_EQ(
        Capability::assumedWhenUnspecified,
        (std::array<std::string_view, 7>{"buddies", "im", "typing", "away", "rooms", "scenes", "stats"}));
}

// No list at all and an empty list mean different things: std::nullopt gives the seven assumed
// words, while an empty list stays empty.
TEST(Capability, ServerWordsFromWelcome) {
    const auto assumed = Capability::serverWords(std::nullopt);
    EXPECT_EQ(assumed,
              (std::vector<std::string>{"buddies", "im", "typing", "away", "rooms", "scenes", "stats"}));
    EXPECT_FALSE(Capability::isOperator(assumed));
    EXPECT_FALSE(Capability::lists(assumed, Capability::activity));

    EXPECT_TRUE(Capability::serverWords(std::vector<std::string>{}).empty());

    const auto listed = Capability::serverWords(std::vector<std::string>{"quantumFoam", "admin", "media"});
    EXPECT_EQ(listed.front(), "quantumFoam");
    EXPECT_TRUE(Capability::isOperator(listed));
    EXPECT_TRUE(Capability::lists(listed, Capability::media));
    EXPECT_FALSE(Capability::lists(listed, "Media"));
}

TEST(ErrorCode, OpenSetComparesByExactText) {
    EXPECT_EQ(ErrorCode::count, 53u);
    EXPECT_EQ(ErrorCode::all().front(), ErrorCode("badRequest"));
    EXPECT_EQ(ErrorCode::all().back(), ErrorCode("serverShuttingDown"));
    EXPECT_EQ(ErrorCode::badCredentials.description(), "badCredentials");
    EXPECT_NE(ErrorCode("BadCredentials"), ErrorCode::badCredentials);
    // A code can hold any text, so one outside the named list can be built and keeps its spelling;
    // it has to differ from each named one.
    const ErrorCode unknown("fromTheFuture");
    EXPECT_EQ(unknown.rawValue, "fromTheFuture");
    for (const ErrorCode& named : ErrorCode::all()) {
        EXPECT_NE(unknown, named);
    }
    // Duplicates would collapse in the set, so its size equals count only if all 53 codes differ.
    // The look-up also needs equal codes to hash alike.
    const std::unordered_set<ErrorCode> set(ErrorCode::all().begin(), ErrorCode::all().end());
    EXPECT_EQ(set.size(), ErrorCode::count);
    EXPECT_TRUE(set.contains(ErrorCode("kicked")));
}

// The wait is base times 2^attempt, capped at the maximum and then spread by the jitter. Attempt 5
// gives 32, capped to 30, then 30 * 0.8 = 24 and 30 * 1.2 = 36, so a wait can exceed the maximum.
TEST(ReconnectPolicy, ClientScheduleAtBothEndsOfTheSpread) {
    const ReconnectPolicy policy;
    struct Row {
        int64_t attempt;
        double low, high;
    };
    for (const Row& row : {Row{0, 0.8, 1.2}, Row{1, 1.6, 2.4}, Row{2, 3.2, 4.8}, Row{3, 6.4, 9.6},
                           Row{4, 12.8, 19.2}, Row{5, 24, 36}, Row{6, 24, 36}, Row{1000, 24, 36}}) {
        EXPECT_DOUBLE_EQ(policy.delay(row.attempt, 0.0), row.low) << row.attempt;
        // Near, not exact: in double precision 0.4 + 0.8 is 1.2000000000000002.
        EXPECT_DOUBLE_EQ(policy.delay(row.attempt, 1.0), row.high) << row.attempt;
    }
    EXPECT_EQ(policy.delay(0, 0.5), policy.base);
}

TEST(ReconnectPolicy, ExponentIsCappedAboveOnly) {
    // The maximum is raised to 1e12 so that it doesn't hide the cap on the exponent: 2^40 would be
    // cut to 1e12, while an exponent capped at 30 gives 2^30 = 1073741824.
    const ReconnectPolicy uncapped{.base = 1, .maximum = 1e12, .jitter = 0.2};
    EXPECT_EQ(uncapped.delay(40, 0.5), uncapped.delay(30, 0.5));
    EXPECT_EQ(uncapped.delay(30, 0.5), 1073741824.0);
    const ReconnectPolicy policy;
    // There is no lower cap: attempt -1 gives 2^-1 = 0.5.
    EXPECT_EQ(policy.delay(-1, 0.5), 0.5);
    const ReconnectPolicy steady{.base = 1, .maximum = 30, .jitter = 0};
    EXPECT_EQ(steady.delay(2, 0.0), steady.delay(2, 1.0));
}

TEST(ReconnectPolicy, RandomFactorComesFromTheGivenEngine) {
    const ReconnectPolicy policy;
    // Equal seeds keep the two engines in step only while each call draws the same amount from the
    // engine it is given.
    std::mt19937_64 first(42), second(42);
    for (int i = 0; i < 100; ++i) {
        const double wait = policy.delay(3, first);
        EXPECT_GE(wait, 6.4);
        EXPECT_LE(wait, 9.6);
        EXPECT_EQ(wait, policy.delay(3, second));
    }
}

TEST(ReconnectPolicy, StopsOnlyForFinalRefusals) {
    // Walking the whole list means that a newly added code is expected to allow reconnecting until
    // it is named here.
    for (const ErrorCode& code : ErrorCode::all()) {
        const bool final = code == ErrorCode::signedOnElsewhere || code == ErrorCode::badCredentials ||
                           code == ErrorCode::banned || code == ErrorCode::suspended ||
                           code == ErrorCode::kicked;
        EXPECT_EQ(ReconnectPolicy::stopsReconnecting(code), final) << code.rawValue;
    }
    EXPECT_FALSE(ReconnectPolicy::stopsReconnecting(std::nullopt));
    EXPECT_FALSE(ReconnectPolicy::stopsReconnecting(ErrorCode("Kicked")));
}

} // namespace
} // namespace velmorin
