#ifndef VELMORIN_PROTOCOL_RECORDS_CODING_RECORD_HPP
#define VELMORIN_PROTOCOL_RECORDS_CODING_RECORD_HPP
// The record mechanism: a record is a plain struct that lists its fields once, in declaration order,
//
//     struct Presence {
//         std::string name;
//         std::optional<int64_t> number;
//         static constexpr auto fields() {
//             return Fields{field("name", &Presence::name), field("number", &Presence::number)};
//         }
//     };
//
// and gets equality (texts compare as canonically equivalent Unicode) and hashing from that table here,
// and JSON coding from records/coding/json_coding.hpp. Closed word sets specialise WordSet<E>.
// The table is a plain aggregate rather than a std::tuple: every file that includes a record parses
// its table, and a tuple's constructors cost far more to compile than an aggregate's initialisation.
#include "protocol/records/outside_words.hpp"
#include "protocol/unicode/unicode.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmorin {

template <class R, class T> struct Field {
    using Record = R;
    using Type = T;
    std::string_view name;
    T R::*member;
};

template <class R, class T> constexpr Field<R, T> field(std::string_view name, T R::*member) {
    return Field<R, T>{name, member};
}

namespace detail {
template <std::size_t I, class F> struct FieldSlot { F field; };
template <class Indices, class... F> struct FieldSlots;
template <std::size_t... I, class... F>
struct FieldSlots<std::index_sequence<I...>, F...> : FieldSlot<I, F>... {};
} // namespace detail

// A record's field table: Fields{field("name", &R::name), ...}, or Fields{} for a record without fields.
template <class... F> struct Fields : detail::FieldSlots<std::index_sequence_for<F...>, F...> {
    static constexpr std::size_t size = sizeof...(F);
};
template <class... F> Fields(F...) -> Fields<F...>;

template <class R>
concept Record = requires {
    R::fields();
};

// A closed word set: specialise with
//     template <> struct WordSet<Status> {
//         static constexpr std::array words{std::pair{Status::online, std::string_view{"online"}}, ...};
//     };
// The array's order is the set's fixed order.
template <class E> struct WordSet;

template <class E>
concept Word = std::is_enum_v<E> && requires {
    WordSet<E>::words;
};

template <Word E> constexpr std::string_view wordOf(E value) {
    for (const auto& [candidate, word] : WordSet<E>::words) {
        if (candidate == value) {
            return word;
        }
    }
    return {};
}

template <Word E> constexpr std::optional<E> fromWord(std::string_view word) {
    for (const auto& [candidate, text] : WordSet<E>::words) {
        if (text == word) {
            return candidate;
        }
    }
    return std::nullopt;
}

template <Word E> constexpr auto allWords() {
    std::array<E, WordSet<E>::words.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = WordSet<E>::words[i].first;
    }
    return values;
}

namespace detail {
template <std::size_t... I, class... Fs, class F>
constexpr void visitFields(const FieldSlots<std::index_sequence<I...>, Fs...>& table, F& f) {
    (f(static_cast<const FieldSlot<I, Fs>&>(table).field), ...);
}
} // namespace detail

// Calls f(field) for each field of R in declaration order.
template <Record R, class F> constexpr void forEachField(F&& f) {
    detail::visitFields(R::fields(), f);
}

namespace coding {

// Which partial specialization of ValueTraits and JsonCoder takes a type. Each kind has a pattern of its
// own rather than a constraint on one shared pattern: GCC gives the members of a second constrained
// partial specialization of one pattern internal linkage, so every file kept its own copy of the code of
// every record it used and none could be compiled once for all.
enum class ValueKind { plain, integer, word, record };

template <class T> constexpr ValueKind valueKindOf() {
    if constexpr (Record<T>) {
        return ValueKind::record;
    } else if constexpr (Word<T>) {
        return ValueKind::word;
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return ValueKind::integer;
    } else {
        return ValueKind::plain;
    }
}

inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T, ValueKind = valueKindOf<T>()> struct ValueTraits {
    static bool equal(const T& a, const T& b) { return a == b; }
    static void hash(std::size_t& seed, const T& value) { hashCombine(seed, std::hash<T>{}(value)); }
};

template <> struct ValueTraits<std::string> {
    static bool equal(const std::string& a, const std::string& b) { return unicode::canonicallyEqual(a, b); }
    static void hash(std::size_t& seed, const std::string& value) {
        hashCombine(seed, unicode::canonicalHash(value));
    }
};

template <> struct ValueTraits<OutsideWords> {
    static bool equal(const OutsideWords& a, const OutsideWords& b) { return a.canonicallyEqual(b); }
    static void hash(std::size_t& seed, const OutsideWords& value) {
        hashCombine(seed, value.canonicalHash());
    }
};

template <> struct ValueTraits<double> {
    static bool equal(double a, double b) { return a == b; }
    static void hash(std::size_t& seed, double value) {
        // 0.0 and -0.0 are equal, so they must hash alike.
        hashCombine(seed, value == 0.0 ? 0 : std::hash<double>{}(value));
    }
};

template <class E> struct ValueTraits<E, ValueKind::word> {
    static bool equal(E a, E b) { return a == b; }
    static void hash(std::size_t& seed, E value) {
        hashCombine(seed, std::hash<std::string_view>{}(wordOf(value)));
    }
};

template <class T> struct ValueTraits<std::optional<T>, ValueKind::plain> {
    static bool equal(const std::optional<T>& a, const std::optional<T>& b) {
        if (a.has_value() != b.has_value()) {
            return false;
        }
        return !a.has_value() || ValueTraits<T>::equal(*a, *b);
    }
    static void hash(std::size_t& seed, const std::optional<T>& value) {
        hashCombine(seed, value.has_value() ? 1 : 0);
        if (value) {
            ValueTraits<T>::hash(seed, *value);
        }
    }
};

template <class T> struct ValueTraits<std::vector<T>, ValueKind::plain> {
    static bool equal(const std::vector<T>& a, const std::vector<T>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!ValueTraits<T>::equal(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    static void hash(std::size_t& seed, const std::vector<T>& value) {
        hashCombine(seed, value.size());
        for (const T& element : value) {
            ValueTraits<T>::hash(seed, element);
        }
    }
};

template <class T> struct ValueTraits<std::map<std::string, T>, ValueKind::plain> {
    static bool equal(const std::map<std::string, T>& a, const std::map<std::string, T>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        // Keys compare as canonically equivalent texts, like every other text.
        std::map<std::string, const T*> normalized;
        for (const auto& [key, value] : b) {
            normalized.emplace(unicode::nfc(key), &value);
        }
        for (const auto& [key, value] : a) {
            auto it = normalized.find(unicode::nfc(key));
            if (it == normalized.end() || !ValueTraits<T>::equal(value, *it->second)) {
                return false;
            }
        }
        return true;
    }
    static void hash(std::size_t& seed, const std::map<std::string, T>& value) {
        // Entries are summed so that the result does not depend on their order.
        std::size_t combined = 0;
        for (const auto& [key, element] : value) {
            std::size_t entry = unicode::canonicalHash(key);
            ValueTraits<T>::hash(entry, element);
            combined += entry;
        }
        hashCombine(seed, value.size());
        hashCombine(seed, combined);
    }
};

template <class R> struct ValueTraits<R, ValueKind::record> {
    static bool equal(const R& a, const R& b) {
        bool same = true;
        forEachField<R>([&](const auto& f) {
            using T = typename std::remove_cvref_t<decltype(f)>::Type;
            same = same && ValueTraits<T>::equal(a.*(f.member), b.*(f.member));
        });
        return same;
    }
    static void hash(std::size_t& seed, const R& value) {
        forEachField<R>([&](const auto& f) {
            using T = typename std::remove_cvref_t<decltype(f)>::Type;
            ValueTraits<T>::hash(seed, value.*(f.member));
        });
    }
};

} // namespace coding

// Equality and hashing of every record come from its field table.
template <Record R> bool operator==(const R& a, const R& b) {
    return coding::ValueTraits<R>::equal(a, b);
}

template <Record R> std::size_t recordHash(const R& value) {
    std::size_t seed = 0;
    coding::ValueTraits<R>::hash(seed, value);
    return seed;
}

} // namespace velmorin

template <velmorin::Record R> struct std::hash<R> {
    std::size_t operator()(const R& value) const { return velmorin::recordHash(value); }
};

#endif // VELMORIN_PROTOCOL_RECORDS_CODING_RECORD_HPP
