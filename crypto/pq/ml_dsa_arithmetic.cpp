#include "crypto/pq/ml_dsa_arithmetic.hpp"

#include "crypto/pq/bit_reverse.hpp"

namespace velmorin::crypto::lattice::dsa {
namespace {

constexpr uint32_t qInverse = 58728449; // q^-1 mod 2^32
static_assert(static_cast<uint32_t>(static_cast<uint32_t>(q) * qInverse) == 1);
constexpr int64_t montgomery = (int64_t{1} << 32) % q;

constexpr int64_t powMod(int64_t base, unsigned exponent) {
    int64_t result = 1;
    for (base %= q; exponent != 0; exponent >>= 1, base = base * base % q) {
        if ((exponent & 1) != 0) {
            result = result * base % q;
        }
    }
    return result;
}

// Powers of the 512th root of unity 1753 in bit-reversed order, in Montgomery form.
constexpr auto zetas = [] {
    std::array<int32_t, n> table{};
    for (unsigned i = 0; i < n; ++i) {
        table[i] = static_cast<int32_t>(powMod(1753, bitReverse(i, 8)) * montgomery % q);
    }
    return table;
}();

// 2^64 / 256 mod q: undoes the transform's factor 256 and the Montgomery factors of the product and of
// this multiplication itself.
constexpr int32_t inverseScale = static_cast<int32_t>(montgomery * montgomery % q * powMod(256, q - 2) % q);
static_assert(inverseScale == 41978);

// a · 2^-32 mod q, in (−q, q), for |a| < 2^31 · q.
int32_t montgomeryReduce(int64_t a) {
    const auto t = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a)) * qInverse);
    return static_cast<int32_t>((a - static_cast<int64_t>(t) * q) >> 32);
}

// A representative of a in (−q, q) for a ≤ 2^31 − 2^22 − 1.
int32_t reduce32(int32_t a) {
    const int32_t t = (a + (1 << 22)) >> 23;
    return a - t * q;
}

int32_t addQIfNegative(int32_t a) {
    return a + ((a >> 31) & q);
}

} // namespace

int32_t freeze(int32_t a) {
    return addQIfNegative(reduce32(a));
}

int32_t centered(int32_t a) {
    return a - (q & (((q - 1) / 2 - a) >> 31));
}

void ntt(Poly& a) {
    for (int32_t& coefficient : a) {
        coefficient = reduce32(coefficient);
    }
    std::size_t zeta = 0;
    for (std::size_t length = 128; length > 0; length >>= 1) {
        for (std::size_t start = 0; start < n; start += 2 * length) {
            const int64_t z = zetas[++zeta];
            for (std::size_t j = start; j < start + length; ++j) {
                const int32_t t = montgomeryReduce(z * a[j + length]);
                a[j + length] = a[j] - t;
                a[j] = a[j] + t;
            }
        }
    }
    for (int32_t& coefficient : a) {
        coefficient = freeze(coefficient);
    }
}

void inverseNtt(Poly& a) {
    // Coefficients below q in magnitude on entry keep every intermediate sum below 2^31.
    for (int32_t& coefficient : a) {
        coefficient = reduce32(coefficient);
    }
    std::size_t zeta = n;
    for (std::size_t length = 1; length < n; length <<= 1) {
        for (std::size_t start = 0; start < n; start += 2 * length) {
            const int64_t z = -zetas[--zeta];
            for (std::size_t j = start; j < start + length; ++j) {
                const int32_t t = a[j];
                a[j] = t + a[j + length];
                a[j + length] = montgomeryReduce(z * (t - a[j + length]));
            }
        }
    }
    for (int32_t& coefficient : a) {
        coefficient = freeze(montgomeryReduce(int64_t{inverseScale} * coefficient));
    }
}

void multiplyAccumulate(const Poly& a, const Poly& b, Poly& accumulator) {
    for (std::size_t i = 0; i < n; ++i) {
        accumulator[i] = reduce32(accumulator[i] + montgomeryReduce(int64_t{a[i]} * b[i]));
    }
}

Decomposed decompose(int32_t r) {
    // high = round(r / 2γ2) by multiplication, wrapping the top value (q − 1) / 2γ2 = 16 to 0.
    int32_t high = (r + 127) >> 7;
    high = (high * 1025 + (1 << 21)) >> 22;
    high &= 15;
    int32_t low = r - high * 2 * gamma2;
    low -= (((q - 1) / 2 - low) >> 31) & q;
    return {high, low};
}

Decomposed power2Round(int32_t r) {
    const int32_t high = (r + (1 << 12) - 1) >> 13;
    return {high, r - (high << 13)};
}

int32_t makeHint(int32_t z, int32_t r) {
    const int32_t before = decompose(r).high;
    const int32_t after = decompose(freeze(r + z)).high;
    return ((before ^ after) + 15) >> 4;
}

int32_t useHint(int32_t hint, int32_t r) {
    const Decomposed parts = decompose(r);
    if (hint == 0) {
        return parts.high;
    }
    return parts.low > 0 ? (parts.high + 1) & 15 : (parts.high - 1) & 15;
}

} // namespace velmorin::crypto::lattice::dsa
