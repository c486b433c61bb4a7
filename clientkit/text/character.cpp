/*
 * Both tests reduce their argument to one scalar through firstScalar and ask the unicode functions
 * about that alone, so nothing after the first scalar changes the answer.
 */
#include "clientkit/text/character.hpp"

#include "protocol/unicode/first_scalar.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <array>

namespace velmorin::character {

char32_t firstScalar(std::string_view character) {
    return unicode::firstScalar(character);
}

bool isWhiteSpace(std::string_view character) {
    return !character.empty() && unicode::isWhiteSpace(firstScalar(character));
}

bool isLetterOrDigit(std::string_view character) {
    using unicode::GeneralCategory;
    static constexpr std::array letterOrDigit{GeneralCategory::Lu, GeneralCategory::Ll, GeneralCategory::Lt,
                                              GeneralCategory::Lm, GeneralCategory::Lo, GeneralCategory::Nd};
    // Empty text gives U+0000, a control character outside the six categories, so it needs no
    // check of its own.
    const GeneralCategory category = unicode::generalCategory(firstScalar(character));
    return std::find(letterOrDigit.begin(), letterOrDigit.end(), category) != letterOrDigit.end();
}

} // namespace velmorin::character
