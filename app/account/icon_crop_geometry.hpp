#pragma once
// The arithmetic of choosing the square part of a picture for a buddy icon: the picture fills a square
// of `side` points at zoom 1 (its shorter side exactly), is moved by an offset in points and zoomed up
// to 6 times; what the square shows is a rectangle in the picture's pixels.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace velmorin {

struct IconCropGeometry {
    static constexpr double minimumZoom = 1;
    static constexpr double maximumZoom = 6;

    // The picture's pixels, and the crop square's side in points.
    QSizeF picture;
    double side = 240;

    // Points per pixel at zoom 1.
    double base() const;
    static double clampedZoom(double zoom);
    // The offset held where the zoomed picture still covers the whole square.
    QPointF clamped(QPointF offset, double zoom) const;
    // Where the picture is drawn in a square of side `d` that shows what the crop square shows.
    QRectF pictureFrame(double d, double zoom, QPointF offset) const;
    // What the square shows, in pixels with the origin at the top left; not rounded.
    QRectF crop(double zoom, QPointF offset) const;
};

} // namespace velmorin
