#pragma once
// A palette previewed as a miniature window, 80 × 54: a title strip with a highlight dot over the
// window background, and a card holding two bars in the colours of the member's and the other
// person's names. No text, no ring, no state: the colorway tiles and the skin picker draw it.
#include "protocol/records/appearance/palette.hpp"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <string_view>

class QPainter;

namespace velmorin {

// Where each part lies, in points from the swatch's top-left corner.
struct SwatchGeometry {
    QSizeF size;
    QRectF strip;
    QRectF dot;
    QRectF card;
    QRectF mineBar;
    QRectF theirsBar;
    double clipRadius = 0;
    double cardRadius = 0;
};

struct SwatchShadow {
    double opacity = 0;
    double blur = 0;
    QPointF offset;
};

struct ColorwaySwatch {
    Palette palette;

    static constexpr double width = 80;
    static constexpr double height = 54;

    static SwatchGeometry geometry();
    static SwatchShadow shadow();
    // A "#rrggbb" text as an opaque colour; anything else shows grey.
    static QColor color(std::string_view text);

    // Draws the swatch with its top-left corner at `origin`; the shadow falls up to 3 points outside.
    void paint(QPainter& painter, const QPointF& origin) const;
};

} // namespace velmorin
