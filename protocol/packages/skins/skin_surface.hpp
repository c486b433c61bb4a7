#pragma once
// How one surface of a skin looks, as written in the "surfaces" object of skin.json: its fill, its
// border, corner radius, text colour and text shadow. The records carry what the author wrote; the
// skin checks decide whether the values are usable.
#include "protocol/records/coding/record.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

// The surfaces a skin may restyle, in the order they are examined and their pictures listed.
enum class SkinSurfaceKind {
    window,
    strip,
    panel,
    buddyList,
    selection,
    button,
    buttonHover,
    buttonPressed,
    input
};

template <> struct WordSet<SkinSurfaceKind> {
    static constexpr std::array words{
        std::pair{SkinSurfaceKind::window, std::string_view{"window"}},
        std::pair{SkinSurfaceKind::strip, std::string_view{"strip"}},
        std::pair{SkinSurfaceKind::panel, std::string_view{"panel"}},
        std::pair{SkinSurfaceKind::buddyList, std::string_view{"buddyList"}},
        std::pair{SkinSurfaceKind::selection, std::string_view{"selection"}},
        std::pair{SkinSurfaceKind::button, std::string_view{"button"}},
        std::pair{SkinSurfaceKind::buttonHover, std::string_view{"buttonHover"}},
        std::pair{SkinSurfaceKind::buttonPressed, std::string_view{"buttonPressed"}},
        std::pair{SkinSurfaceKind::input, std::string_view{"input"}},
    };
};

// The smallest contrast allowed between a surface's ink and each colour of its fill.
constexpr double minimumContrast(SkinSurfaceKind surface) {
    switch (surface) {
    case SkinSurfaceKind::strip:
    case SkinSurfaceKind::button:
    case SkinSurfaceKind::buttonHover:
    case SkinSurfaceKind::buttonPressed:
        return 3.0;
    case SkinSurfaceKind::window:
    case SkinSurfaceKind::panel:
    case SkinSurfaceKind::buddyList:
    case SkinSurfaceKind::selection:
    case SkinSurfaceKind::input:
        return 4.5;
    }
    return 4.5;
}

struct SkinFill {
    std::string type; // "solid", "linear", "corners" or "image"
    std::optional<std::string> color;
    std::optional<double> angle;
    std::optional<std::vector<std::string>> colors;
    std::optional<std::string> topLeft;
    std::optional<std::string> topRight;
    std::optional<std::string> bottomLeft;
    std::optional<std::string> bottomRight;
    std::optional<std::string> image;
    std::optional<std::string> mode; // "tile" or "stretch"

    // The colours the fill paints, in the order the contrast check visits them.
    std::vector<std::string> allColors() const;

    static constexpr auto fields() {
        return Fields{
            field("type", &SkinFill::type),
            field("color", &SkinFill::color),
            field("angle", &SkinFill::angle),
            field("colors", &SkinFill::colors),
            field("topLeft", &SkinFill::topLeft),
            field("topRight", &SkinFill::topRight),
            field("bottomLeft", &SkinFill::bottomLeft),
            field("bottomRight", &SkinFill::bottomRight),
            field("image", &SkinFill::image),
            field("mode", &SkinFill::mode),
        };
    }
};

// Where a nine-slice picture is cut, measured on the picture.
struct SkinInsets {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;

    static constexpr auto fields() {
        return Fields{field("top", &SkinInsets::top), field("right", &SkinInsets::right),
                      field("bottom", &SkinInsets::bottom), field("left", &SkinInsets::left)};
    }
};

struct SkinBevelLayer {
    std::string color;
    double width = 0;

    static constexpr auto fields() {
        return Fields{field("color", &SkinBevelLayer::color), field("width", &SkinBevelLayer::width)};
    }
};

struct SkinBorder {
    std::string type; // "none", "line", "bevel" or "image"
    std::optional<std::string> color;
    std::optional<double> width;
    std::optional<std::vector<SkinBevelLayer>> layers; // outer edge first
    std::optional<std::string> image;
    std::optional<SkinInsets> slice;

    // How far the border reaches into the surface; nothing is validated here.
    double thickness() const;

    static constexpr auto fields() {
        return Fields{field("type", &SkinBorder::type),   field("color", &SkinBorder::color),
                      field("width", &SkinBorder::width), field("layers", &SkinBorder::layers),
                      field("image", &SkinBorder::image), field("slice", &SkinBorder::slice)};
    }
};

struct SkinShadow {
    std::string color;
    double x = 0;
    double y = 0;
    std::optional<double> blur;

    static constexpr auto fields() {
        return Fields{field("color", &SkinShadow::color), field("x", &SkinShadow::x),
                      field("y", &SkinShadow::y), field("blur", &SkinShadow::blur)};
    }
};

struct SkinSurface {
    std::optional<SkinFill> fill;
    std::optional<SkinBorder> border;
    std::optional<double> radius;
    std::optional<std::string> ink;
    std::optional<SkinShadow> textShadow;

    static constexpr auto fields() {
        return Fields{field("fill", &SkinSurface::fill), field("border", &SkinSurface::border),
                      field("radius", &SkinSurface::radius), field("ink", &SkinSurface::ink),
                      field("textShadow", &SkinSurface::textShadow)};
    }
};

} // namespace velmorin
