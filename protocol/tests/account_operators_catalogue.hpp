#pragma once
// The catalogue's cases of the account, encryption, locker, operator and app families: their key sets
// as the catalogue gives them (account_operators_catalogue_test.cpp), and the round trip of one family
// at a time that checks each case's keys on the wire against them. Each family's round trip is a test
// file of its own (made from account_operators_round_trip_test.cpp.in): samples of every case of these
// families in one file took over a minute to compile.
#include "protocol/tests/admin_samples.hpp"
#include "protocol/tests/message_samples.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmorin::testing {

using KeySets = std::vector<std::pair<std::string, std::string>>;

// Each group's cases in order with their key sets: labels in field order, "?" after an optional one.
extern const KeySets accountOperatorsClientKeySets;
extern const KeySets accountOperatorsServerKeySets;

// The names of a JSON object's members, joined by blanks, sorted.
std::string keysOf(const nlohmann::json& object);

// The labels of a key set, sorted as the wire writes them; the optional ones only when asked for.
std::string labels(const std::string& keySet, bool withOptionals);

// The key set the list gives a case.
const std::string& keySetOf(const KeySets& keySets, std::string_view name);

// A sample of every case of the family goes through the line codec and back unchanged; required
// fields are always written and absent optionals leave no key.
template <class Message, class Family> void expectKeyedRoundTrips(const KeySets& keySets) {
    ForEachCase<Family>::run([&]<class Row>() {
        const std::string& keySet = keySetOf(keySets, Row::name);
        for (const Filling filling : {Filling::everything, Filling::requiredOnly}) {
            const auto sample = SampleMaker(filling).make<typename Row::Type>();
            const Message message(std::in_place_type<typename Row::Type>, sample);
            const std::string line = LineCodec::encode(message, 41);
            ASSERT_EQ(line.back(), '\n');
            const nlohmann::json object = nlohmann::json::parse(line);
            EXPECT_EQ(keysOf(object[std::string(Row::name)]), labels(keySet, filling == Filling::everything))
                << line;
            const std::string_view body = std::string_view(line).substr(0, line.size() - 1);
            const auto frame = [&] {
                if constexpr (std::is_same_v<Message, ClientMessage>) {
                    return LineCodec::decodeClientFrame(body);
                } else {
                    return LineCodec::decodeServerFrame(body);
                }
            }();
            EXPECT_EQ(frame.tag, 41);
            ASSERT_TRUE(std::holds_alternative<typename Row::Type>(frame.message)) << Row::name;
            EXPECT_TRUE(std::get<typename Row::Type>(frame.message) == sample) << line;
        }
    });
}

} // namespace velmorin::testing
