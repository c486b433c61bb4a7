#include "protocol/records/text_limits.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin::TextLimits {

bool isCleanScalar(char32_t scalar) {
    if (scalar == U'\n' || scalar == U'\u200D') {
        return true;
    }
    using unicode::GeneralCategory;
    const GeneralCategory category = unicode::generalCategory(scalar);
    return category != GeneralCategory::Cc && category != GeneralCategory::Cf &&
           category != GeneralCategory::Zl && category != GeneralCategory::Zp;
}

bool isClean(std::string_view text) {
    for (char32_t scalar : unicode::scalars(text)) {
        if (!isCleanScalar(scalar)) {
            return false;
        }
    }
    return true;
}

bool isCleanLine(std::string_view text) {
    // Once the scalar rule has refused carriage returns and the other breaks, a line feed is the only
    // break left, and it always stands as a character of its own.
    return isClean(text) && text.find('\n') == std::string_view::npos;
}

} // namespace velmorin::TextLimits
