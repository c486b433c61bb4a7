#include "clientkit/text/character.hpp"

#include "protocol/unicode/unicode.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmorin::character {

char32_t firstScalar(std::string_view character) {
    if (character.empty()) {
        return U'\0';
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
    const auto length = static_cast<int32_t>(character.size());
    int32_t i = 0;
    UChar32 scalar = 0;
    U8_NEXT_OR_FFFD(bytes, i, length, scalar);
    return static_cast<char32_t>(scalar);
}

bool isWhiteSpace(std::string_view character) {
    return !character.empty() && unicode::isWhiteSpace(firstScalar(character));
}

bool isLetterOrDigit(std::string_view character) {
    using unicode::GeneralCategory;
    static constexpr std::array letterOrDigit{GeneralCategory::Lu, GeneralCategory::Ll, GeneralCategory::Lt,
                                              GeneralCategory::Lm, GeneralCategory::Lo, GeneralCategory::Nd};
    const GeneralCategory category = unicode::generalCategory(firstScalar(character));
    return std::find(letterOrDigit.begin(), letterOrDigit.end(), category) != letterOrDigit.end();
}

} // namespace velmorin::character
