#include "protocol/records/admin/version_order.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace velmorin {
namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign and ASCII digits that fit in 64 bits; anything else counts 0.
int64_t partNumber(std::string_view part) {
    std::string_view digits = part;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
        return 0;
    }
    // from_chars reads a minus sign itself, which keeps the most negative number in range; not a plus.
    const std::string_view number = part.front() == '+' ? digits : part;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) {
        return 0;
    }
    return value;
}

std::vector<int64_t> partNumbers(std::string_view version) {
    std::vector<int64_t> numbers;
    std::size_t start = 0;
    while (start <= version.size()) {
        const std::size_t end = std::min(version.find('.', start), version.size());
        if (end > start) {
            numbers.push_back(partNumber(version.substr(start, end - start)));
        }
        start = end + 1;
    }
    return numbers;
}

} // namespace

bool versionOrder(std::string_view a, std::string_view b) {
    const std::vector<int64_t> left = partNumbers(a);
    const std::vector<int64_t> right = partNumbers(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int64_t x = i < left.size() ? left[i] : 0;
        const int64_t y = i < right.size() ? right[i] : 0;
        if (x != y) {
            return x < y;
        }
    }
    // UTF-8 byte order is code-point order.
    return unicode::nfc(a) < unicode::nfc(b);
}

} // namespace velmorin
