/*
 * Checks a member's appearance and works out what to draw from it. The check reports the first
 * problem as a sentence, while the drawing side accepts unchecked records and falls back to a
 * default colorway.
 */
#include "protocol/records/appearance/appearance.hpp"

namespace velmorin {

bool Appearance::isID(std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(idLimit)) {
        return false;
    }
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

Colorway Appearance::resolvedColorway() const {
    if (colorway == Colorway::customID && custom && !Colorway::problem(*custom)) {
        return *custom;
    }
    // An unacceptable custom colorway also arrives here; no built-in has the id "custom", so it
    // ends at the default.
    if (colorway) {
        if (auto builtIn = Colorway::builtIn(*colorway)) {
            return *std::move(builtIn);
        }
    }
    return Colorway::velmorin();
}

bool Appearance::isDark(bool systemDark) const {
    // A colorway's fixed scheme overrides the member's mode.
    const std::optional<AppearanceMode> scheme = resolvedColorway().scheme;
    return drawsDark(scheme ? scheme : mode, systemDark);
}

std::optional<std::string> Appearance::problem(const Appearance& appearance) {
    // Only the form of the id is checked. An unknown one such as "neon" passes and is drawn as the
    // default.
    if (appearance.colorway && !isID(*appearance.colorway)) {
        return "A colorway's id is letters, digits, and dashes.";
    }
    if (appearance.colorway == Colorway::customID && !appearance.custom) {
        return "There's no custom colorway to use.";
    }
    // A custom colorway is checked even when another is chosen, so a bad one can't be kept
    // unnoticed.
    if (appearance.custom) {
        if (appearance.custom->id != Colorway::customID) {
            return "A custom colorway's id is custom.";
        }
        if (auto problem = Colorway::problem(*appearance.custom)) {
            return problem;
        }
    }
    for (const auto& id : {appearance.skin, appearance.soundPack}) {
        if (id && !isID(*id)) {
            return "A skin's or sound pack's id is letters, digits, and dashes.";
        }
    }
    return std::nullopt;
}

} // namespace velmorin
