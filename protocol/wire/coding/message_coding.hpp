#pragma once
// How one message of a set becomes a JSON object with exactly one member, named after its case, whose
// value is the case's record, and how it is read back. The frame around it (tags, the rule of one
// name, error texts) is LineCodec's.
//
// The work for each case is done one family at a time (decodeFamilyCase, encodeFamilyCase); the set's
// functions only pick the family by the case's position. A large set instantiates each family in a
// file of its own (VELMORIN_FAMILY_CODING), so no file compiles the coding of every case.
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/coding/open_word_coding.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velmorin::coding {

namespace detail {

template <class M> using CasesOf = typename MessageSetOf<M>::Cases;
template <class M, std::size_t I> using CaseAt = std::variant_alternative_t<I, typename CasesOf<M>::Message>;

// The position of the family's first case in its set.
template <class Family, class... Lists> constexpr std::size_t familyOffset(CaseFamilies<Lists...>) {
    std::size_t offset = 0;
    bool found = false;
    ((found = found || std::is_same_v<Lists, Family>, offset += found ? 0 : Lists::size), ...);
    return offset;
}

template <class M, class Family>
inline constexpr std::size_t offsetOf = familyOffset<Family>(typename CasesOf<M>::Families{});

template <class M, class In, std::size_t Offset, std::size_t... I>
constexpr std::array<M (*)(In), sizeof...(I)> caseDecoders(std::index_sequence<I...>) {
    return {+[](In value) -> M {
        return M(std::in_place_index<Offset + I>, JsonCoder<CaseAt<M, Offset + I>>::decode(value));
    }...};
}

template <class M, std::size_t Offset, std::size_t... I>
constexpr std::array<nlohmann::json (*)(const M&), sizeof...(I)> caseEncoders(std::index_sequence<I...>) {
    return {+[](const M& message) -> nlohmann::json {
        using Variant = typename CasesOf<M>::Message;
        return JsonCoder<CaseAt<M, Offset + I>>::encode(
            *std::get_if<Offset + I>(static_cast<const Variant*>(&message)));
    }...};
}

} // namespace detail

// Reads the case at `index` of the set, which lies in `Family`, from its value.
template <MessageSet M, class Family, JsonInput In> M decodeFamilyCase(std::size_t index, In value) {
    constexpr std::size_t offset = detail::offsetOf<M, Family>;
    static constexpr auto decoders =
        detail::caseDecoders<M, In, offset>(std::make_index_sequence<Family::size>{});
    return decoders[index - offset](value);
}

// Writes the value of a message whose case lies in `Family`.
template <MessageSet M, class Family> nlohmann::json encodeFamilyCase(const M& message) {
    constexpr std::size_t offset = detail::offsetOf<M, Family>;
    static constexpr auto encoders =
        detail::caseEncoders<M, offset>(std::make_index_sequence<Family::size>{});
    return encoders[message.index() - offset](message);
}

// Instantiates the coding of one family of a set, or after `extern` declares it instantiated elsewhere.
#define VELMORIN_FAMILY_CODING(prefix, Set, Family)                                                          \
    prefix template Set decodeFamilyCase<Set, Family, BuiltJson>(std::size_t, BuiltJson);                    \
    prefix template Set decodeFamilyCase<Set, Family, ParsedJson>(std::size_t, ParsedJson);                  \
    prefix template nlohmann::json encodeFamilyCase<Set, Family>(const Set&)

namespace detail {

// For each case of the set, its family's function.
template <class M, class In, class... Lists> constexpr auto familyDecoders(CaseFamilies<Lists...>) {
    std::array<M (*)(std::size_t, In), (Lists::size + ... + 0)> table{};
    std::size_t at = 0;
    ((std::fill_n(table.begin() + at, Lists::size, &decodeFamilyCase<M, Lists, In>), at += Lists::size), ...);
    return table;
}

template <class M, class... Lists> constexpr auto familyEncoders(CaseFamilies<Lists...>) {
    std::array<nlohmann::json (*)(const M&), (Lists::size + ... + 0)> table{};
    std::size_t at = 0;
    ((std::fill_n(table.begin() + at, Lists::size, &encodeFamilyCase<M, Lists>), at += Lists::size), ...);
    return table;
}

} // namespace detail

template <MessageSet M> nlohmann::json encodeMessage(const M& message) {
    using Cases = detail::CasesOf<M>;
    static constexpr auto encoders = detail::familyEncoders<M>(typename Cases::Families{});
    nlohmann::json object = nlohmann::json::object();
    object[std::string(Cases::nameOf(message))] = encoders[message.index()](message);
    return object;
}

// Reads the case named `name` from the value under that name. Returns none when the set has no case of
// that name; throws DecodeError, its path starting with the name, when the value does not fit the case.
template <MessageSet M, JsonInput In> std::optional<M> decodeCase(const std::string& name, In value) {
    using Cases = detail::CasesOf<M>;
    static constexpr auto decoders = detail::familyDecoders<M, In>(typename Cases::Families{});
    const auto index = Cases::indexOf(name);
    if (!index) {
        return std::nullopt;
    }
    return within(std::string_view(name), [&] { return std::optional<M>(decoders[*index](*index, value)); });
}

// Reads a message from a whole object: members that are no case name of the set (a tag) are passed
// over. Returns none unless exactly one member names a case.
template <MessageSet M> std::optional<M> decodeMessage(const nlohmann::json& object) {
    using Cases = detail::CasesOf<M>;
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
