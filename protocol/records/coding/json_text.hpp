#pragma once
// Reading JSON text from outside (a line from the network, a file) into a document.
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace velmorin::coding {

// The document of `text`, or nothing when `text` is not one JSON value with nothing but JSON white space
// around it. Its texts are valid UTF-8. A number whose literal is a whole number within the signed 64-bit
// range (5, 5.0, 5e0) is held as an integer; every other number written with a fraction or an exponent
// is held as a double, so an integer field can tell a literal it cannot take from one it can, whatever
// double the literal rounds to.
std::optional<nlohmann::json> readJsonText(std::string_view text);

// The value of a JSON number literal when it is a whole number within the signed 64-bit range.
std::optional<int64_t> wholeNumberOfLiteral(std::string_view literal);

} // namespace velmorin::coding
