/*
 * Builds byte strings for tests from hex, characters or simple patterns, and checks that a call
 * throws a CryptoError of a given kind.
 */
#pragma once
// Fixtures and checks shared by the crypto tests.
#include "crypto/bytes.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/encoding/hex.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace velmorin::crypto::testing {

inline Bytes fromHex(std::string_view text) {
    auto bytes = hexDecode(text);
    // EXPECT_TRUE records the failure but lets the test go on, so an empty string stands in for
    // the bad fixture.
    EXPECT_TRUE(bytes.has_value()) << "bad hex fixture: " << text;
    return bytes.value_or(Bytes{});
}

inline Bytes text(std::string_view characters) {
    return Bytes(characters.begin(), characters.end());
}

inline Bytes repeated(uint8_t value, std::size_t count) {
    return Bytes(count, value);
}

inline Bytes counting(uint8_t first, std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The cast wraps past 255: counting(0xfe, 4) gives fe ff 00 01.
        out[i] = static_cast<uint8_t>(first + i);
    }
    return out;
}

template <typename Call> void expectCryptoError(CryptoErrorKind kind, Call&& call) {
    try {
        call();
        ADD_FAILURE() << "expected a CryptoError";
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
    }
}

} // namespace velmorin::crypto::testing
