// The readability rules of colorways: contrast, its display, and the check of a whole colorway.
#include "protocol/records/appearance/appearance.hpp"
#include "protocol/records/appearance/color_text.hpp"
#include "protocol/records/appearance/colorway.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/unicode.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

// Scales channels from 0 to 255 into fractions from 0 to 1, so 51 becomes 0.2.
ReadableColor::Components components(RGB color) {
    return {color.red / 255.0, color.green / 255.0, color.blue / 255.0};
}

// Space separators and tab; line breaks stay so that the clean-line test sees them.
bool isTrimmed(char32_t scalar) {
    return scalar == U'\t' || unicode::generalCategory(scalar) == unicode::GeneralCategory::Zs;
}

// Trims whole scalars rather than bytes. For tab, space, "Sea", space, first stops at 2 and last
// at 5, leaving three scalars. A name of spaces alone ends with first equal to last and gives an
// empty text.
std::string trimmedName(std::string_view name) {
    const std::u32string scalars = unicode::scalars(name);
    std::size_t first = 0;
    std::size_t last = scalars.size();
    while (first < last && isTrimmed(scalars[first])) {
        ++first;
    }
    while (last > first && isTrimmed(scalars[last - 1])) {
        --last;
    }
    return unicode::fromScalars(std::u32string_view(scalars).substr(first, last - first));
}

// The first pair of the palette that reads below its minimum, as a sentence.
std::optional<std::string> unreadable(const Palette& palette, std::optional<std::string_view> mode) {
    for (const Colorway::Pair& pair : Colorway::pairs) {
        const double ratio = Colorway::contrast(palette.*(pair.text), palette.*(pair.on));
        // The exact ratio is compared, not the shown one, and the search stops at the first
        // failing pair, so the order of the pairs decides which is reported.
        if (pair.minimum > ratio) {
            const std::string where = mode ? fmt::format(" in {} mode", *mode) : std::string();
            // The sentence knows two minimums: 3.0 prints as "3" and anything else as "4.5". A
            // pair with another minimum needs this text changed as well.
            return fmt::format("{} is hard to read{} (contrast {}, needs {}).", pair.what, where,
                               Colorway::shown(ratio), pair.minimum == 3.0 ? "3" : "4.5");
        }
    }
    return std::nullopt;
}

// Form is checked before contrast, because contrast answers 1.0 for a colour it cannot read and
// the user would be told about readability instead of the malformed value. namesMode affects only
// the contrast sentence.
std::optional<std::string> paletteProblem(const Palette& palette, std::string_view modeWord, bool namesMode) {
    for (const auto& [name, value] : palette.all()) {
        if (!Colorway::isHex(value)) {
            return fmt::format("{} in {} mode isn't a #rrggbb color.", name, modeWord);
        }
    }
    return unreadable(palette, namesMode ? std::optional(modeWord) : std::nullopt);
}

} // namespace

bool Colorway::isHex(std::string_view text) {
    return isWellFormedColor(text);
}

double Colorway::contrast(std::string_view a, std::string_view b) {
    const auto first = colorValue(a);
    const auto second = colorValue(b);
    if (!first || !second) {
        // 1.0 is the ratio of two equal colours, the lowest there is, so an unreadable value fails
        // any higher minimum.
        return 1.0;
    }
    return ReadableColor::contrast(components(*first), components(*second));
}

// Cuts to one decimal instead of rounding, so a failing ratio never appears to meet its minimum:
// 2.97 shows as "2.9", not "3". A whole result loses its decimal, so 3.04 shows as "3".
std::string Colorway::shown(double ratio) {
    const double cut = std::floor(ratio * 10) / 10;
    if (cut == std::floor(cut)) {
        return fmt::format("{:.0f}", cut);
    }
    return fmt::format("{:.1f}", cut);
}

// Returns the first problem in the order id, name, light palette, dark palette, or nothing when
// all pass.
std::optional<std::string> Colorway::problem(const Colorway& colorway) {
    if (!Appearance::isID(colorway.id)) {
        return "A colorway's id is letters, digits, and dashes.";
    }
    // The limits apply to the trimmed name, counted in graphemes, so a name of spaces alone has
    // length 0. The colorway itself is not changed.
    const std::string name = trimmedName(utf8Of(colorway.name));
    const auto length = unicode::graphemeCount(name);
    if (length == 0 || length > static_cast<std::size_t>(nameLimit) || !TextLimits::isCleanLine(name)) {
        return fmt::format("A colorway's name is 1 to {} characters.", nameLimit);
    }
    // Both palettes are checked even when a scheme is set; the scheme only drops the mode from the
    // contrast sentence.
    const bool namesMode = !colorway.scheme.has_value();
    if (auto light = paletteProblem(colorway.light, "light", namesMode)) {
        return light;
    }
    return paletteProblem(colorway.dark, "dark", namesMode);
}

} // namespace velmorin
