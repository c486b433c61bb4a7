// Blending colours, finding a readable title strip and deriving a whole colorway from two colours.
#include "protocol/records/appearance/color_text.hpp"
#include "protocol/records/appearance/colorway.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

constexpr double stripMinimum = 3.0;

// Adding 0.5 before the floor rounds halves up: from 0 to 255 at t = 0.5 gives 127.5 + 0.5, so
// 128. A non-finite result falls back to the starting channel.
int blendChannel(int from, int to, double t) {
    const double value = std::floor(static_cast<double>(to - from) * t + from + 0.5);
    // Only fractions from 0 to 1 are meaningful; anything else is kept inside what colour text can say.
    return static_cast<int>(std::clamp(std::isfinite(value) ? value : from, 0.0, 255.0));
}

} // namespace

std::string Colorway::mix(std::string_view a, std::string_view b, double t) {
    const auto from = wellFormedChannels(a);
    const auto to = wellFormedChannels(b);
    // If either colour is malformed the first one comes back untouched, so callers must not take
    // the result for a well-formed colour.
    if (!from || !to) {
        return std::string(a);
    }
    return colorText(RGB{blendChannel(from->red, to->red, t), blendChannel(from->green, to->green, t),
                         blendChannel(from->blue, to->blue, t)});
}

// Moves the strip away from the ink, toward black under white ink and toward white otherwise,
// until the two contrast enough.
std::string Colorway::readableStrip(std::string_view strip, std::string_view ink) {
    const std::string_view target = ink == "#ffffff" ? "#000000" : "#ffffff";
    const bool inkHasValue = colorValue(ink).has_value();
    std::string candidate;
    // Steps of 5%: k = 5 blends a quarter of the way and k = 20 gives the target itself. The first
    // match wins, which keeps the change to the strip small.
    for (int k = 0; k <= 20; ++k) {
        // Every candidate is blended from the given strip, never from the previous candidate.
        candidate = k == 0 ? std::string(strip) : mix(strip, target, k / 20.0);
        if (inkHasValue && colorValue(candidate) && contrast(ink, candidate) >= stripMinimum) {
            return candidate;
        }
    }
    // Reached when no candidate passed, for instance because the ink has no colour value. The k =
    // 20 result is returned, which is still the given strip if mix could not read it.
    return candidate;
}

Colorway Colorway::derived(std::string name, std::string_view accent, std::string_view highlight) {
    // White wins a tie, including the case where the accent has no colour value and both contrasts
    // are 1.0.
    const std::string ink =
        contrast("#ffffff", accent) >= contrast("#000000", accent) ? "#ffffff" : "#000000";
    // Mixing toward the ink costs contrast against that same ink, so the readability step has to
    // come after the mix.
    const std::string strip2 = readableStrip(mix(accent, ink, 0.25), ink);
    const std::string strip = readableStrip(accent, ink);
    // Fixed base colours tinted toward the chosen accent itself, not toward the adjusted strip.
    const auto tint = [&](std::string_view base, double t) { return mix(base, accent, t); };
    // The arguments are positional texts, so two swapped colours would still compile. The strips,
    // their ink and the status colours are the same in both modes.
    const auto palette = [&](std::string inkColor, std::string paper, std::string card, std::string line,
                             std::string muted, std::string_view mine, std::string_view theirs) {
        return Palette{.accent = strip,
                       .accent2 = strip2,
                       .highlight = std::string(highlight),
                       .stripInk = ink,
                       .ink = std::move(inkColor),
                       .paper = std::move(paper),
                       .card = std::move(card),
                       .line = std::move(line),
                       .muted = std::move(muted),
                       .mine = std::string(mine),
                       .theirs = std::string(theirs),
                       .online = "#2fa84f",
                       .away = "#e08a00"};
    };
    return Colorway{
        .id = std::string(customID),
        .name = std::move(name),
        .light = palette(tint("#1d1b22", 0.08), tint("#ffffff", 0.05), "#ffffff", tint("#ffffff", 0.16),
                         tint("#6b6475", 0.1), "#c41a1a", "#1a33c4"),
        .dark = palette(tint("#eee9f5", 0.06), tint("#121212", 0.08), tint("#1c1c1c", 0.1),
                        tint("#303030", 0.14), tint("#a7a7a7", 0.1), "#ff6b6b", "#7d95ff"),
    };
}

} // namespace velmorin
