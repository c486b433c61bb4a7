#pragma once
// Decoding failures of the operators' records, as values a table of cases can compare.
#include "protocol/records/coding/json_coding.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmorin::testing {

struct Failure {
    DecodeError::Kind kind;
    std::string path;
};

// How decoding the JSON text fails, or nothing when it decodes.
template <Record R> std::optional<Failure> decodeFailure(const nlohmann::json& json) {
    try {
        decodeRecord<R>(json);
        return std::nullopt;
    } catch (const DecodeError& error) {
        return Failure{error.kind(), error.pathText()};
    }
}

// Whether decoding fails with this kind of error at this path.
template <Record R>
::testing::AssertionResult failsAt(const nlohmann::json& json, DecodeError::Kind kind,
                                   std::string_view path) {
    const auto failure = decodeFailure<R>(json);
    if (!failure) {
        return ::testing::AssertionFailure() << "decoded " << json.dump();
    }
    if (failure->kind != kind || failure->path != path) {
        return ::testing::AssertionFailure()
               << "failed at \"" << failure->path << "\" with kind " << static_cast<int>(failure->kind);
    }
    return ::testing::AssertionSuccess();
}

// The JSON text with one member replaced, or removed when `value` is null.
inline nlohmann::json withMember(std::string_view json, const std::string& member, const char* value) {
    nlohmann::json object = nlohmann::json::parse(json);
    if (value) {
        object[member] = nlohmann::json::parse(value);
    } else {
        object.erase(member);
    }
    return object;
}

} // namespace velmorin::testing
