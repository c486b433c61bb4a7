#pragma once
// One line makes a record join the round-trip test:
//     VELMORIN_ROUND_TRIP(Presence, R"({"name":"ada","status":"online","avatar":"🦊"})");
// The JSON literal decodes, encodes back to the same JSON, and decodes again to an equal record with
// an equal hash.
#include "protocol/records/coding/json_coding.hpp"

#include <gtest/gtest.h>

namespace velmorin::testing {

template <Record R> void expectRoundTrip(std::string_view literal) {
    const nlohmann::json original = nlohmann::json::parse(literal);
    const R decoded = decodeRecord<R>(original);
    const nlohmann::json encoded = encodeRecord(decoded);
    EXPECT_EQ(encoded, original) << encoded.dump();
    const R again = decodeRecord<R>(encoded);
    EXPECT_TRUE(again == decoded);
    EXPECT_EQ(std::hash<R>{}(again), std::hash<R>{}(decoded));
}

} // namespace velmorin::testing

#define VELMORIN_ROUND_TRIP_NAME2(type, line) type##_##line
#define VELMORIN_ROUND_TRIP_NAME(type, line) VELMORIN_ROUND_TRIP_NAME2(type, line)
#define VELMORIN_ROUND_TRIP(Type, literal)                                                                   \
    TEST(RoundTrip, VELMORIN_ROUND_TRIP_NAME(Type, __LINE__)) {                                              \
        ::velmorin::testing::expectRoundTrip<Type>(literal);                                                 \
    }
