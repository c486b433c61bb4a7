/*
 * Reads and writes colours as text. The strict reader tests the whole form before converting,
 * while the looser one also takes a sign; both gather the digits into one integer and share the
 * step that splits it into channels.
 */
#include "protocol/records/appearance/color_text.hpp"

#include "crypto/encoding/hex.hpp"
#include "protocol/unicode/unicode.hpp"

#include <fmt/format.h>

namespace velmorin {
namespace {

// A hex digit's value, -1 for any other character.
int hexDigit(char c) {
    return crypto::hexDigit(c).value_or(-1);
}

RGB fromInteger(int64_t value) {
    // Conversion to unsigned wraps modulo 2^64, which gives a negative number its two's complement
    // bits: "#-00001" is -1 and yields 255, 255, 255.
    const auto bits = static_cast<uint64_t>(value);
    return RGB{static_cast<int>((bits >> 16) & 0xff), static_cast<int>((bits >> 8) & 0xff),
               static_cast<int>(bits & 0xff)};
}

} // namespace

bool isWellFormedColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    for (char c : text.substr(1)) {
        if (hexDigit(c) < 0) {
            return false;
        }
    }
    return true;
}

std::optional<RGB> wellFormedChannels(std::string_view text) {
    if (!isWellFormedColor(text)) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : text.substr(1)) {
        value = value * 16 + hexDigit(c);
    }
    return fromInteger(value);
}

std::optional<RGB> colorValue(std::string_view text) {
    // The count is in characters here, not bytes. Seven of them guarantee that something follows
    // the "#", so digits[0] below exists.
    if (text.empty() || text[0] != '#' || unicode::graphemeCount(text) != 7) {
        return std::nullopt;
    }
    std::string_view digits = text.substr(1);
    bool negative = false;
    if (digits[0] == '+' || digits[0] == '-') {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    // Any non-ASCII byte fails here, so at most six digits are read and the value cannot overflow.
    int64_t value = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return fromInteger(negative ? -value : value);
}

// Channels must lie in 0 to 255: the width of two is only a minimum, so 256 would be written as
// "100" and lengthen the text.
std::string colorText(RGB color) {
    return fmt::format("#{:02x}{:02x}{:02x}", color.red, color.green, color.blue);
}

} // namespace velmorin
