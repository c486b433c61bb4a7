#pragma once
// JSON text to and from records, for the encryption documents that are kept as bytes (payloads, device
// state, history). Included by .cpp files only: it brings in the JSON library.
#include "protocol/records/coding/json_coding.hpp"

#include <string>
#include <string_view>

namespace velmorin::coding {

// Any failure, text that is not JSON (invalid UTF-8 included) or a value that does not decode, is a
// DecodeError.
template <class T> T decodeJsonText(std::string_view text) {
    nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        throw DecodeError(DecodeError::Kind::invalidValue, {}, "not a JSON text");
    }
    return JsonCoder<T>::decode(ParsedJson{parsed});
}

template <class T> std::string encodeJsonText(const T& value) {
    return JsonCoder<T>::encode(value).dump();
}

} // namespace velmorin::coding
