/*
 * Works out the numbers behind skinned drawing: colours, gradient ends, bevel bands and the size,
 * place and motion of markers and icons. Each function computes its result from its arguments
 * alone and keeps no state, so calls may come in any order. The painter turns these results into
 * strokes and fills. Optional skin values get their defaults here.
 */
#include "app/appearance/skin_geometry.hpp"

#include "protocol/records/text/readable_color.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmorin::SkinGeometry {
namespace {

constexpr double markerSide = 24;
constexpr double markerShift = 20;
constexpr double bobStep = 0.3;
constexpr double bobReach = 3;
constexpr double blinkStep = 0.5;
// The bob moves smoothly; it is redrawn this often while it does.
constexpr double bobFrame = 1.0 / 30;

double easeInOut(double t) {
    return t * t * (3 - 2 * t);
}

} // namespace

std::optional<QColor> color(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    const auto components = ReadableColor::components(*text);
    if (!components) {
        return std::nullopt;
    }
    return QColor::fromRgbF(static_cast<float>(components->r), static_cast<float>(components->g),
                            static_cast<float>(components->b), 1.0F);
}

QColor colorOrClear(const std::optional<std::string>& text) {
    return color(text).value_or(QColor(Qt::transparent));
}

// The line is centred on the frame and one unit long in frame fractions. 180 degrees gives (0.5,
// 0) to (0.5, 1); 90 gives (0, 0.5) to (1, 0.5), left to right.
GradientLine gradientLine(std::optional<double> degrees) {
    const double theta = degrees.value_or(180) * std::numbers::pi / 180;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    return {{0.5 - s / 2, 0.5 + c / 2}, {0.5 + s / 2, 0.5 - c / 2}};
}

// Bands keep the order and count of `layers`, since the painter looks up each band's colour by the
// same index. With radius 5 and widths 2, 4 and 1, the insets are 0, 2 and 6 and the radii 5, 3
// and 0.
std::vector<BevelBand> bevelBands(const std::vector<SkinBevelLayer>& layers, double radius) {
    std::vector<BevelBand> bands;
    double inset = 0;
    for (const SkinBevelLayer& layer : layers) {
        bands.push_back({inset, layer.width, std::max(0.0, radius - inset)});
        inset += layer.width;
    }
    return bands;
}

double lineWidth(const SkinBorder& border) {
    return border.width.value_or(1);
}

double shadowBlur(const SkinShadow& shadow) {
    return shadow.blur.value_or(0) / 2;
}

QSizeF markerSize(QSizeF picture) {
    const double longer = std::max(picture.width(), picture.height());
    if (longer <= 0) {
        return {};
    }
    // A 48 × 32 picture gets k = 0.5 and becomes 24 × 16; the cap at 1 leaves smaller ones as they
    // are.
    const double k = std::min(markerSide / longer, 1.0);
    return picture * k;
}

QRectF markerBox(const QRectF& row, QSizeF picture, double visibleLeft) {
    const QSizeF size = markerSize(picture);
    const double left = std::max(visibleLeft, row.left() - markerShift);
    return {QPointF(left, row.center().y() - size.height() / 2), size};
}

// Uses the same shift as `markerBox`: with the row at 10 and the visible edge at 0, the result is
// 10.
double markerRoom(const QRectF& row, double visibleLeft) {
    return std::max(0.0, visibleLeft - (row.left() - markerShift));
}

QRectF statusIconRect(const QRectF& box, QSizeF picture) {
    if (picture.isEmpty()) {
        return {};
    }
    const QSizeF fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return {box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

MarkerPose markerPose(const std::optional<std::string>& animation, bool active, Motion motion,
                      double seconds) {
    if (!active) {
        return {.shown = false};
    }
    if (motion == Motion::reduced || !animation || *animation == "none") {
        return {.shown = true};
    }
    // A negative time would give a negative remainder and step, so it counts as 0.
    const double t = std::max(0.0, seconds);
    if (*animation == "bob") {
        const double cycle = std::fmod(t, 2 * bobStep);
        // Out for 0.3 s, back for 0.3 s: at t = 0.45 the way back is half done, so the offset is
        // 1.5.
        const double out =
            cycle < bobStep ? easeInOut(cycle / bobStep) : 1 - easeInOut((cycle - bobStep) / bobStep);
        return {.shown = true, .offset = bobReach * out, .nextChange = t + bobFrame};
    }
    // Any other animation name blinks. At t = 0.7 the step is 1, so the marker is hidden until
    // 1.0.
    const auto step = static_cast<int64_t>(std::floor(t / blinkStep));
    return {.shown = true,
            .opacity = step % 2 == 0 ? 1.0 : 0.0,
            .nextChange = (static_cast<double>(step) + 1) * blinkStep};
}

} // namespace velmorin::SkinGeometry
