#ifndef VELMORIN_PROTOCOL_RECORDS_CODING_JSON_CODING_HPP
#define VELMORIN_PROTOCOL_RECORDS_CODING_JSON_CODING_HPP
// JSON coding of records, derived from their field tables. Kept out of record headers so that
// only protocol code sees the JSON library.
//
//     nlohmann::json j = encodeRecord(presence);
//     Presence p = decodeRecord<Presence>(j);      // throws DecodeError
#include "crypto/bytes.hpp"
#include "crypto/encoding/base64.hpp"
#include "protocol/records/coding/decode_error.hpp"
#include "protocol/records/coding/record.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmorin::coding {

// What a decoder reads. A value a caller built is read as it stands: its texts are checked as UTF-8
// and copied. A document straight from `readJsonText`, which the caller gives up, had its texts checked
// and its whole numbers judged by their literals while it was read, so the decoder moves its texts out
// instead of checking and copying them again.
struct BuiltJson {
    const nlohmann::json& value;
};
struct ParsedJson {
    nlohmann::json& value;
};

template <class In>
concept JsonInput = std::same_as<In, BuiltJson> || std::same_as<In, ParsedJson>;

// Decoding fails where the bad value is found, with an empty path; each level names its step as the
// error passes outward, so nothing is spent on paths while decoding succeeds.
[[noreturn]] inline void fail(DecodeError::Kind kind, std::string description) {
    throw DecodeError(kind, {}, std::move(description));
}

[[noreturn]] inline void failMissing(std::string_view name) {
    throw DecodeError(DecodeError::Kind::missingKey, {std::string(name)},
                      "missing \"" + std::string(name) + "\"");
}

[[noreturn]] inline void wrongType(const char* wanted, const nlohmann::json& value) {
    fail(DecodeError::Kind::wrongType, std::string("expected ") + wanted + ", found " + value.type_name());
}

// Runs `decode`, adding `step` (a member name or an array position) to the path of an error from it.
template <class Step, class F> decltype(auto) within(Step step, F&& decode) {
    try {
        return decode();
    } catch (DecodeError& error) {
        if constexpr (std::is_same_v<Step, std::size_t>) {
            error.addOuterStep(step);
        } else {
            error.addOuterStep(std::string(step));
        }
        throw;
    }
}

template <class T, ValueKind = valueKindOf<T>()> struct JsonCoder;

template <class T> inline constexpr bool isOptional = false;
template <class T> inline constexpr bool isOptional<std::optional<T>> = true;

template <> struct JsonCoder<std::string> {
    static nlohmann::json encode(const std::string& value) {
        if (!unicode::isValidUtf8(value)) {
            throw EncodeError("text is not valid UTF-8");
        }
        return value;
    }
    static std::string decode(BuiltJson in) {
        if (!in.value.is_string()) {
            wrongType("text", in.value);
        }
        const auto& text = in.value.get_ref<const std::string&>();
        if (!unicode::isValidUtf8(text)) {
            fail(DecodeError::Kind::invalidValue, "text is not valid UTF-8");
        }
        return text;
    }
    static std::string decode(ParsedJson in) {
        if (!in.value.is_string()) {
            wrongType("text", in.value);
        }
        return std::move(in.value.get_ref<std::string&>());
    }
};

// A byte string (crypto::Bytes) is its strict base64 text: a record lists its keys and secrets as the
// bytes they are, and the document holds the one text each has.
template <> struct JsonCoder<crypto::Bytes> {
    static nlohmann::json encode(const crypto::Bytes& value) { return crypto::base64Encode(value); }
    template <JsonInput In> static crypto::Bytes decode(In in) {
        if (!in.value.is_string()) {
            wrongType("base64 text", in.value);
        }
        auto bytes = crypto::base64Decode(in.value.template get_ref<const std::string&>());
        if (!bytes) {
            fail(DecodeError::Kind::invalidValue, "not strict base64");
        }
        return std::move(*bytes);
    }
};

// Out of line: the bytes are read where outside_bytes.hpp is, and a window's test may read records' JSON.
nlohmann::json outsideWordsJson(const OutsideWords& value);

template <> struct JsonCoder<OutsideWords> {
    static nlohmann::json encode(const OutsideWords& value) { return outsideWordsJson(value); }
    template <JsonInput In> static OutsideWords decode(In in) { return JsonCoder<std::string>::decode(in); }
};

template <> struct JsonCoder<bool> {
    static nlohmann::json encode(bool value) { return value; }
    template <JsonInput In> static bool decode(In in) {
        if (!in.value.is_boolean()) {
            wrongType("true or false", in.value);
        }
        return in.value.template get<bool>();
    }
};

template <class T> struct JsonCoder<T, ValueKind::integer> {
    static nlohmann::json encode(T value) { return static_cast<int64_t>(value); }
    template <JsonInput In> static T decode(In in) {
        const nlohmann::json& value = in.value;
        if (!value.is_number()) {
            wrongType("a whole number", value);
        }
        int64_t whole = 0;
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            whole = value.get<int64_t>();
        } else if (value.is_number_unsigned()) {
            const uint64_t u = value.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                fail(DecodeError::Kind::invalidValue, "number does not fit in 64 bits");
            }
            whole = static_cast<int64_t>(u);
        } else if constexpr (std::is_same_v<In, ParsedJson>) {
            // The reader holds every literal that is a whole 64-bit number as an integer, however it was
            // written (5.0, 5e0); a double here stands for a literal no integer field can take, even when
            // it rounds to a whole number.
            fail(DecodeError::Kind::invalidValue, "not a whole 64-bit number");
        } else {
            // A whole number written with a fraction or exponent (5.0, 5e0) is accepted.
            const double d = value.get<double>();
            if (!std::isfinite(d) || std::floor(d) != d || d < -9223372036854775808.0 ||
                d >= 9223372036854775808.0) {
                fail(DecodeError::Kind::invalidValue, "not a whole 64-bit number");
            }
            whole = static_cast<int64_t>(d);
        }
        if (whole < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (whole > 0 &&
             static_cast<uint64_t>(whole) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
            fail(DecodeError::Kind::invalidValue, "number out of range");
        }
        return static_cast<T>(whole);
    }
};

template <> struct JsonCoder<double> {
    static nlohmann::json encode(double value) {
        if (!std::isfinite(value)) {
            throw EncodeError("number is not finite");
        }
        return value;
    }
    template <JsonInput In> static double decode(In in) {
        if (!in.value.is_number()) {
            wrongType("a number", in.value);
        }
        return in.value.template get<double>();
    }
};

template <class E> struct JsonCoder<E, ValueKind::word> {
    static nlohmann::json encode(E value) { return std::string(wordOf(value)); }
    template <JsonInput In> static E decode(In in) {
        if (!in.value.is_string()) {
            wrongType("a word", in.value);
        }
        const auto& text = in.value.template get_ref<const std::string&>();
        const auto word = fromWord<E>(text);
        if (!word) {
            fail(DecodeError::Kind::invalidValue, "unknown word \"" + text + "\"");
        }
        return *word;
    }
};

template <class T> struct JsonCoder<std::optional<T>, ValueKind::plain> {
    static nlohmann::json encode(const std::optional<T>& value) {
        return value ? JsonCoder<T>::encode(*value) : nlohmann::json();
    }
    template <JsonInput In> static std::optional<T> decode(In in) {
        if (in.value.is_null()) {
            return std::nullopt;
        }
        return JsonCoder<T>::decode(in);
    }
};

template <class T> struct JsonCoder<std::vector<T>, ValueKind::plain> {
    static nlohmann::json encode(const std::vector<T>& value) {
        nlohmann::json array = nlohmann::json::array();
        for (const T& element : value) {
            array.push_back(JsonCoder<T>::encode(element));
        }
        return array;
    }
    template <JsonInput In> static std::vector<T> decode(In in) {
        if (!in.value.is_array()) {
            wrongType("an array", in.value);
        }
        std::vector<T> out;
        out.reserve(in.value.size());
        for (std::size_t i = 0; i < in.value.size(); ++i) {
            out.push_back(within(i, [&] { return JsonCoder<T>::decode(In{in.value[i]}); }));
        }
        return out;
    }
};

template <class T> struct JsonCoder<std::map<std::string, T>, ValueKind::plain> {
    static nlohmann::json encode(const std::map<std::string, T>& value) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, element] : value) {
            object[key] = JsonCoder<T>::encode(element);
        }
        return object;
    }
    template <JsonInput In> static std::map<std::string, T> decode(In in) {
        if (!in.value.is_object()) {
            wrongType("an object", in.value);
        }
        using Members = std::conditional_t<std::is_same_v<In, ParsedJson>, nlohmann::json::object_t,
                                           const nlohmann::json::object_t>;
        std::map<std::string, T> out;
        for (auto& member : in.value.template get_ref<Members&>()) {
            out.emplace(member.first, within(std::string_view(member.first),
                                             [&] { return JsonCoder<T>::decode(In{member.second}); }));
        }
        return out;
    }
};

// A member that carries any JSON value as it is.
template <> struct JsonCoder<nlohmann::json> {
    static nlohmann::json encode(const nlohmann::json& value) { return value; }
    static nlohmann::json decode(BuiltJson in) { return in.value; }
    static nlohmann::json decode(ParsedJson in) { return std::move(in.value); }
};

template <class R> struct JsonCoder<R, ValueKind::record> {
    static nlohmann::json encode(const R& value) {
        nlohmann::json object = nlohmann::json::object();
        forEachField<R>([&](const auto& f) {
            using T = typename std::remove_cvref_t<decltype(f)>::Type;
            nlohmann::json member = JsonCoder<T>::encode(value.*(f.member));
            if (!member.is_null()) {
                object[std::string(f.name)] = std::move(member);
            }
        });
        return object;
    }
    template <JsonInput In> static R decode(In in) {
        if (!in.value.is_object()) {
            wrongType("an object", in.value);
        }
        R record{};
        forEachField<R>([&](const auto& f) {
            using T = typename std::remove_cvref_t<decltype(f)>::Type;
            const auto it = in.value.find(f.name);
            if (it == in.value.end()) {
                if constexpr (!isOptional<T>) {
                    failMissing(f.name);
                }
                return;
            }
            within(f.name, [&] {
                if constexpr (!isOptional<T>) {
                    if (it->is_null()) {
                        wrongType("a value", *it);
                    }
                }
                record.*(f.member) = JsonCoder<T>::decode(In{*it});
            });
        });
        return record;
    }
};

} // namespace velmorin::coding

namespace velmorin {

template <class T> nlohmann::json encodeValue(const T& value) {
    return coding::JsonCoder<T>::encode(value);
}

template <class T> T decodeValue(const nlohmann::json& value) {
    return coding::JsonCoder<T>::decode(coding::BuiltJson{value});
}

template <Record R> nlohmann::json encodeRecord(const R& record) {
    return encodeValue(record);
}

template <Record R> R decodeRecord(const nlohmann::json& value) {
    return decodeValue<R>(value);
}

} // namespace velmorin

#endif // VELMORIN_PROTOCOL_RECORDS_CODING_JSON_CODING_HPP
