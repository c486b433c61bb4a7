#pragma once
// The order in which both lattice transforms visit the powers of their root of unity.

namespace velmorin::crypto::lattice {

// The low `bits` bits of value in reverse order.
constexpr unsigned bitReverse(unsigned value, unsigned bits) {
    unsigned result = 0;
    for (unsigned i = 0; i < bits; ++i) {
        result |= ((value >> i) & 1U) << (bits - 1 - i);
    }
    return result;
}

} // namespace velmorin::crypto::lattice
