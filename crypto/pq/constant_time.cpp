#include "crypto/pq/constant_time.hpp"

#include <cassert>

namespace velmorin::crypto::lattice {

void selectInConstantTime(bool keep, std::span<uint8_t> target, ByteView replacement) {
    assert(target.size() == replacement.size());
    // An opaque load keeps the compiler from turning the mask back into a branch.
    volatile uint8_t keepBit = keep ? 1 : 0;
    const uint8_t keepMask = static_cast<uint8_t>(0u - keepBit);
    for (std::size_t i = 0; i < target.size(); ++i) {
        target[i] = static_cast<uint8_t>((target[i] & keepMask) | (replacement[i] & ~keepMask));
    }
}

} // namespace velmorin::crypto::lattice
