/*
 * Parses "#rrggbb" texts into components, measures them and writes corrected colours back as text.
 * The functions that change a colour parse it and its background first, and hand the colour back
 * untouched when either is malformed. Measuring runs from linearised through luminance to
 * contrast, and the indexed rainbow passes its HSL colour on through adjust. No state is kept, so
 * calls may come in any order.
 */
#include "protocol/records/text/readable_color.hpp"

#include "crypto/encoding/hex.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

constexpr double darkLuminance = 0.5;
constexpr double adjustStep = 0.05;
constexpr double rainbowSaturation = 0.85;
constexpr double rainbowLightnessOnLight = 0.42;
constexpr double rainbowLightnessOnDark = 0.62;

double linearised(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The NaN test must precede the cast: clamp lets a NaN through, and converting one to int is
// undefined behaviour.
int byteOf(double component) {
    // A component that is not a number has no meaningful colour; black is as good as any.
    const double clamped = std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
    return static_cast<int>(std::round(clamped * 255.0));
}

bool isDark(const ReadableColor::Components& color) {
    return ReadableColor::luminance(color) < darkLuminance;
}

} // namespace

std::optional<ReadableColor::Components> ReadableColor::components(std::string_view color) {
    // Checked first, so the indexes up to 6 in the loop stay inside the view.
    if (color.size() != 7 || color[0] != '#') {
        return std::nullopt;
    }
    double values[3];
    for (int i = 0; i < 3; ++i) {
        const auto high = crypto::hexDigit(color[1 + 2 * i]);
        const auto low = crypto::hexDigit(color[2 + 2 * i]);
        if (!high || !low) {
            return std::nullopt;
        }
        values[i] = (*high * 16 + *low) / 255.0;
    }
    return Components{values[0], values[1], values[2]};
}

double ReadableColor::luminance(const Components& color) {
    // The weights add up to 1, so black measures 0 and white 1.
    return 0.2126 * linearised(color.r) + 0.7152 * linearised(color.g) + 0.0722 * linearised(color.b);
}

double ReadableColor::contrast(const Components& a, const Components& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the larger by the smaller makes the argument order irrelevant. The 0.05 keeps the
    // divisor above zero: black against white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string ReadableColor::hex(const Components& color) {
    return fmt::format("#{:02x}{:02x}{:02x}", byteOf(color.r), byteOf(color.g), byteOf(color.b));
}

std::string ReadableColor::hsl(double hue, double saturation, double lightness) {
    const double a = saturation * std::min(lightness, 1.0 - lightness);
    const auto component = [&](double n) {
        const double k = std::fmod(n + 12.0 * hue, 12.0);
        return lightness - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
    };
    // Red, green and blue read one curve at offsets 0, 8 and 4 of twelve. Hue 0, saturation 1 and
    // lightness 0.5 give 1, 0 and 0, hence "#ff0000".
    return hex({component(0), component(8), component(4)});
}

std::string ReadableColor::adjust(std::string_view color, std::string_view background, double minimum) {
    const auto c = components(color);
    const auto b = components(background);
    if (!c || !b || contrast(*c, *b) >= minimum) {
        return std::string(color);
    }
    const double target = isDark(*b) ? 1.0 : 0.0;
    const auto toward = [&](double from, double t) { return from + (target - from) * t; };
    Components mix = *c;
    // t grows by repeated addition, so its twentieth value lies just above 1 and that mix is not tested.
    double t = 0;
    do {
        t += adjustStep;
        // Mixed from the original colour, not the previous mix, so the steps stay even.
        mix = {toward(c->r, t), toward(c->g, t), toward(c->b, t)};
    } while (t < 1.0 && contrast(mix, *b) < minimum);
    return hex(mix);
}

std::string ReadableColor::text(std::string_view color, std::string_view background, double minimum) {
    const auto c = components(color);
    const auto b = components(background);
    if (!c || !b || contrast(*c, *b) >= minimum) {
        return std::string(color);
    }
    const double onBlack = contrast({0, 0, 0}, *b);
    const double onWhite = contrast({1, 1, 1}, *b);
    // On "#808080" black gives about 5.3 and white about 3.9, so black is chosen; a tie also goes
    // to black.
    return onBlack >= onWhite ? "#000000" : "#ffffff";
}

std::string ReadableColor::rainbow(int64_t index, std::string_view background) {
    const auto b = components(background);
    const double lightness = b && isDark(*b) ? rainbowLightnessOnDark : rainbowLightnessOnLight;
    // A negative index continues the cycle backwards rather than leaving the twelve hues.
    const int64_t hue = ((index % rainbowHues) + rainbowHues) % rainbowHues;
    const std::string color =
        hsl(static_cast<double>(hue) / static_cast<double>(rainbowHues), rainbowSaturation, lightness);
    return adjust(color, background, readableContrast);
}

std::vector<std::string> ReadableColor::rainbow(Count count, std::string_view background) {
    std::vector<std::string> colors;
    // A zero or negative count yields an empty list.
    for (int64_t i = 0; i < count.value; ++i) {
        colors.push_back(rainbow(i, background));
    }
    return colors;
}

} // namespace velmorin
