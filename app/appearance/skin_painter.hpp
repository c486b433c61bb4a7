#pragma once
// Paints a skin's surfaces: fills (a colour, a gradient at an angle, a four-corner blend, a picture
// stretched or tiled), borders (a line, bevel rings, a nine-slice picture) and whole surfaces clipped
// to their corner radius. Whatever a skin leaves out or writes wrongly draws nothing (a colour that
// does not read draws transparent), and the rest of the surface still draws.
#include "protocol/packages/skins/skin_surface.hpp"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <array>
#include <functional>
#include <string>

class QPainter;

namespace velmorin {

// A picture of the skin by its path inside the skin, to be drawn one pixel to one point; a null image
// when there is none.
using SkinPictures = std::function<QImage(const std::string& path)>;

struct SkinPainter {
    static void paintFill(QPainter& painter, const QRectF& frame, const SkinFill& fill,
                          const SkinPictures& pictures);
    static void paintBorder(QPainter& painter, const QRectF& frame, const SkinBorder& border, double radius,
                            const SkinPictures& pictures);
    // The fill, then the border, both clipped to the surface's radius (antialiased).
    static void paintSurface(QPainter& painter, const QRectF& frame, const SkinSurface& surface,
                             const SkinPictures& pictures);
    // Only the fill, edge to edge: no border, no rounding.
    static void paintBackdrop(QPainter& painter, const QRectF& frame, const SkinSurface& surface,
                              const SkinPictures& pictures);

    // The four-corner blend at a size in device pixels, corners in the order top-left, top-right,
    // bottom-left, bottom-right. The blend is smoothed towards the corners; each corner shows its own
    // colour and each side blends only its two ends. The last few sizes drawn are kept.
    static QImage cornerBlend(QSize pixels, const std::array<QColor, 4>& corners);
};

} // namespace velmorin
