/*
 * Checks a decoded manifest against the format's rules and reports the first problem as a
 * sentence. Skins::problem for the manifest works through identity, colorway, fonts, surfaces,
 * marker, cursors and icons in that order. For a surface it calls the other overload, which relies
 * on fillProblem and borderProblem; these return lower-case clauses, and the manifest check puts
 * the surface's name in front, as in "button: a fill is solid, linear, corners, or image." Paths
 * are judged by their form here; whether the files exist is settled in Skins::unpack.
 */
#include "protocol/packages/package_rules.hpp"
#include "protocol/packages/skins/skins.hpp"
#include "protocol/records/appearance/appearance.hpp"
#include "protocol/records/appearance/colorway.hpp"

#include <cmath>

namespace velmorin {
namespace {

// Ranges are inclusive; a value that is not finite fails every range.
bool inRange(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}
// For optional numbers: absent passes, since the manifest may leave the value out.
bool absentOrInRange(const std::optional<double>& value, double low, double high) {
    return !value || inRange(*value, low, high);
}
// Here an absent color fails, unlike in absentOrInRange, so callers use it for colors that are
// required.
bool isHex(const std::optional<std::string>& color) {
    return color && Colorway::isHex(*color);
}
bool isImagePath(const std::optional<std::string>& path) {
    return path && Skins::isPath(*path, "images", Skins::imageExtensions);
}

// Looks just at the fields that belong to the fill's type. A solid fill with a leftover `image`
// passes, and that path stays unchecked, so later code must test the type before using it.
std::optional<std::string> fillProblem(const SkinFill& fill) {
    if (fill.type == "solid") {
        if (!isHex(fill.color)) {
            return "a solid fill needs a #rrggbb color.";
        }
    } else if (fill.type == "linear") {
        const auto& colors = fill.colors;
        // The null and size tests run first, so all_of sees a list of 2 to 4 colors.
        if (!colors || colors->size() < 2 || colors->size() > 4 ||
            !std::all_of(colors->begin(), colors->end(),
                         [](const std::string& c) { return Colorway::isHex(c); })) {
            return "a linear fill needs 2 to 4 #rrggbb colors.";
        }
        if (!absentOrInRange(fill.angle, 0, 360)) {
            return "a linear fill's angle is from 0 to 360.";
        }
    } else if (fill.type == "corners") {
        if (!isHex(fill.topLeft) || !isHex(fill.topRight) || !isHex(fill.bottomLeft) ||
            !isHex(fill.bottomRight)) {
            return "a corners fill needs topLeft, topRight, bottomLeft, and bottomRight, each #rrggbb.";
        }
    } else if (fill.type == "image") {
        if (!isImagePath(fill.image)) {
            return "an image fill names a .png, .gif, or .jpg in images/.";
        }
        // An absent mode counts as "stretch" and passes.
        const std::string mode = fill.mode.value_or("stretch");
        if (mode != "tile" && mode != "stretch") {
            return "an image fill's mode is tile or stretch.";
        }
    } else {
        return "a fill is solid, linear, corners, or image.";
    }
    return std::nullopt;
}

// As with fills, fields of another border type are ignored.
std::optional<std::string> borderProblem(const SkinBorder& border) {
    if (border.type == "none") {
        return std::nullopt;
    }
    if (border.type == "line") {
        if (!isHex(border.color)) {
            return "a line border needs a #rrggbb color.";
        }
        if (!absentOrInRange(border.width, 1, 8)) {
            return "a line border's width is from 1 to 8.";
        }
        return std::nullopt;
    }
    if (border.type == "bevel") {
        if (!border.layers || border.layers->empty() || border.layers->size() > 8) {
            return "a bevel has 1 to 8 layers.";
        }
        // Checking the layers before the total means thickness() below adds up finite widths from
        // 1 to 8.
        for (const SkinBevelLayer& layer : *border.layers) {
            if (!Colorway::isHex(layer.color) || !inRange(layer.width, 1, 8)) {
                return "each bevel layer has a #rrggbb color and a width from 1 to 8.";
            }
        }
        // Layers that pass one by one can still be too thick together: three of width 6 make 18
        // and are refused.
        if (border.thickness() > 16) {
            return "a bevel is at most 16 thick.";
        }
        return std::nullopt;
    }
    if (border.type == "image") {
        if (!isImagePath(border.image)) {
            return "an image border names a .png, .gif, or .jpg in images/.";
        }
        // The slice is required for an image border, though an inset of 0 is allowed.
        const auto& s = border.slice;
        if (!s || !inRange(s->top, 0, 256) || !inRange(s->right, 0, 256) || !inRange(s->bottom, 0, 256) ||
            !inRange(s->left, 0, 256)) {
            return "an image border needs slice insets from 0 to 256.";
        }
        return std::nullopt;
    }
    return "a border is none, line, bevel, or image.";
}

} // namespace

// An absent format counts as the current one. Numbers below 1 are sorted out before the update
// sentence, so -1 isn't taken for a newer skin.
std::optional<std::string> Skins::formatProblem(std::optional<int64_t> skinFormat) {
    if (!skinFormat || *skinFormat == format) {
        return std::nullopt;
    }
    if (*skinFormat < 1) {
        return "The skin's format is a whole number, 1 or more.";
    }
    return "This skin is for a newer Velmorin (skin format " + std::to_string(*skinFormat) +
           "). Update Velmorin to use it.";
}

bool Skins::isPath(std::string_view path, std::string_view folder,
                   std::span<const std::string_view> extensions) {
    // The size test makes the index valid, and the "/" test keeps "imagesx/a.png" out of the
    // folder "images". The match is case-sensitive.
    if (path.size() <= folder.size() || !path.starts_with(folder) || path[folder.size()] != '/') {
        return false;
    }
    // The rest must be a plain file name, which can't hold a "/", so "images/sub/a.png" fails;
    // "images/" leaves an empty name and fails too.
    return packages::isPlainFileName(path.substr(folder.size() + 1), extensions);
}

// `minimum` is the contrast the surface kind demands. The fill is checked before its colors are
// compared, so Colorway::contrast gets valid #rrggbb values.
std::optional<std::string> Skins::problem(const SkinSurface& surface, double minimum) {
    if (surface.fill) {
        if (const auto clause = fillProblem(*surface.fill)) {
            return clause;
        }
        if (!surface.ink) {
            return "a surface with a fill needs an ink color for its text.";
        }
        if (!Colorway::isHex(*surface.ink)) {
            return "its ink isn't a #rrggbb color.";
        }
        // One color below the minimum is enough to refuse the surface: a ratio of 4.2 passes for a
        // button, which needs 3, but not for a window, which needs 4.5. An image fill yields no
        // colors, so its ink is checked for form alone.
        for (const std::string& color : surface.fill->allColors()) {
            const double ratio = Colorway::contrast(*surface.ink, color);
            if (ratio < minimum) {
                // The sentence knows the two values minimumContrast returns; a third one would
                // need its own text here.
                return "its text is hard to read on " + color + " (contrast " + Colorway::shown(ratio) +
                       ", needs " + (minimum == 3 ? "3" : "4.5") + ").";
            }
        }
    } else if (surface.ink && !Colorway::isHex(*surface.ink)) {
        // Without a fill the ink is optional and there is no color to measure it against, so just
        // its form counts.
        return "its ink isn't a #rrggbb color.";
    }
    if (surface.border) {
        if (const auto clause = borderProblem(*surface.border)) {
            return clause;
        }
    }
    if (!absentOrInRange(surface.radius, 0, 32)) {
        return "its radius is from 0 to 32.";
    }
    if (const auto& shadow = surface.textShadow) {
        if (!Colorway::isHex(shadow->color) || !inRange(shadow->x, -8, 8) || !inRange(shadow->y, -8, 8) ||
            !absentOrInRange(shadow->blur, 0, 8)) {
            return "a text shadow has a #rrggbb color, x and y from -8 to 8, and a blur from 0 to 8.";
        }
    }
    return std::nullopt;
}

// The format comes first, so a skin in another format gets that sentence before complaints about
// its content.
std::optional<Sentence> Skins::problem(const SkinManifest& manifest) {
    if (auto sentence = formatProblem(manifest.format)) {
        return Sentence::words(*sentence);
    }
    if (!Appearance::isID(manifest.id)) {
        return "The skin's id is lowercase letters, digits, and dashes, up to 32.";
    }
    // This id is reserved, so a package can't carry it.
    if (manifest.id == "velmorin") {
        return "The id " + packages::quoted(manifest.id) + " is Velmorin's own.";
    }
    if (auto sentence =
            packages::identityTextProblem("The skin's", manifest.name, manifest.author, manifest.version)) {
        return Sentence::words(*sentence);
    }
    if (manifest.colorway) {
        // colorway() fills a missing palette from the other one, so a skin with one palette is
        // checked as a complete colorway.
        const auto colorway = manifest.colorway->colorway();
        if (!colorway) {
            return "Its colorway needs a light palette, a dark one, or both.";
        }
        if (const auto problem = Colorway::problem(*colorway)) {
            return Sentence::words("Its colorway: " + *problem);
        }
    }
    if (manifest.fonts) {
        // The pairs hold pointers to the optionals, so the fonts aren't copied; `*font` is the
        // optional itself and must be tested before `->`.
        for (const auto& [name, font] :
             {std::pair{"ui", &manifest.fonts->ui}, std::pair{"title", &manifest.fonts->title},
              std::pair{"log", &manifest.fonts->log}}) {
            if (!*font) {
                continue;
            }
            if (!isPath((*font)->file, "fonts", fontExtensions)) {
                return Sentence::words("The " + std::string(name) +
                                       " font is a .ttf or .otf file in fonts/.");
            }
            if (!absentOrInRange((*font)->size, 8, 32)) {
                return Sentence::words("The " + std::string(name) + " font's size is from 8 to 32.");
            }
        }
    }
    if (manifest.surfaces) {
        // The count includes names that match no surface kind, so 33 unknown keys are refused too.
        if (manifest.surfaces->size() > 32) {
            return "The skin has too many surfaces.";
        }
        // Walking the kinds rather than the map's keys skips unknown names and reports problems in
        // a fixed order, not alphabetically.
        for (const Surface kind : allWords<Surface>()) {
            if (const auto surface = manifest.surface(kind)) {
                if (const auto clause = problem(*surface, minimumContrast(kind))) {
                    return Sentence::words(std::string(wordOf(kind)) + ": " + *clause);
                }
            }
        }
    }
    if (const auto& marker = manifest.marker) {
        if (!isPath(marker->image, "images", imageExtensions)) {
            return "The marker is an image in images/.";
        }
        // An absent animation is treated as "none".
        const std::string animation = marker->animation.value_or("none");
        if (animation != "none" && animation != "bob" && animation != "blink") {
            return "The marker's animation is none, bob, or blink.";
        }
    }
    if (const auto& cursors = manifest.cursors) {
        for (const auto& [name, cursor] :
             {std::pair{"arrow", &cursors->arrow}, std::pair{"pointer", &cursors->pointer}}) {
            if (!*cursor) {
                continue;
            }
            if (!isPath((*cursor)->image, "images", imageExtensions)) {
                return Sentence::words("The " + std::string(name) + " cursor is an image in images/.");
            }
            // Skins::images allows cursor pictures up to 128 a side, so 0 to 127 covers the
            // positions in the largest one. The actual picture isn't consulted.
            if (!absentOrInRange((*cursor)->x, 0, 127) || !absentOrInRange((*cursor)->y, 0, 127)) {
                return Sentence::words("The " + std::string(name) + " cursor's hot spot is from 0 to 127.");
            }
        }
    }
    if (const auto& icons = manifest.statusIcons) {
        for (const auto& [name, path] : icons->all()) {
            // all() includes the absent icons, which pass.
            if (path && !isPath(*path, "images", imageExtensions)) {
                return Sentence::words("The " + std::string(name) + " icon is an image in images/.");
            }
        }
    }
    return std::nullopt;
}

} // namespace velmorin
