/*
 * Moves fixed-width values to and from bytes through a 64-bit accumulator whose low end holds the
 * oldest bits, so unpackBits undoes packBits for non-negative values that fit the width.
 */
#include "crypto/pq/bit_packing.hpp"

#include <cassert>

namespace velmorin::crypto::lattice {

void packBits(std::span<const int32_t> values, unsigned bits, std::span<uint8_t> out) {
    assert(values.size() * bits == out.size() * 8);
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    uint64_t pending = 0;
    unsigned pendingBits = 0;
    std::size_t at = 0;
    for (int32_t value : values) {
        pending |= (static_cast<uint64_t>(static_cast<uint32_t>(value)) & mask) << pendingBits;
        pendingBits += bits;
        // At 10 bits the first value emits one byte and leaves 2 bits pending, so the second value
        // starts at bit 2 of the next byte.
        for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8) {
            out[at++] = static_cast<uint8_t>(pending);
        }
    }
}

void unpackBits(ByteView in, unsigned bits, std::span<int32_t> values) {
    assert(values.size() * bits == in.size() * 8);
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    uint64_t pending = 0;
    unsigned pendingBits = 0;
    std::size_t at = 0;
    for (int32_t& value : values) {
        for (; pendingBits < bits; pendingBits += 8) {
            pending |= uint64_t{in[at++]} << pendingBits;
        }
        value = static_cast<int32_t>(pending & mask);
        pending >>= bits;
        pendingBits -= bits;
    }
}

} // namespace velmorin::crypto::lattice
