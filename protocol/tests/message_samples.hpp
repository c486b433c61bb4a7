#pragma once
// Samples of message cases made from their field tables, so a test covers every case without a
// hand-written value for each: a full sample fills every field (optionals present, lists of two),
// a bare one leaves every optional out and every list empty. Texts hold characters the writer must
// treat with care (a non-ASCII letter, "/", a quote, a control character, an emoji).
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/coding/open_word.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmorin::testing {

enum class SampleKind { full, bare };

class Sampler {
public:
    explicit Sampler(SampleKind kind) : kind_(kind) {}

    template <class T> T make() {
        ++counter_;
        if constexpr (std::is_same_v<T, std::string>) {
            static constexpr std::string_view texts[] = {"Zoë/ада", "a\"b\\c\td", "x\u0001😀", "</b> & 'q'"};
            return std::string(texts[counter_ % std::size(texts)]) + std::to_string(counter_);
        } else if constexpr (std::is_same_v<T, bool>) {
            // Alternates, so false travels as well as true.
            return counter_ % 2 == 0;
        } else if constexpr (std::is_integral_v<T>) {
            // Now and then a number too large for a double to hold exactly.
            if constexpr (sizeof(T) == 8 && std::is_signed_v<T>) {
                if (counter_ % 5 == 0) {
                    return T{9'007'199'254'740'993};
                }
            }
            return static_cast<T>(counter_ * 7);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(counter_) + 0.25;
        } else if constexpr (Word<T>) {
            return WordSet<T>::words[counter_ % WordSet<T>::words.size()].first;
        } else if constexpr (OpenWord<T>) {
            return T("word" + std::to_string(counter_));
        } else if constexpr (IsOptional<T>::value) {
            if (kind_ == SampleKind::bare) {
                return T{};
            }
            return T(make<typename T::value_type>());
        } else if constexpr (IsVector<T>::value) {
            T list;
            if (kind_ == SampleKind::full) {
                list.push_back(make<typename T::value_type>());
                list.push_back(make<typename T::value_type>());
            }
            return list;
        } else if constexpr (IsMap<T>::value) {
            T map;
            if (kind_ == SampleKind::full) {
                map.emplace(make<std::string>(), make<typename T::mapped_type>());
            }
            return map;
        } else {
            static_assert(Record<T>, "no sample for this type");
            T record{};
            forEachField<T>([&](const auto& f) {
                using F = typename std::remove_cvref_t<decltype(f)>::Type;
                record.*(f.member) = make<F>();
            });
            return record;
        }
    }

private:
    template <class T> struct IsOptional : std::false_type {};
    template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
    template <class T> struct IsVector : std::false_type {};
    template <class T> struct IsVector<std::vector<T>> : std::true_type {};
    template <class T> struct IsMap : std::false_type {};
    template <class T> struct IsMap<std::map<std::string, T>> : std::true_type {};

    SampleKind kind_;
    int64_t counter_ = 0;
};

// A case's key set as the catalogue writes it: each label in field order, an optional one marked "?".
template <Record R> std::string keySet() {
    std::string text;
    forEachField<R>([&](const auto& f) {
        using F = typename std::remove_cvref_t<decltype(f)>::Type;
        if (!text.empty()) {
            text += ' ';
        }
        text += f.name;
        if constexpr (coding::isOptional<F>) {
            text += '?';
        }
    });
    return text;
}

// Calls f.template operator()<Row>() for every row of a group of cases.
template <class... Rows, class F> void forEachCase(CaseList<Rows...>, F&& f) {
    (f.template operator()<Rows>(), ...);
}

} // namespace velmorin::testing
