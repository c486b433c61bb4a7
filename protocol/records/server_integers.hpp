#pragma once
// Arithmetic on whole numbers the server sent. Any of them may be the ends of the 64-bit range, so a sum,
// a difference or a product of them stops at those ends instead of overflowing; a count the server sends
// is never below zero on the client's side.
#include <cstdint>
#include <limits>

namespace velmorin::ServerIntegers {

inline constexpr int64_t largest = std::numeric_limits<int64_t>::max();
inline constexpr int64_t smallest = std::numeric_limits<int64_t>::min();

// A count as the client keeps it: a negative one is none.
constexpr int64_t count(int64_t sent) {
    return sent < 0 ? 0 : sent;
}

constexpr int64_t sum(int64_t a, int64_t b) {
    int64_t result = 0;
    return __builtin_add_overflow(a, b, &result) ? (b > 0 ? largest : smallest) : result;
}

constexpr int64_t difference(int64_t a, int64_t b) {
    int64_t result = 0;
    return __builtin_sub_overflow(a, b, &result) ? (b < 0 ? largest : smallest) : result;
}

constexpr int64_t product(int64_t a, int64_t b) {
    int64_t result = 0;
    return __builtin_mul_overflow(a, b, &result) ? ((a < 0) != (b < 0) ? smallest : largest) : result;
}

} // namespace velmorin::ServerIntegers
