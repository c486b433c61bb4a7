/*
 * Turns the literals in test code into byte buffers, from hex digits or from a string's own
 * characters.
 */
#pragma once
// Helpers the OSCAR tests share: hex byte literals.
#include "oscar/wire/wire_error.hpp"

#include <string_view>

namespace velmorin::test {

// "2A 02 12 34" -> bytes; spaces are ignored.
inline Bytes hex(std::string_view text) {
    Bytes out;
    // Holds the first digit of a pair; -1 means none is waiting, as 0 is a digit's value.
    int high = -1;
    for (char c : text) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            continue;
        // "2A" gives 2 * 16 + 10 = 42.
        if (high < 0) {
            high = value;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    return out;
}

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

} // namespace velmorin::test
