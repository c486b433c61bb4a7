/*
 * Derives a complete colorway from one or two palettes and looks up a surface by its kind's word.
 */
#include "protocol/packages/skins/skin_manifest.hpp"

namespace velmorin {

std::optional<Colorway> SkinColorway::colorway() const {
    if (!light && !dark) {
        return std::nullopt;
    }
    // The return above leaves at least one palette, so `*dark` is valid when light is absent.
    const Palette lightPalette = light ? *light : *dark;
    const Palette darkPalette = dark ? *dark : lightPalette;
    // With both palettes and no written scheme, it stays absent.
    std::optional<AppearanceMode> derived = scheme;
    if (!derived) {
        if (!light) {
            derived = AppearanceMode::dark;
        } else if (!dark) {
            derived = AppearanceMode::light;
        }
    }
    return Colorway{
        .id = "skin", .name = "Skin", .scheme = derived, .light = lightPalette, .dark = darkPalette};
}

std::optional<SkinSurface> SkinManifest::surface(SkinSurfaceKind kind) const {
    if (!surfaces) {
        return std::nullopt;
    }
    const auto found = surfaces->find(std::string(wordOf(kind)));
    return found == surfaces->end() ? std::nullopt : std::optional(found->second);
}

} // namespace velmorin
