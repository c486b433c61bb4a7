/*
 * Turns screen names into lookup keys, UUID text into bytes and numeric server codes into
 * sentences for the user. The three error functions each hand their own table and fallback wording
 * to lookup, so a code without a row still yields a sentence that shows its number.
 */
#include "oscar/oscar.hpp"

#include "build_info.hpp"
#include "crypto/encoding/hex.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <initializer_list>

namespace velmorin::OSCAR {
namespace {

struct ErrorText {
    // Does not own its numbers: they last only until the full expression with the lookup call
    // ends, so a row must not be kept beyond it.
    std::initializer_list<uint16_t> codes;
    std::string_view text;
};

// The first row that lists the code wins. With no match the number goes between the two fragments:
// login code 99 gives "The server wouldn't let you sign on (error 99)."
std::string lookup(std::initializer_list<ErrorText> table, uint16_t code, std::string_view before,
                   std::string_view after) {
    for (const ErrorText& row : table) {
        if (std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end()) {
            return std::string(row.text);
        }
    }
    return std::string(before) + std::to_string(code) + std::string(after);
}

int hexValue(char c) {
    // -1 lies outside the digit range 0 to 15, so uuid can tell a bad character from the digit 0.
    return crypto::hexDigit(c).value_or(-1);
}

} // namespace

std::string_view dedeHost() {
    return build_info::dedeHost;
}

std::vector<Bytes> capabilities() {
    return {uuid(unicodeCapability)};
}

std::string normalize(std::string_view screenName) {
    std::string out = unicode::lowercased(screenName);
    std::erase(out, ' ');
    return out;
}

Bytes uuid(std::string_view text) {
    std::string digits(text);
    std::erase(digits, '-');
    Bytes out;
    // Stopping at i + 1 keeps digits[i + 1] in range and drops an odd last digit. The 32 digits of
    // unicodeCapability give 16 bytes, starting with 0x09 and 0x46; a pair such as "4G" still
    // takes up one byte, so later bytes keep their places.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int high = hexValue(digits[i]);
        const int low = hexValue(digits[i + 1]);
        out.push_back(high < 0 || low < 0 ? 0 : static_cast<uint8_t>(high * 16 + low));
    }
    return out;
}

std::string loginError(uint16_t code) {
    return lookup({{{1, 4, 5, 8}, "That screen name or password isn't right."},
                   {{7, 9}, "That account isn't active."},
                   {{17, 34}, "That account is suspended."},
                   {{24, 29}, "You've connected too often. Wait a few minutes and try again."},
                   {{25}, "That account has been warned too much to sign on right now."},
                   {{28}, "The server says this client is too old."}},
                  code, "The server wouldn't let you sign on (error ", ").");
}

std::string disconnectReason(uint16_t code) {
    return lookup({{{1}, "You signed on from somewhere else."}}, code, "The server signed you off (code ",
                  ").");
}

std::string messageError(uint16_t code) {
    return lookup({{{2, 3}, "You're sending too fast. Slow down."},
                   {{4}, "They're not signed on."},
                   {{9, 10}, "They're not accepting messages."},
                   {{14}, "The server couldn't read that message."},
                   {{16}, "You've blocked them."},
                   {{17}, "Your warning level is too high to send that."},
                   {{18}, "Their warning level is too high to receive it."},
                   {{19}, "They're unavailable right now."}},
                  code, "The server refused it (error ", ").");
}

} // namespace velmorin::OSCAR
