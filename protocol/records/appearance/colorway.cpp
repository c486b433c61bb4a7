/*
 * Holds the built-in colorways as one list and hands them out by position, by id or as a whole.
 * Most are put together from a strip, a light and a dark surface and shared name and presence
 * colours; two are made by functions of their own. The palette choice at the end lets a colorway's
 * scheme override the caller.
 */
#include "protocol/records/appearance/colorway.hpp"

namespace velmorin {
namespace {

// The colours shared by most built-in colorways: names in the chat log and the presence marks.
struct CommonColors {
    std::string_view mine;
    std::string_view theirs;
    std::string_view online;
    std::string_view away;
};
// Only the two name colours change between light and dark; the presence marks are the same in
// both.
constexpr CommonColors commonLight{"#c41a1a", "#1a33c4", "#2fa84f", "#e08a00"};
constexpr CommonColors commonDark{"#ff6b6b", "#7d95ff", "#2fa84f", "#e08a00"};

// The title strip's two colours and the highlight. The initializers below are positional, so
// reordering these fields would swap colours without a compile error.
struct Strip {
    std::string_view accent;
    std::string_view accent2;
    std::string_view highlight;
};

// The colours that differ between light and dark drawing. These are filled by position too: ink,
// paper, card, line, muted.
struct Surface {
    std::string_view ink;
    std::string_view paper;
    std::string_view card;
    std::string_view line;
    std::string_view muted;
};

// The strip ink is white in every palette made here, so both accents must be dark enough for white
// text to reach the 3.0 that the pairs table asks.
Palette palette(const Strip& strip, const Surface& surface, const CommonColors& common) {
    return Palette{
        .accent = std::string(strip.accent),
        .accent2 = std::string(strip.accent2),
        .highlight = std::string(strip.highlight),
        .stripInk = "#ffffff",
        .ink = std::string(surface.ink),
        .paper = std::string(surface.paper),
        .card = std::string(surface.card),
        .line = std::string(surface.line),
        .muted = std::string(surface.muted),
        .mine = std::string(common.mine),
        .theirs = std::string(common.theirs),
        .online = std::string(common.online),
        .away = std::string(common.away),
    };
}

// A colorway whose palettes differ only in their surfaces.
Colorway standard(std::string id, std::string name, const Strip& strip, const Surface& light,
                  const Surface& dark) {
    // No scheme is set, so the caller's wish decides between light and dark.
    return Colorway{.id = std::move(id),
                    .name = std::move(name),
                    .light = palette(strip, light, commonLight),
                    .dark = palette(strip, dark, commonDark)};
}

// One palette fills both sides, so the colours are the same whichever is asked for. The dark
// scheme is still needed, since Appearance::isDark reads it and not the palette.
Colorway makeMidnight() {
    const Palette only =
        palette({"#1f2a6b", "#3a4aa8", "#ffcc33"}, {"#e8eaff", "#0b0d1a", "#13162a", "#262a47", "#9097c0"},
                {"#ff7a7a", "#8fa6ff", "#2fa84f", "#e08a00"});
    return Colorway{
        .id = "midnight", .name = "Midnight", .scheme = AppearanceMode::dark, .light = only, .dark = only};
}

// Gives each side its own name and presence colours in place of the common ones, and sets no
// scheme, so both sides can be drawn.
Colorway makeHighContrast() {
    const Strip strip{"#000000", "#2b2b2b", "#ffff00"};
    return Colorway{
        .id = "contrast",
        .name = "High Contrast",
        .light = palette(strip, {"#000000", "#ffffff", "#ffffff", "#000000", "#333333"},
                         {"#b00000", "#0000b0", "#006b1f", "#8a4b00"}),
        .dark = palette(strip, {"#ffffff", "#000000", "#000000", "#ffffff", "#dddddd"},
                        {"#ff8080", "#9fb4ff", "#4fe07a", "#ffb347"}),
    };
}

// The order is a contract: the named accessors below read fixed positions, and the first entry
// must keep the id in defaultID for isDefault to agree with the fallback. Add a new colorway at
// the end or adjust those positions.
const std::vector<Colorway>& builtInList() {
    static const std::vector<Colorway> list{
        standard("velmorin", "Velmorin", {"#5c2190", "#8c40bf", "#ffcc33"},
                 {"#1d1b22", "#f4f1f8", "#ffffff", "#ddd6e6", "#6b6475"},
                 {"#eee9f5", "#17141c", "#221e29", "#36303f", "#a79fb3"}),
        standard("ocean", "Ocean", {"#0b4f8a", "#2f7fc4", "#ffd166"},
                 {"#17212b", "#eef4f9", "#ffffff", "#d2e0ec", "#5d6b78"},
                 {"#e6eef5", "#0f171f", "#17222d", "#2a3a49", "#93a6b8"}),
        standard("lime", "Lime", {"#2e6b1f", "#4c9a2e", "#ffe14d"},
                 {"#1b2416", "#f1f7ee", "#ffffff", "#d4e6cc", "#5f6d58"},
                 {"#e9f2e5", "#121a10", "#1a2517", "#2d3d28", "#9fb398"}),
        standard("bubblegum", "Bubblegum", {"#b0124f", "#d93a78", "#ffd54f"},
                 {"#2a1520", "#fbf0f5", "#ffffff", "#f0d3e0", "#7a5f6c"},
                 {"#f6e8ef", "#1c1117", "#27171f", "#3d2632", "#b99aa9"}),
        standard("graphite", "Graphite", {"#3f4851", "#6b7682", "#8ab4f8"},
                 {"#1d1f22", "#f2f3f5", "#ffffff", "#d9dce0", "#61666d"},
                 {"#ececee", "#161718", "#202224", "#34373a", "#a2a7ad"}),
        makeMidnight(),
        makeHighContrast(),
    };
    return list;
}

} // namespace

Colorway Colorway::velmorin() {
    return builtInList()[0];
}
Colorway Colorway::ocean() {
    return builtInList()[1];
}
Colorway Colorway::lime() {
    return builtInList()[2];
}
Colorway Colorway::bubblegum() {
    return builtInList()[3];
}
Colorway Colorway::graphite() {
    return builtInList()[4];
}
Colorway Colorway::midnight() {
    return builtInList()[5];
}
Colorway Colorway::highContrast() {
    return builtInList()[6];
}

const std::vector<Colorway>& Colorway::builtIn() {
    return builtInList();
}

// Matches the id byte for byte, so "Ocean" finds nothing while "ocean" does. The result is a copy,
// which the caller may change without touching the list.
std::optional<Colorway> Colorway::builtIn(std::string_view id) {
    for (const Colorway& colorway : builtInList()) {
        if (colorway.id == id) {
            return colorway;
        }
    }
    return std::nullopt;
}

// With a dark scheme the result is dark even for drawDark false; a scheme of system follows
// drawDark. The reference points into this colorway, so a temporary one must be kept in a variable
// for as long as the palette is used.
const Palette& Colorway::palette(bool drawDark) const {
    return drawsDark(scheme, drawDark) ? dark : light;
}

} // namespace velmorin
