#pragma once
// Link prefixes are ASCII, and no letter but an ASCII one folds to one of their letters: a text is
// compared with one in place, its ASCII letters in any case, with no folded copy of the text made.
#include <algorithm>
#include <string_view>

namespace velmorin::unicode {

// True when `text` starts with the lower-case ASCII `prefix` in any letter case.
inline bool startsWithAsciiFolded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char c) {
               return p == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
           });
}

} // namespace velmorin::unicode
