/*
 * Supplies the default random source and draws nonzero message ids from a given one.
 */
#include "oscar/session/miss_log.hpp"

#include "crypto/random/secure_random.hpp"

#include <limits>

namespace velmorin {

RandomSource systemRandom() {
    return [](uint64_t bound) { return crypto::randomBelow(bound); };
}

uint64_t drawMessageID(const RandomSource& random) {
    // The largest draw is 2^64 - 2, so adding 1 cannot wrap to 0.
    return 1 + random(std::numeric_limits<uint64_t>::max());
}

} // namespace velmorin
