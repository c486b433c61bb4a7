#pragma once
// Message number n of any case of a message set, made from its field table: every optional present,
// every list and map holding one element, numbers and texts that differ from message to message, so
// that each message carries new ids and names. A text field named after a place the member has open
// (a room, a group chat) names that place instead, so the messages land where the windows are. With a
// text length, every other text goes on in one word to that many characters: a hostile server's names,
// titles and messages.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/coding/open_word.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmorin::bench {

// What the texts of message n name: the open places by their field names, anything else anew.
struct OpenPlaces {
    std::map<std::string, std::string, std::less<>> byField;
};

class CatalogueMessage {
public:
    CatalogueMessage(int64_t number, const OpenPlaces& places, std::size_t textLength = 0,
                     std::string_view textFill = "w")
        : number_(number), places_(places), textLength_(textLength), textFill_(textFill) {}

    template <class T> T make(std::string_view field = {}) {
        if constexpr (std::is_same_v<T, OutsideWords>) {
            return OutsideWords(make<std::string>(field));
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (const auto place = places_.byField.find(field); place != places_.byField.end()) {
                return place->second;
            }
            std::string text = std::string(field.empty() ? "item" : field) + std::to_string(number_);
            while (text.size() < textLength_) {
                text += textFill_.substr(0, textLength_ - text.size());
            }
            return text;
        } else if constexpr (std::is_same_v<T, bool>) {
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(1'000 + number_);
        } else if constexpr (std::is_floating_point_v<T>) {
            return 0.5;
        } else if constexpr (Word<T>) {
            return WordSet<T>::words.front().first;
        } else if constexpr (OpenWord<T>) {
            return T(std::string(field) + std::to_string(number_));
        } else if constexpr (std::is_same_v<T, nlohmann::json>) {
            return nlohmann::json{{"n", number_}};
        } else if constexpr (Record<T>) {
            T record{};
            forEachField<T>([&](const auto& f) {
                using F = typename std::remove_cvref_t<decltype(f)>::Type;
                record.*(f.member) = make<F>(f.name);
            });
            return record;
        } else {
            return makeFrom(Tag<T>{}, field);
        }
    }

private:
    template <class T> struct Tag {};

    template <class T> std::optional<T> makeFrom(Tag<std::optional<T>>, std::string_view field) {
        return make<T>(field);
    }
    template <class T> std::vector<T> makeFrom(Tag<std::vector<T>>, std::string_view field) {
        return {make<T>(field)};
    }
    template <class T>
    std::map<std::string, T> makeFrom(Tag<std::map<std::string, T>>, std::string_view field) {
        return {{make<std::string>(field), make<T>(field)}};
    }

    int64_t number_;
    const OpenPlaces& places_;
    std::size_t textLength_;
    std::string_view textFill_;
};

// Calls f.template operator()<Row>() for every row of a joined table's families, family by family
// (ForEachRow<ServerCases::Families>): a case joins by being in its family's group.
template <class Families> struct ForEachRow;
template <class... Rows> struct ForEachRow<CaseList<Rows...>> {
    template <class F> static void run(F& f) { (f.template operator()<Rows>(), ...); }
};
template <class... Lists> struct ForEachRow<CaseFamilies<Lists...>> {
    template <class F> static void run(F&& f) { (ForEachRow<Lists>::run(f), ...); }
};

} // namespace velmorin::bench
