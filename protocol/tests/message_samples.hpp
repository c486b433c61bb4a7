#pragma once
// Sample values made from the field tables, so every case of a message set gets a test value without
// a hand-written literal that could leave a field out. Two fillings: every optional present and every
// list holding two elements, or only what is required with every list empty. Values differ from field
// to field (a running counter), texts carry characters that JSON writers treat differently, or come from a
// function of the counter the caller gives (a sweep fills every text with hostile values).
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/coding/open_word.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmorin::testing {

enum class Filling { everything, requiredOnly };

class SampleMaker {
public:
    using TextOf = std::function<std::string(int64_t)>;
    explicit SampleMaker(Filling filling, TextOf text = {}) : filling_(filling), text_(std::move(text)) {}

    template <class T> T make() {
        ++counter_;
        if constexpr (std::is_same_v<T, OutsideWords>) {
            --counter_;
            return OutsideWords(make<std::string>());
        } else if constexpr (std::derived_from<T, std::string>) {
            if (text_) {
                return text_(counter_);
            }
            // A slash, a quote, a control character, non-ASCII letters and an emoji outside the BMP.
            static constexpr std::string_view pieces[] = {"a/b", "q\"\\", "tab\t", "Zoë",
                                                          "😀",   "</x>",  "\u2028"};
            return std::string(pieces[counter_ % std::size(pieces)]) + std::to_string(counter_);
        } else if constexpr (std::is_same_v<T, bool>) {
            return counter_ % 2 == 0;
        } else if constexpr (std::is_integral_v<T>) {
            // Beyond 2^53, where a writer that goes through doubles would lose digits.
            return static_cast<T>(9'007'199'254'740'993LL + counter_);
        } else if constexpr (std::is_floating_point_v<T>) {
            static constexpr double values[] = {0.1, 0.75, -0.85, 1e-05, 2.5, 1.0 / 3.0};
            return values[counter_ % std::size(values)];
        } else if constexpr (Word<T>) {
            return WordSet<T>::words[counter_ % WordSet<T>::words.size()].first;
        } else if constexpr (OpenWord<T>) {
            return T("word" + std::to_string(counter_));
        } else if constexpr (std::is_same_v<T, nlohmann::json>) {
            return nlohmann::json{{"k", counter_}};
        } else if constexpr (Record<T>) {
            T record{};
            forEachField<T>([&](const auto& f) {
                using F = typename std::remove_cvref_t<decltype(f)>::Type;
                record.*(f.member) = make<F>();
            });
            return record;
        } else {
            return makeContainer<T>();
        }
    }

private:
    template <class T> struct Tag {};

    template <class T> T makeContainer() { return makeFrom(Tag<T>{}); }

    template <class T> std::optional<T> makeFrom(Tag<std::optional<T>>) {
        if (filling_ == Filling::requiredOnly) {
            return std::nullopt;
        }
        return make<T>();
    }

    template <class T> std::vector<T> makeFrom(Tag<std::vector<T>>) {
        if (filling_ == Filling::requiredOnly) {
            return {};
        }
        std::vector<T> values;
        values.push_back(make<T>());
        values.push_back(make<T>());
        return values;
    }

    template <class T> std::map<std::string, T> makeFrom(Tag<std::map<std::string, T>>) {
        if (filling_ == Filling::requiredOnly) {
            return {};
        }
        return {{make<std::string>(), make<T>()}};
    }

    Filling filling_;
    TextOf text_;
    int64_t counter_ = 0;
};

// The case names of a group, in its order.
template <class List> struct CaseListNames;
template <class... Rows> struct CaseListNames<CaseList<Rows...>> {
    static std::vector<std::string_view> get() { return {Rows::name...}; }
};

// Calls f.template operator()<Row>() for each row of a group.
template <class List> struct ForEachCase;
template <class... Rows> struct ForEachCase<CaseList<Rows...>> {
    template <class F> static void run(F&& f) { (f.template operator()<Rows>(), ...); }
};

// The text of a record's field named by its JSON name, dotted for a field of a record in it
// ("message.chat"), or none when no text field has that name.
template <Record R> std::optional<std::string> textAt(const R& record, std::string_view path) {
    const std::size_t dot = path.find('.');
    const std::string_view head = path.substr(0, dot);
    std::optional<std::string> found;
    forEachField<R>([&](const auto& f) {
        using F = typename std::remove_cvref_t<decltype(f)>::Type;
        if (f.name != head) {
            return;
        }
        if constexpr (std::derived_from<F, std::string>) {
            if (dot == std::string_view::npos) {
                found = record.*(f.member);
            }
        } else if constexpr (Record<F>) {
            if (dot != std::string_view::npos) {
                found = textAt(record.*(f.member), path.substr(dot + 1));
            }
        }
    });
    return found;
}

} // namespace velmorin::testing
