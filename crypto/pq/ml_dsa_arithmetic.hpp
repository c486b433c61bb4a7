#pragma once
// Arithmetic modulo q = 8380417 for ML-DSA: Montgomery reduction, the number-theoretic transform and the
// rounding functions. Every function here runs in time independent of the coefficient values.
#include <array>
#include <cstdint>

namespace velmorin::crypto::lattice::dsa {

inline constexpr int32_t q = 8380417;
inline constexpr std::size_t n = 256;
inline constexpr int32_t gamma2 = (q - 1) / 32;

using Poly = std::array<int32_t, n>;

// Coefficients of any sign and of magnitude below 2^31 − 2^22 to [0, q).
int32_t freeze(int32_t a);
// A value in [0, q) as its representative in (−q/2, q/2].
int32_t centered(int32_t a);

// In place; the input may hold any coefficients freeze accepts, the output is in [0, q).
void ntt(Poly& a);
void inverseNtt(Poly& a);
// Adds a ∘ b to the accumulator, both in the transform domain; the result only makes sense once it has
// been through inverseNtt (which undoes the Montgomery factor the product leaves behind).
void multiplyAccumulate(const Poly& a, const Poly& b, Poly& accumulator);

struct Decomposed {
    int32_t high; // in [0, 16)
    int32_t low;  // centred
};
// r in [0, q) split as r = high · 2γ2 + low, with the one exception at q − 1 that the scheme defines.
Decomposed decompose(int32_t r);
// r in [0, q) split as r = high · 2^13 + low with low in (−2^12, 2^12].
Decomposed power2Round(int32_t r);
// 1 when adding z to r changes r's high part, both in [0, q).
int32_t makeHint(int32_t z, int32_t r);
int32_t useHint(int32_t hint, int32_t r);

} // namespace velmorin::crypto::lattice::dsa
