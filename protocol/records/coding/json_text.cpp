#include "protocol/records/coding/json_text.hpp"

#include <cstdint>
#include <limits>
#include <string>

namespace velmorin::coding {
namespace {

// The library's own document builder, except for numbers with a fraction or an exponent and integers
// beyond 64 bits, which it hands over as a double together with their literal.
class Document : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    using json_sax_dom_parser::json_sax_dom_parser;

    bool number_float(double value, const std::string& literal) {
        if (const auto whole = wholeNumberOfLiteral(literal)) {
            return number_integer(*whole);
        }
        return json_sax_dom_parser::number_float(value, literal);
    }
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int64_t> wholeNumberOfLiteral(std::string_view literal) {
    // -? digits (. digits)? ([eE] [+-]? digits)?, as the reader has already checked.
    const bool negative = literal.starts_with('-');
    if (negative) {
        literal.remove_prefix(1);
    }
    std::string digits;
    int64_t exponent = 0;
    std::size_t i = 0;
    for (; i < literal.size() && isDigit(literal[i]); ++i) {
        digits += literal[i];
    }
    if (i < literal.size() && literal[i] == '.') {
        for (++i; i < literal.size() && isDigit(literal[i]); ++i) {
            digits += literal[i];
            --exponent;
        }
    }
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        const bool negativeExponent = i < literal.size() && literal[i] == '-';
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) {
            ++i;
        }
        // Far beyond any digit count: a larger exponent changes nothing about the answer.
        constexpr int64_t cap = 1'000'000'000;
        int64_t written = 0;
        for (; i < literal.size() && isDigit(literal[i]); ++i) {
            written = std::min(cap, written * 10 + (literal[i] - '0'));
        }
        exponent += negativeExponent ? -written : written;
    }
    if (i != literal.size() || digits.empty()) {
        return std::nullopt;
    }
    // The value is digits × 10^exponent; without leading and trailing zeros it is whole exactly when
    // the exponent is not negative.
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return 0;
    }
    const auto last = digits.find_last_not_of('0');
    exponent += static_cast<int64_t>(digits.size() - 1 - last);
    digits = digits.substr(first, last - first + 1);
    if (exponent < 0 || static_cast<int64_t>(digits.size()) + exponent > 19) {
        return std::nullopt;
    }
    digits.append(static_cast<std::size_t>(exponent), '0');
    uint64_t magnitude = 0;
    for (char c : digits) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (magnitude > largest + 1) {
            return std::nullopt;
        }
        return magnitude == largest + 1 ? std::numeric_limits<int64_t>::min()
                                        : -static_cast<int64_t>(magnitude);
    }
    if (magnitude > largest) {
        return std::nullopt;
    }
    return static_cast<int64_t>(magnitude);
}

std::optional<nlohmann::json> readJsonText(std::string_view text) {
    // The library's reader takes a zero byte for the end of the text and skips a leading byte-order
    // mark; neither is JSON white space, and a zero byte cannot stand anywhere in JSON text.
    if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    nlohmann::json document;
    Document builder(document, false);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) {
        return std::nullopt;
    }
    return document;
}

} // namespace velmorin::coding
