#pragma once
// How one message of a set becomes a JSON object with exactly one member, named after its case, whose
// value is the case's record, and how it is read back. The frame around it (tags, the rule of one
// name, error texts) is LineCodec's.
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/coding/open_word_coding.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velmorin::coding {

template <MessageSet M> nlohmann::json encodeMessage(const M& message) {
    using Cases = typename MessageSetOf<M>::Cases;
    nlohmann::json object = nlohmann::json::object();
    std::visit(
        [&](const auto& value) {
            using Case = std::remove_cvref_t<decltype(value)>;
            object[std::string(Cases::nameOf(message))] = JsonCoder<Case>::encode(value);
        },
        message);
    return object;
}

namespace detail {

template <class M, class In> using CaseDecoder = M (*)(In);

template <class M, class In, std::size_t... I>
constexpr std::array<CaseDecoder<M, In>, sizeof...(I)> caseDecoders(std::index_sequence<I...>) {
    return {+[](In value) -> M {
        return M(std::in_place_index<I>, JsonCoder<std::variant_alternative_t<I, M>>::decode(value));
    }...};
}

} // namespace detail

// Reads the case named `name` from the value under that name. Returns none when the set has no case of
// that name; throws DecodeError, its path starting with the name, when the value does not fit the case.
template <MessageSet M, JsonInput In> std::optional<M> decodeCase(const std::string& name, In value) {
    using Cases = typename MessageSetOf<M>::Cases;
    static constexpr auto decoders = detail::caseDecoders<M, In>(std::make_index_sequence<Cases::size>{});
    const auto index = Cases::indexOf(name);
    if (!index) {
        return std::nullopt;
    }
    return within(std::string_view(name), [&] { return std::optional<M>(decoders[*index](value)); });
}

// Reads a message from a whole object: members that are no case name of the set (a tag) are passed
// over. Returns none unless exactly one member names a case.
template <MessageSet M> std::optional<M> decodeMessage(const nlohmann::json& object) {
    using Cases = typename MessageSetOf<M>::Cases;
    if (!object.is_object()) {
        return std::nullopt;
    }
    const std::string* found = nullptr;
    for (const auto& [key, value] : object.get_ref<const nlohmann::json::object_t&>()) {
        if (Cases::indexOf(key)) {
            if (found) {
                return std::nullopt;
            }
            found = &key;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return decodeCase<M>(*found, BuiltJson{object.at(*found)});
}

} // namespace velmorin::coding
