#pragma once
// One installed skin ready to draw: its manifest, its folder, and the pictures and fonts read from that
// folder, each read once. Shared by every skinned view; main thread only, the caches are not locked.
#include "protocol/packages/skins/skin_manifest.hpp"

#include <QFont>
#include <QImage>
#include <QSizeF>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace velmorin {

class LoadedSkin {
public:
    enum class FontRole { ui, title, log };
    // The size a skin font's own size is read against: 13 leaves text sizes as they are.
    static constexpr double ordinarySize = 13;

    struct Picture {
        // Drawn one pixel to one point, without smoothing.
        QImage image;
        QSizeF size;
    };
    struct NamedFont {
        std::string name; // the PostScript name
        std::optional<double> size;
    };

    LoadedSkin(SkinManifest manifest, std::filesystem::path folder);

    const SkinManifest& manifest() const { return manifest_; }
    const std::filesystem::path& folder() const { return folder_; }

    std::optional<SkinSurface> surface(SkinSurfaceKind kind) const { return manifest_.surface(kind); }
    // A failed picture is read again next time; a picture that loaded is kept.
    std::optional<Picture> image(const std::string& path);
    // Registers the font on first use; a failure is remembered as well.
    std::optional<std::string> fontName(const std::string& path);
    std::optional<NamedFont> fontNameAndSize(FontRole role);
    // The role's font at the skin's own size when it gives one, else at `size`.
    std::optional<QFont> font(FontRole role, double size);
    // The role's font at `size` scaled by the skin's size over 13 (unscaled when it gives none).
    std::optional<QFont> scaledFont(FontRole role, double size);
    // Whether the skin supplies a usable user-interface font.
    bool setsUI();

    // A registered skin font by its PostScript name, at `size` points, never bold; nothing for a name
    // no skin registered in this process.
    static std::optional<QFont> registeredFont(const std::string& postScriptName, double size);

private:
    SkinManifest manifest_;
    std::filesystem::path folder_;
    std::map<std::string, Picture> images_;
    std::map<std::string, std::optional<std::string>> fontNames_;
};

} // namespace velmorin
