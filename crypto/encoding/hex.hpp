#pragma once
// Lower-case hexadecimal, two digits per byte.
#include "crypto/bytes.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin::crypto {

// The value of one hexadecimal digit of either case; nothing for any other character. The one reading
// of hex digits, for every module.
constexpr std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

std::string hexEncode(ByteView bytes);
// Accepts only what hexEncode writes: an even number of the digits 0-9 and a-f. Anything else is nullopt.
std::optional<Bytes> hexDecode(std::string_view text);

} // namespace velmorin::crypto
