#pragma once
// Numbers in the admin panel's texts: plain decimal digits, never grouped by the locale.
#include <charconv>
#include <cstdint>
#include <string>

namespace velmorin::AdminTexts {

inline std::string decimal(int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// "1 code", "5 codes": the count, a blank, the word, and an "s" unless the count is 1.
inline std::string counted(int64_t count, const std::string& word) {
    return decimal(count) + " " + word + (count == 1 ? "" : "s");
}

} // namespace velmorin::AdminTexts
