#pragma once
// The one JSON writer of the wire: compact, keys sorted in byte order at every level (the JSON
// library's object is an ordered map), "/" unescaped, raw UTF-8 with only the escapes JSON requires.
#include <nlohmann/json.hpp>

#include <string>

namespace velmorin::coding {

// The value's text followed by a line feed. Throws EncodeError for what JSON cannot carry: a number
// that is not finite (the library would write null) or a text that is not UTF-8.
std::string writeLine(const nlohmann::json& value);

} // namespace velmorin::coding
