#pragma once
// The arithmetic of skinned drawing, kept apart from the painting so that it can be checked by
// itself: where a linear fill runs, which band each bevel ring takes, how a skin colour reads, how
// large the marker and a status icon are drawn and how the marker moves.
#include "protocol/packages/skins/skin_surface.hpp"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string>
#include <vector>

namespace velmorin::SkinGeometry {

// A skin's "#rrggbb" as an opaque colour; nothing for an absent or malformed text.
std::optional<QColor> color(const std::optional<std::string>& text);
// The same, fully transparent where a fill, border or shadow finds no usable colour.
QColor colorOrClear(const std::optional<std::string>& text);

// Where a linear fill starts and ends, as fractions of the frame (y grows downward). No angle runs
// from top to bottom.
struct GradientLine {
    QPointF start;
    QPointF end;
};
GradientLine gradientLine(std::optional<double> degrees);

// One ring of a bevel: it takes the band from `inset` to `inset + width` inside the frame's edge.
struct BevelBand {
    double inset = 0;
    double width = 0;
    double radius = 0; // never below 0
};
std::vector<BevelBand> bevelBands(const std::vector<SkinBevelLayer>& layers, double radius);

// A line border's width: 1 when the skin gives none.
double lineWidth(const SkinBorder& border);
// A text shadow's blur radius: half what the skin writes, 0 without one.
double shadowBlur(const SkinShadow& shadow);

// The marker's size: its longer side brought down to 24 points, never enlarged.
QSizeF markerSize(QSizeF picture);
// The marker's box beside a row: its leading edge at the row's leading edge less 20 points, kept
// inside `visible` so that it is not cut away; vertically centred on the row.
QRectF markerBox(const QRectF& row, QSizeF picture, double visibleLeft);
// How far a row's content moves right so that the marker's place, 20 points before it, is on screen
// and the marker does not cover the row's status.
double markerRoom(const QRectF& row, double visibleLeft);
// A status icon fitted into its 12 × 12 box, keeping its proportions, centred in it.
QRectF statusIconRect(const QRectF& box, QSizeF picture);

// How the marker shows at a moment, `seconds` after the pointer came onto the row.
struct MarkerPose {
    bool shown = false; // an inactive marker keeps its place but shows nothing
    double offset = 0;  // points to the right
    double opacity = 1;
    // When the pose next changes, in seconds since the pointer came: nothing while it stands still.
    std::optional<double> nextChange;
};
enum class Motion { full, reduced };
MarkerPose markerPose(const std::optional<std::string>& animation, bool active, Motion motion,
                      double seconds);

} // namespace velmorin::SkinGeometry
