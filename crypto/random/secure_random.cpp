/*
 * Fills buffers from OpenSSL's RAND_bytes and builds byte strings and bounded integers on that,
 * ending the process when the generator fails.
 */
#include "crypto/random/secure_random.hpp"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace velmorin::crypto {

void fillRandom(std::span<uint8_t> out) {
    if (out.empty()) {
        return;
    }
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
        std::fputs("velmorin: the system's random generator failed\n", stderr);
        std::abort();
    }
}

Bytes randomBytes(std::size_t count) {
    Bytes out(count);
    fillRandom(out);
    return out;
}

uint64_t randomBelow(uint64_t bound) {
    if (bound == 0) {
        std::abort();
    }
    // Reject the top sliver so every value is equally likely.
    const uint64_t limit =
        std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % bound;
    for (;;) {
        uint64_t value = 0;
        fillRandom(std::span(reinterpret_cast<uint8_t*>(&value), sizeof value));
        // The limit is a multiple of bound. For bound 10, 2^64 - 1 leaves remainder 5, so the top
        // six values are drawn again.
        if (value < limit) {
            return value % bound;
        }
    }
}

} // namespace velmorin::crypto
