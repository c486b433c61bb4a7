#ifndef VELMORIN_PROTOCOL_RECORDS_OUTSIDE_BYTES_HPP
#define VELMORIN_PROTOCOL_RECORDS_OUTSIDE_BYTES_HPP
// The bytes of outside words, for the program's logic: to compare, key, code, log and bound them. A
// window has no use for them: it shows outside words through its text calls, in their shape
// (app/widgets/text/), so the application's files are built with VELMORIN_WINDOWS and can't include
// this header.
#ifdef VELMORIN_WINDOWS
#error "A window shows outside words in their shape (app/widgets/text/text.hpp), never their bytes"
#endif
#include "protocol/records/outside_words.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace velmorin {

struct OutsideBytes {
    static const std::string& of(const OutsideWords& words) { return words.bytes_; }
    static std::string& of(OutsideWords& words) { return words.bytes_; }
};

// The UTF-8 the outside words are.
inline const std::string& utf8Of(const OutsideWords& words) {
    return OutsideBytes::of(words);
}
inline std::string& utf8Of(OutsideWords& words) {
    return OutsideBytes::of(words);
}
inline std::string utf8Of(OutsideWords&& words) {
    return std::move(OutsideBytes::of(words));
}
// The bytes of outside words that may be missing, or `otherwise`.
inline std::string utf8Or(const std::optional<OutsideWords>& words, std::string_view otherwise = {}) {
    return words ? OutsideBytes::of(*words) : std::string(otherwise);
}
inline std::optional<std::string> utf8Of(const std::optional<OutsideWords>& words) {
    return words ? std::optional(OutsideBytes::of(*words)) : std::nullopt;
}

// Joined to other bytes, as a log line or a key is; only where this header is, so never in a window.
inline std::string operator+(const std::string& first, const OutsideWords& second) {
    return first + OutsideBytes::of(second);
}
inline std::string operator+(const OutsideWords& first, const std::string& second) {
    return OutsideBytes::of(first) + second;
}
inline std::string operator+(const char* first, const OutsideWords& second) {
    return first + OutsideBytes::of(second);
}
inline std::string operator+(const OutsideWords& first, const char* second) {
    return OutsideBytes::of(first) + second;
}
inline std::string& operator+=(std::string& text, const OutsideWords& more) {
    return text += OutsideBytes::of(more);
}
inline std::ostream& operator<<(std::ostream& out, const OutsideWords& words) {
    return out << OutsideBytes::of(words);
}

} // namespace velmorin

#endif // VELMORIN_PROTOCOL_RECORDS_OUTSIDE_BYTES_HPP
