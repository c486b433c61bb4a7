#pragma once
// What two texts that caseInsensitiveEqual takes as one share: folded and composed, or for ASCII only
// lowered. The key of every set or map of names that ignores case, so that a look-up costs one key.
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace velmorin::unicode {

inline std::string caselessKey(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lowered(text);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return lowered;
    }
    return nfc(caseFolded(nfc(text)));
}

} // namespace velmorin::unicode
