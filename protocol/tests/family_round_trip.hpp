#pragma once
// The catalogue's round trip, one family of cases at a time: a generated sample of every case of the
// family, with every field filled and with only the required ones, goes through the line codec and back
// unchanged, and is written byte for byte as Python's sorted compact JSON writes it. Each family of each
// set is its own test file (made from catalogue_round_trip_test.cpp.in), since building samples of a
// whole set in one file took minutes.
#include "protocol/tests/admin_samples.hpp"
#include "protocol/tests/message_samples.hpp"
#include "protocol/tests/python_json.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace velmorin::testing {

template <class Message> Message decodeLine(std::string_view line) {
    if constexpr (std::is_same_v<Message, ClientMessage>) {
        return LineCodec::decodeClientFrame(line).message;
    } else {
        return LineCodec::decodeServerFrame(line).message;
    }
}

// The lines written for the family's samples, after checking that each reads back equal and is
// written the same again.
template <class Message, class Family> std::vector<std::string> roundTripFamily() {
    std::vector<std::string> lines;
    for (const Filling filling : {Filling::everything, Filling::requiredOnly}) {
        ForEachCase<Family>::run([&]<class Row>() {
            using Payload = typename Row::Type;
            const Payload sample = SampleMaker(filling).make<Payload>();
            const std::string line = LineCodec::encode(Message(std::in_place_type<Payload>, sample), 7);
            const std::string_view body(line.data(), line.size() - 1);
            const Message decoded = decodeLine<Message>(body);
            const Payload* read = std::get_if<Payload>(&decoded);
            ASSERT_NE(read, nullptr) << Row::name;
            EXPECT_TRUE(*read == sample) << line;
            EXPECT_EQ(LineCodec::encode(decoded, 7), line) << Row::name;
            lines.push_back(line);
        });
    }
    return lines;
}

// One family of one set: every case round-trips, and Python writes each line the same.
template <class Message, class Family> void expectFamilyRoundTrip() {
    const std::vector<std::string> lines = roundTripFamily<Message, Family>();
    EXPECT_EQ(lines.size(), 2u * Family::size);
    expectPythonBytes(lines);
}

} // namespace velmorin::testing
