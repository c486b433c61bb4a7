#pragma once
// JSON coding of records, derived from their field tables. Kept out of record headers so that
// only protocol code sees the JSON library.
//
//     nlohmann::json j = encodeRecord(presence);
//     Presence p = decodeRecord<Presence>(j);      // throws DecodeError
#include "protocol/records/coding/decode_error.hpp"
#include "protocol/records/coding/record.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace velmorin::coding {

// The path of the value being decoded, kept on the way down so errors can name it.
class DecodePath {
public:
    void push(DecodeError::PathItem item) { items_.push_back(std::move(item)); }
    void pop() { items_.pop_back(); }
    [[noreturn]] void fail(DecodeError::Kind kind, std::string description) const {
        throw DecodeError(kind, items_, std::move(description));
    }
    [[noreturn]] void failMissing(const std::string& name) const {
        auto path = items_;
        path.emplace_back(name);
        throw DecodeError(DecodeError::Kind::missingKey, std::move(path), "missing \"" + name + "\"");
    }

private:
    std::vector<DecodeError::PathItem> items_;
};

inline std::string jsonTypeName(const nlohmann::json& value) { return value.type_name(); }

[[noreturn]] inline void wrongType(const DecodePath& path, const char* wanted, const nlohmann::json& value) {
    path.fail(DecodeError::Kind::wrongType, std::string("expected ") + wanted + ", found " + jsonTypeName(value));
}

template <class T>
struct JsonCoder;

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <>
struct JsonCoder<std::string> {
    static nlohmann::json encode(const std::string& value) {
        if (!unicode::isValidUtf8(value)) {
            throw EncodeError("text is not valid UTF-8");
        }
        return value;
    }
    static std::string decode(const nlohmann::json& value, DecodePath& path) {
        if (!value.is_string()) {
            wrongType(path, "text", value);
        }
        const auto& text = value.get_ref<const std::string&>();
        if (!unicode::isValidUtf8(text)) {
            path.fail(DecodeError::Kind::invalidValue, "text is not valid UTF-8");
        }
        return text;
    }
};

template <>
struct JsonCoder<bool> {
    static nlohmann::json encode(bool value) { return value; }
    static bool decode(const nlohmann::json& value, DecodePath& path) {
        if (!value.is_boolean()) {
            wrongType(path, "true or false", value);
        }
        return value.get<bool>();
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct JsonCoder<T> {
    static nlohmann::json encode(T value) { return static_cast<int64_t>(value); }
    static T decode(const nlohmann::json& value, DecodePath& path) {
        if (!value.is_number()) {
            wrongType(path, "a whole number", value);
        }
        int64_t whole = 0;
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            whole = value.get<int64_t>();
        } else if (value.is_number_unsigned()) {
            const uint64_t u = value.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                path.fail(DecodeError::Kind::invalidValue, "number does not fit in 64 bits");
            }
            whole = static_cast<int64_t>(u);
        } else {
            // A whole number written with a fraction or exponent (5.0, 5e0) is accepted.
            const double d = value.get<double>();
            if (!std::isfinite(d) || std::floor(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
                path.fail(DecodeError::Kind::invalidValue, "not a whole 64-bit number");
            }
            whole = static_cast<int64_t>(d);
        }
        if (whole < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (whole > 0 && static_cast<uint64_t>(whole) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
            path.fail(DecodeError::Kind::invalidValue, "number out of range");
        }
        return static_cast<T>(whole);
    }
};

template <>
struct JsonCoder<double> {
    static nlohmann::json encode(double value) {
        if (!std::isfinite(value)) {
            throw EncodeError("number is not finite");
        }
        return value;
    }
    static double decode(const nlohmann::json& value, DecodePath& path) {
        if (!value.is_number()) {
            wrongType(path, "a number", value);
        }
        return value.get<double>();
    }
};

template <Word E>
struct JsonCoder<E> {
    static nlohmann::json encode(E value) { return std::string(wordOf(value)); }
    static E decode(const nlohmann::json& value, DecodePath& path) {
        if (!value.is_string()) {
            wrongType(path, "a word", value);
        }
        const auto word = fromWord<E>(value.get_ref<const std::string&>());
        if (!word) {
            path.fail(DecodeError::Kind::invalidValue, "unknown word \"" + value.get<std::string>() + "\"");
        }
        return *word;
    }
};

template <class T>
struct JsonCoder<std::optional<T>> {
    static nlohmann::json encode(const std::optional<T>& value) {
        return value ? JsonCoder<T>::encode(*value) : nlohmann::json();
    }
    static std::optional<T> decode(const nlohmann::json& value, DecodePath& path) {
        if (value.is_null()) {
            return std::nullopt;
        }
        return JsonCoder<T>::decode(value, path);
    }
};

template <class T>
struct JsonCoder<std::vector<T>> {
    static nlohmann::json encode(const std::vector<T>& value) {
        nlohmann::json array = nlohmann::json::array();
        for (const T& element : value) {
            array.push_back(JsonCoder<T>::encode(element));
        }
        return array;
    }
    static std::vector<T> decode(const nlohmann::json& value, DecodePath& path) {
        if (!value.is_array()) {
            wrongType(path, "an array", value);
        }
        std::vector<T> out;
        out.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            path.push(i);
            out.push_back(JsonCoder<T>::decode(value[i], path));
            path.pop();
        }
        return out;
    }
};

template <class T>
struct JsonCoder<std::map<std::string, T>> {
    static nlohmann::json encode(const std::map<std::string, T>& value) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, element] : value) {
            object[key] = JsonCoder<T>::encode(element);
        }
        return object;
    }
    static std::map<std::string, T> decode(const nlohmann::json& value, DecodePath& path) {
        if (!value.is_object()) {
            wrongType(path, "an object", value);
        }
        std::map<std::string, T> out;
        for (const auto& [key, element] : value.items()) {
            path.push(key);
            out.emplace(key, JsonCoder<T>::decode(element, path));
            path.pop();
        }
        return out;
    }
};

// A member that carries any JSON value as it is.
template <>
struct JsonCoder<nlohmann::json> {
    static nlohmann::json encode(const nlohmann::json& value) { return value; }
    static nlohmann::json decode(const nlohmann::json& value, DecodePath&) { return value; }
};

template <Record R>
struct JsonCoder<R> {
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
    static R decode(const nlohmann::json& value, DecodePath& path) {
        if (!value.is_object()) {
            wrongType(path, "an object", value);
        }
        R record{};
        forEachField<R>([&](const auto& f) {
            using T = typename std::remove_cvref_t<decltype(f)>::Type;
            const std::string name(f.name);
            const auto it = value.find(name);
            if (it == value.end()) {
                if constexpr (!isOptional<T>) {
                    path.failMissing(name);
                }
                return;
            }
            if constexpr (!isOptional<T>) {
                if (it->is_null()) {
                    path.push(name);
                    wrongType(path, "a value", *it);
                }
            }
            path.push(name);
            record.*(f.member) = JsonCoder<T>::decode(*it, path);
            path.pop();
        });
        return record;
    }
};

} // namespace velmorin::coding

namespace velmorin {

template <class T>
nlohmann::json encodeValue(const T& value) {
    return coding::JsonCoder<T>::encode(value);
}

template <class T>
T decodeValue(const nlohmann::json& value) {
    coding::DecodePath path;
    return coding::JsonCoder<T>::decode(value, path);
}

template <Record R>
nlohmann::json encodeRecord(const R& record) {
    return encodeValue(record);
}

template <Record R>
R decodeRecord(const nlohmann::json& value) {
    return decodeValue<R>(value);
}

} // namespace velmorin
