// CRC-32 by folding: the message is cut into 128-bit blocks, and a block moved F bits further along
// is, modulo the CRC polynomial, its two 64-bit halves multiplied (without carries) by x^(F+64) and
// x^F reduced modulo the polynomial. Four blocks are carried side by side so the multiplications
// overlap; at the end they fold into one block, whose CRC the tables finish.
#include "protocol/packages/zip/crc32_paths.hpp"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace velmorin::crc32_paths {

#if defined(__x86_64__)

namespace {

// The polynomial with the usual bit order (bit d is the coefficient of x^d, x^32 implied).
constexpr uint32_t polynomial = 0x04C11DB7u;

constexpr uint32_t xToTheModP(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r = (r & 0x80000000u) != 0 ? (r << 1) ^ polynomial : r << 1;
    }
    return r;
}

constexpr uint32_t reflect(uint32_t v) {
    uint32_t r = 0;
    for (int bit = 0; bit < 32; ++bit) {
        r |= ((v >> bit) & 1u) << (31 - bit);
    }
    return r;
}

// In the reflected order zip uses, bit j of a 64-bit half stands for x^(63-j), and the carry-less
// product of two halves comes out one degree short; hence x^(bits-1), placed in the high word.
constexpr uint64_t moveBy(unsigned bits) {
    return uint64_t{reflect(xToTheModP(bits - 1))} << 32;
}

// The multipliers that move a block `bits` further: the low half (the block's first, highest-degree
// bits) by bits + 64, the high half by bits. Worked out while compiling.
template <unsigned bits> __m128i multipliers() {
    static constexpr uint64_t low = moveBy(bits + 64);
    static constexpr uint64_t high = moveBy(bits);
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

__m128i load(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

__attribute__((target("pclmul"))) __m128i fold(__m128i block, __m128i by) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, by, 0x00), _mm_clmulepi64_si128(block, by, 0x11));
}

} // namespace

bool canFold() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_PCLMUL) != 0;
}

__attribute__((target("pclmul"))) uint32_t updateByFolding(uint32_t state, ByteView data) {
    if (data.size() < 64) {
        return updateWithTables(state, data);
    }
    const uint8_t* p = data.data();
    std::size_t left = data.size();
    // The register joins the message's first four bytes, as in the byte-wise definition.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    left -= 64;
    const __m128i by512 = multipliers<512>();
    for (; left >= 64; p += 64, left -= 64) {
        x0 = _mm_xor_si128(fold(x0, by512), load(p));
        x1 = _mm_xor_si128(fold(x1, by512), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, by512), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, by512), load(p + 48));
    }
    const __m128i by128 = multipliers<128>();
    __m128i x = _mm_xor_si128(_mm_xor_si128(fold(x0, multipliers<384>()), fold(x1, multipliers<256>())),
                              _mm_xor_si128(fold(x2, by128), x3));
    for (; left >= 16; p += 16, left -= 16) {
        x = _mm_xor_si128(fold(x, by128), load(p));
    }
    // What is left is a 128-bit message congruent to everything so far: its CRC from a zero register.
    uint8_t folded[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), x);
    return updateWithTables(updateWithTables(0, ByteView(folded, sizeof folded)), ByteView(p, left));
}

#else

bool canFold() {
    return false;
}

uint32_t updateByFolding(uint32_t state, ByteView data) {
    return updateWithTables(state, data);
}

#endif

} // namespace velmorin::crc32_paths
