#pragma once
// A Gaussian-looking blur for shadows and glows painted by hand: three box passes each way, which
// stays cheap enough for a scene that redraws every second.
#include <QImage>

namespace velmorin::ImageBlur {

// `image` blurred with a radius in points (the distance a soft edge spreads over, about two standard
// deviations), at the image's own device pixel ratio. A radius of 0 or less returns the image unchanged.
QImage blurred(const QImage& image, double radius);

} // namespace velmorin::ImageBlur
