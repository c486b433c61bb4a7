#pragma once
// The content of a skin's "skin.json": identity, colours, fonts, surfaces, marker, cursors and status
// icons. The skin store writes the decoded manifest back out on install, so only what the model
// names survives.
#include "protocol/packages/skins/skin_surface.hpp"
#include "protocol/records/appearance/appearance_mode.hpp"
#include "protocol/records/appearance/colorway.hpp"
#include "protocol/records/appearance/palette.hpp"
#include "protocol/records/coding/record.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmorin {

struct SkinFont {
    std::string file; // a .ttf or .otf in fonts/
    std::optional<double> size;

    static constexpr auto fields() {
        return Fields{field("file", &SkinFont::file), field("size", &SkinFont::size)};
    }
};

struct SkinFonts {
    std::optional<SkinFont> ui;
    std::optional<SkinFont> title;
    std::optional<SkinFont> log;

    static constexpr auto fields() {
        return Fields{field("ui", &SkinFonts::ui), field("title", &SkinFonts::title),
                      field("log", &SkinFonts::log)};
    }
};

struct SkinMarker {
    std::string image;
    std::optional<std::string> animation; // "none", "bob" or "blink"

    static constexpr auto fields() {
        return Fields{field("image", &SkinMarker::image), field("animation", &SkinMarker::animation)};
    }
};

struct SkinCursor {
    std::string image;
    std::optional<double> x; // hot spot
    std::optional<double> y;

    static constexpr auto fields() {
        return Fields{field("image", &SkinCursor::image), field("x", &SkinCursor::x),
                      field("y", &SkinCursor::y)};
    }
};

struct SkinCursors {
    std::optional<SkinCursor> arrow;
    std::optional<SkinCursor> pointer;

    static constexpr auto fields() {
        return Fields{field("arrow", &SkinCursors::arrow), field("pointer", &SkinCursors::pointer)};
    }
};

struct SkinStatusIcons {
    std::optional<std::string> online;
    std::optional<std::string> away;
    std::optional<std::string> idle;
    std::optional<std::string> offline;

    // Always four pairs, absent paths included, in the order online, away, idle, offline.
    std::array<std::pair<std::string_view, std::optional<std::string>>, 4> all() const {
        return {{{"online", online}, {"away", away}, {"idle", idle}, {"offline", offline}}};
    }

    static constexpr auto fields() {
        return Fields{field("online", &SkinStatusIcons::online), field("away", &SkinStatusIcons::away),
                      field("idle", &SkinStatusIcons::idle), field("offline", &SkinStatusIcons::offline)};
    }
};

struct SkinColorway {
    std::optional<AppearanceMode> scheme;
    std::optional<Palette> light;
    std::optional<Palette> dark;

    // The skin's colours as a colorway with id "skin"; absent when neither palette is given. One
    // palette serves for both, and an absent scheme follows from which palette is given.
    std::optional<Colorway> colorway() const;

    static constexpr auto fields() {
        return Fields{field("scheme", &SkinColorway::scheme), field("light", &SkinColorway::light),
                      field("dark", &SkinColorway::dark)};
    }
};

struct SkinManifest {
    std::optional<int64_t> format;
    std::string id;
    OutsideWords name;
    std::optional<OutsideWords> author;
    std::optional<std::string> version;
    std::optional<SkinColorway> colorway;
    std::optional<SkinFonts> fonts;
    std::optional<std::map<std::string, SkinSurface>> surfaces; // keyed by surface name; others are ignored
    std::optional<SkinMarker> marker;
    std::optional<SkinCursors> cursors;
    std::optional<SkinStatusIcons> statusIcons;

    // The surface stored under the exact raw name; no fallback between surfaces.
    std::optional<SkinSurface> surface(SkinSurfaceKind kind) const;

    static constexpr auto fields() {
        return Fields{field("format", &SkinManifest::format),
                      field("id", &SkinManifest::id),
                      field("name", &SkinManifest::name),
                      field("author", &SkinManifest::author),
                      field("version", &SkinManifest::version),
                      field("colorway", &SkinManifest::colorway),
                      field("fonts", &SkinManifest::fonts),
                      field("surfaces", &SkinManifest::surfaces),
                      field("marker", &SkinManifest::marker),
                      field("cursors", &SkinManifest::cursors),
                      field("statusIcons", &SkinManifest::statusIcons)};
    }
};

} // namespace velmorin
