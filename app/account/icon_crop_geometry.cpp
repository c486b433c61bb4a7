/*
 * Converts between the crop square's points and the picture's pixels with a single scale, base()
 * times the zoom. pictureFrame() and crop() take the offset as given, so callers pass it through
 * clamped() first. Both sides of the picture must be above zero, since base() divides by the
 * shorter.
 */
#include "app/account/icon_crop_geometry.hpp"

#include <algorithm>

namespace velmorin {

double IconCropGeometry::base() const {
    return side / std::min(picture.width(), picture.height());
}

double IconCropGeometry::clampedZoom(double zoom) {
    return std::min(maximumZoom, std::max(minimumZoom, zoom));
}

// With a 480 by 240 picture and side 240 the limits are 120 and 0 at zoom 1, and 360 and 120 at
// zoom 2.
QPointF IconCropGeometry::clamped(QPointF offset, double zoom) const {
    const double scale = base() * zoom;
    const double limitX = std::max((picture.width() * scale - side) / 2, 0.0);
    const double limitY = std::max((picture.height() * scale - side) / 2, 0.0);
    return {std::min(limitX, std::max(offset.x(), -limitX)), std::min(limitY, std::max(offset.y(), -limitY))};
}

QRectF IconCropGeometry::pictureFrame(double d, double zoom, QPointF offset) const {
    const double r = d / side;
    const QSizeF size = picture * (base() * zoom * r);
    return {(d - size.width()) / 2 + offset.x() * r, (d - size.height()) / 2 + offset.y() * r, size.width(),
            size.height()};
}

// Moving the picture right shows more of its left: for that same picture, offset 120 at zoom 1
// gives x = 240 - 120 - 120 = 0 and a width of 240.
QRectF IconCropGeometry::crop(double zoom, QPointF offset) const {
    const double scale = base() * zoom;
    const double p = side / scale;
    const QRectF square(picture.width() / 2 - offset.x() / scale - p / 2,
                        picture.height() / 2 - offset.y() / scale - p / 2, p, p);
    // Trims what rounding may push just past the picture's edge.
    return square.intersected(QRectF(QPointF(0, 0), picture));
}

} // namespace velmorin
