/*
 * Writes bytes as two hex digits each, high half first, and reads them back through a strict digit
 * check, so a byte string has exactly one accepted text.
 */
#include "crypto/encoding/hex.hpp"

namespace velmorin::crypto {
namespace {

constexpr char digits[] = "0123456789abcdef";

// Only the lower-case digits hexEncode writes.
int digitValue(char c) {
    // hexDigit takes both cases, so upper case is turned away first; otherwise "AB" and "ab" would
    // decode alike.
    if (c >= 'A' && c <= 'F') {
        return -1;
    }
    return hexDigit(c).value_or(-1);
}

} // namespace

std::string hexEncode(ByteView bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0f];
    }
    return out;
}

std::optional<Bytes> hexDecode(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digitValue(text[i]);
        const int low = digitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return out;
}

} // namespace velmorin::crypto
