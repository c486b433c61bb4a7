#pragma once
// Helpers the encryption tests share: expecting one error case, hex, and the two oracles.
#include "clientkit/e2e/core/e2e_error.hpp"
#include "crypto/encoding/hex.hpp"
#include "crypto/tests/pq_oracle.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmorin::e2etest {

using crypto::testing::askOracle;
using crypto::testing::askPythonOracle;
using crypto::testing::request;

inline crypto::Bytes hex(std::string_view text) {
    auto bytes = crypto::hexDecode(text);
    if (!bytes) {
        throw std::invalid_argument("bad hex in a test");
    }
    return *bytes;
}

// An oracle's answer of one byte string (CTAD would take a lone byte string for the list itself).
inline std::vector<crypto::Bytes> oneAnswer(crypto::Bytes bytes) {
    return {std::move(bytes)};
}

inline crypto::Bytes bytesOf(std::string_view text) {
    return crypto::Bytes(text.begin(), text.end());
}
inline std::string textOf(crypto::ByteView bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Runs `action` and tells which encryption error it threw, or that it threw none.
template <class F>::testing::AssertionResult throwsE2E(E2EError expected, F&& action) {
    try {
        action();
    } catch (const E2EFailure& failure) {
        if (failure.error() == expected) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "threw " << describe(failure.error()) << " instead of " << describe(expected);
    }
    return ::testing::AssertionFailure() << "threw nothing instead of " << describe(expected);
}

} // namespace velmorin::e2etest
