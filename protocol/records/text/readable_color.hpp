#pragma once
// Colour operations on "#rrggbb" texts: WCAG 2 luminance and contrast, moving a colour until it is
// readable on a background, a readable text colour for a background, HSL and the rainbow colours.
// Every surface that draws member-chosen colours uses these, so they all agree on what is readable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct ReadableColor {
    ReadableColor() = delete;

    // Red, green and blue from 0 to 1.
    struct Components {
        double r = 0;
        double g = 0;
        double b = 0;
    };

    // How many rainbow colours `rainbow` should give; a type of its own so that it does not read as an index.
    struct Count {
        int64_t value = 0;
    };

    // How many hues a rainbow cycles through: `rainbow(i)` equals `rainbow(i + rainbowHues)`.
    static constexpr int64_t rainbowHues = 12;
    // The minimum contrast that message text is brought to on its surface.
    static constexpr double readableContrast = 3.5;

    // Absent unless the text is "#" and six hexadecimal digits (either case).
    static std::optional<Components> components(std::string_view color);
    static double luminance(const Components& color);
    static double contrast(const Components& a, const Components& b);
    // Lower-case "#rrggbb"; components are clamped to 0…1 first.
    static std::string hex(const Components& color);
    // Hue in turns, saturation and lightness from 0 to 1.
    static std::string hsl(double hue, double saturation, double lightness);

    // The colour, moved toward white on a dark background or black on a light one until it reaches the
    // minimum contrast; returned unchanged when it already does or when either text is no colour.
    static std::string adjust(std::string_view color, std::string_view background, double minimum);
    // The colour when it is readable on the background, else black or white, whichever contrasts more.
    static std::string text(std::string_view color, std::string_view background, double minimum);
    // The colour of the index-th character of a rainbow text, twelve hues to a cycle.
    static std::string rainbow(int64_t index, std::string_view background);
    static std::vector<std::string> rainbow(Count count, std::string_view background);
};

} // namespace velmorin
