/*
 * Cuts unwanted characters from both ends of a text: by Unicode scalar through trimScalars() where
 * a character's class decides, by byte in characters(), where the caller lists them.
 */
#include "oscar/text/trim.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin::text_trim {
namespace {

template <typename Predicate> std::string trimScalars(std::string_view text, Predicate drop) {
    const std::u32string chars = unicode::scalars(text);
    std::size_t first = 0;
    std::size_t last = chars.size();
    while (first < last && drop(chars[first])) {
        ++first;
    }
    // When every scalar was dropped above, first equals last already, so this loop doesn't run and
    // the result is empty.
    while (last > first && drop(chars[last - 1])) {
        --last;
    }
    return unicode::fromScalars(std::u32string_view(chars).substr(first, last - first));
}

} // namespace

std::string whitespaceAndNewlines(std::string_view text) {
    return trimScalars(text, [](char32_t c) { return unicode::isWhiteSpace(c); });
}

std::string spaceSeparators(std::string_view text) {
    return trimScalars(text, [](char32_t c) {
        return c == U'\t' || unicode::generalCategory(c) == unicode::GeneralCategory::Zs;
    });
}

std::string characters(std::string_view text, std::string_view set) {
    const auto first = text.find_first_not_of(set);
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(set) - first + 1));
}

std::optional<std::string> nonBlank(std::optional<std::string> text) {
    // Only the test uses the trimmed copy: a text that isn't blank comes back with its surrounding
    // white space.
    if (text && whitespaceAndNewlines(*text).empty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace velmorin::text_trim
