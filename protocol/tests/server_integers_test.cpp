// Arithmetic on the server's whole numbers over the values a hostile server sends, against the exact
// result in 128 bits held to the 64-bit range.
#include "protocol/records/server_integers.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmorin {
namespace {

__extension__ using Wide = __int128;

int64_t held(Wide exact) {
    return static_cast<int64_t>(std::clamp<Wide>(exact, ServerIntegers::smallest, ServerIntegers::largest));
}

TEST(ServerIntegers, SumsDifferencesAndProductsStopAtTheEnds) {
    const int64_t hostile[] = {INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1, -1, 0, 1, 3'037'000'500};
    for (const int64_t a : hostile) {
        for (const int64_t b : hostile) {
            SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
            EXPECT_EQ(ServerIntegers::sum(a, b), held(Wide{a} + b));
            EXPECT_EQ(ServerIntegers::difference(a, b), held(Wide{a} - b));
            EXPECT_EQ(ServerIntegers::product(a, b), held(Wide{a} * b));
        }
        EXPECT_EQ(ServerIntegers::count(a), std::max<int64_t>(a, 0));
    }
}

} // namespace
} // namespace velmorin
