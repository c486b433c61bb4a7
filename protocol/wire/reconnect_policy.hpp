#pragma once
// How long to wait before connecting again after losing a signed-on connection: an exponential
// back-off with a ceiling and a random spread (so clients dropped together do not return together),
// a flat wait after the server announced a restart, and the refusals that end a session for good.
#include "protocol/wire/error_code.hpp"

#include <cstdint>
#include <optional>
#include <random>

namespace velmorin {

struct ReconnectPolicy {
    double base = 1;     // seconds before the first attempt, doubled for each further one
    double maximum = 30; // seconds; the ceiling of the doubled wait, applied before the spread
    double jitter = 0.2; // half the width of the random spread around the wait

    static constexpr double delayAfterServerRestart = 2;

    // The wait in seconds before attempt `attempt` (0 for the first), for a random number from 0 to 1.
    double delay(int64_t attempt, double random) const;

    // The same with the random number drawn from `engine`.
    template <class Engine> double delay(int64_t attempt, Engine& engine) const {
        return delay(attempt, randomFraction(engine));
    }

    // Uniform on the closed interval from 0 to 1: an integer from 0 to 2^53 inclusive, times 2^-53.
    template <class Engine> static double randomFraction(Engine& engine) {
        std::uniform_int_distribution<uint64_t> draw(0, uint64_t{1} << 53);
        return static_cast<double>(draw(engine)) * 0x1p-53;
    }

    // True for the refusals after which reconnecting is pointless; false without a code.
    static bool stopsReconnecting(const std::optional<ErrorCode>& code);
};

} // namespace velmorin
