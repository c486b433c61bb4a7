#pragma once
// A named look: an identifier, a display name, an optional fixed scheme and a palette each for light
// and dark drawing. The seven built-in colorways ship with the client; a member may keep one custom
// colorway. The contrast rules that keep every colorway readable live here too.
#include "protocol/records/appearance/appearance_mode.hpp"
#include "protocol/records/appearance/palette.hpp"
#include "protocol/records/coding/record.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct Colorway {
    std::string id;
    OutsideWords name;
    std::optional<AppearanceMode> scheme;
    Palette light;
    Palette dark;

    static constexpr auto fields() {
        return Fields{field("id", &Colorway::id), field("name", &Colorway::name),
                      field("scheme", &Colorway::scheme), field("light", &Colorway::light),
                      field("dark", &Colorway::dark)};
    }

    static constexpr std::string_view customID = "custom";
    static constexpr std::string_view defaultID = "velmorin";
    static constexpr int64_t nameLimit = 40;

    // The built-in colorways, each a copy of a constant made once on first use.
    static Colorway velmorin();
    static Colorway ocean();
    static Colorway lime();
    static Colorway bubblegum();
    static Colorway graphite();
    static Colorway midnight();
    static Colorway highContrast();
    // All seven in menu order; the first is the default.
    static const std::vector<Colorway>& builtIn();
    // The built-in colorway with exactly this identifier.
    static std::optional<Colorway> builtIn(std::string_view id);

    bool isDefault() const { return id == defaultID; }
    // A fixed scheme wins over the caller's wish; without one the caller chooses.
    const Palette& palette(bool drawDark) const;

    // One text-on-background pair of the readability table.
    struct Pair {
        std::string Palette::*text;
        std::string Palette::*on;
        double minimum;
        std::string_view what;
    };
    static constexpr std::array<Pair, 7> pairs{
        Pair{&Palette::ink, &Palette::paper, 4.5, "Text on the window"},
        Pair{&Palette::ink, &Palette::card, 4.5, "Text in the chat log"},
        Pair{&Palette::muted, &Palette::card, 3.0, "Secondary text"},
        Pair{&Palette::mine, &Palette::card, 3.0, "Your name in the chat log"},
        Pair{&Palette::theirs, &Palette::card, 3.0, "Their name in the chat log"},
        Pair{&Palette::stripInk, &Palette::accent, 3.0, "Title strip text"},
        Pair{&Palette::stripInk, &Palette::accent2, 3.0, "Title strip text"},
    };

    // True for a well-formed colour: "#" and six hexadecimal digits, 7 bytes in all.
    static bool isHex(std::string_view text);
    // The WCAG 2 contrast ratio, 1 to 21; 1 when either text has no colour value.
    static double contrast(std::string_view a, std::string_view b);
    // A ratio cut down (never rounded up) to one decimal, written without ".0" when whole.
    static std::string shown(double ratio);
    // The first reason the colorway is unacceptable, as a sentence for the member.
    static std::optional<std::string> problem(const Colorway& colorway);

    // a blended toward b by the fraction t, written in lower case; a unchanged unless both are well-formed.
    static std::string mix(std::string_view a, std::string_view b, double t);
    // The first blend of the strip toward black or white on which the ink reads at 3:1.
    static std::string readableStrip(std::string_view strip, std::string_view ink);
    // A complete custom colorway from a main colour and a highlight; checks nothing.
    static Colorway derived(std::string name, std::string_view accent, std::string_view highlight);
};

} // namespace velmorin
