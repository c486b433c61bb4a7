#pragma once
// JSON form of an open word: the bare string, whatever it says.
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/wire/coding/open_word.hpp"

namespace velmorin::coding {

template <OpenWord T> struct JsonCoder<T, ValueKind::plain> {
    static nlohmann::json encode(const T& value) { return JsonCoder<std::string>::encode(value.rawValue); }
    template <JsonInput In> static T decode(In in) { return T(JsonCoder<std::string>::decode(in)); }
};

} // namespace velmorin::coding
