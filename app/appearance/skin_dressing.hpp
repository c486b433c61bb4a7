#pragma once
// What windows use to dress themselves in the skin in use: a surface painted behind a widget, a
// surface's ink on a widget's text and controls, the ink of a surface as a colour, a symbol drawn in
// a surface's ink and a surface's text shadow. Each follows the current look as it changes; with no
// skin, or a skin without the surface, a widget keeps exactly its own look. There is no fallback from
// one surface to another.
#include "protocol/packages/skins/skin_surface.hpp"

#include <QColor>
#include <QIcon>
#include <QPalette>

#include <optional>
#include <string_view>

class QWidget;

namespace velmorin {

struct Look;

// The current skin's ink for a surface; nothing without a skin, a surface or a usable ink.
std::optional<QColor> skinInk(SkinSurfaceKind surface);
std::optional<QColor> skinInk(const Look& look, SkinSurfaceKind surface);
// The current skin's surface as a reader sees it under the text: its colour on average; nothing
// without a skin, a surface, or when the surface is mostly see-through.
std::optional<QColor> skinGround(SkinSurfaceKind surface);

enum class SurfaceInk { off, on };

struct SkinDressing {
    // Paints the surface behind `painted` (before it draws itself), puts the surface's text shadow
    // under what `painted` draws over it and, with the ink on, colours the text of `inked` with the
    // surface's ink; with it off, the palette's own text colour stays.
    static void surfaceBehind(QWidget& painted, QWidget& inked, SkinSurfaceKind surface, SurfaceInk ink);
    // The controls and text of `widget` take the surface's ink, as their accent too; no ink leaves
    // them as they were.
    static void controlInk(QWidget& widget, SkinSurfaceKind surface);
    // The same for the text alone: the accent stays the widget's own.
    static void textInk(QWidget& widget, SkinSurfaceKind surface);
    // A control with no face of its own (a flat tool button) draws its text straight on the surface:
    // its button text takes the colour `inkOn` gives, in each state; without the surface, its
    // surroundings'.
    static void flatInk(QWidget& widget, SkinSurfaceKind surface);
    // A symbol for a menu's label, drawn in the surface's ink; the plain symbol in `plain` otherwise.
    static QIcon menuSymbol(std::string_view name, SkinSurfaceKind surface, const QColor& plain);
    // The colour for text and symbols straight on a surface: the skin's ink, else the palette's `plain`
    // role where it reads on the surface, else black or white; without the surface, the palette's.
    static QColor inkOn(SkinSurfaceKind surface, const QPalette& around, QPalette::ColorGroup group,
                        QPalette::ColorRole plain);
    // The face a control's `role` takes on the surface (a list's or a field's base): the role of the
    // palette as light or dark as the surface; nothing without the surface.
    static std::optional<QColor> faceOn(SkinSurfaceKind surface, const QPalette& around,
                                        QPalette::ColorGroup group, QPalette::ColorRole role);
    // The whole palette the controls on the surface are painted with (the one `faceOn` takes its
    // colours from); the palette around without the surface.
    static QPalette facesOn(SkinSurfaceKind surface, const QPalette& around);
    // The surface's text shadow on what `widget` draws (blur halved); none without one.
    static void textShadow(QWidget& widget, SkinSurfaceKind surface);
    // A field's placeholder stands on the field's base, where the secondary ink made for the skin's
    // surface around it may not read (a skin's dark ink on a dark desktop's field): under a skin it is
    // that ink where it reads on the base, else the field's text faded over its base. Every field
    // takes it as the style polishes it.
    static void fieldPlaceholder(QWidget& field);
};

} // namespace velmorin
