/*
 * Draws a palette as a tiny picture of a window, from back to front: a soft shadow, the window
 * ground clipped to round corners, the strip with its dot, then the card with its line and two
 * bars. All positions come from one set of measurements in points. The shadow doesn't depend on
 * the palette, so it is blurred once for each pixel ratio and kept in a static map. That map has
 * no lock, so swatches are to be painted from one thread.
 */
#include "app/appearance/colorway_swatch.hpp"

#include "protocol/records/text/readable_color.hpp"

#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace velmorin {
namespace {

constexpr double stripHeight = 14;
constexpr double dotSide = 6;
constexpr double dotInset = 5;
constexpr double cardPadding = 5;
constexpr double barInset = 5;
constexpr double barHeight = 3;
constexpr double barGap = 4;
// Both bars have to fit the card: it is 80 - 2 × 5 = 70 wide, which leaves 60 between the insets.
constexpr double mineWidth = 36;
constexpr double theirsWidth = 50;
// Room around the swatch for its shadow, in points.
constexpr int shadowMargin = 3;

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A Gaussian blur of the alpha channel of a black, premultiplied picture, one direction at a time.
QImage blurred(const QImage& source, double sigma) {
    // Three deviations hold nearly the whole curve: a sigma of 1.5 pixels gives ceil(4.5) = 5, so
    // 11 weights. Sigma must be above zero, as it divides below.
    const int reach = static_cast<int>(std::ceil(sigma * 3));
    std::vector<double> kernel(static_cast<std::size_t>(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[static_cast<std::size_t>(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[static_cast<std::size_t>(i + reach)];
    }
    for (double& weight : kernel) {
        weight /= sum;
    }
    const int width = source.width();
    const int height = source.height();
    std::vector<double> alpha(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<std::size_t>(y * width + x)] = qAlpha(source.pixel(x, y));
        }
    }
    // A Gaussian splits into a row pass and a column pass with the same result as the full square:
    // 11 + 11 samples a pixel at reach 5, not 121. Samples beyond the picture count as clear, so
    // the blur fades out at the edges.
    const auto pass = [&](bool across) {
        std::vector<double> out(alpha.size(), 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double total = 0;
                for (int i = -reach; i <= reach; ++i) {
                    const int sx = across ? x + i : x;
                    const int sy = across ? y : y + i;
                    if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
                        total += alpha[static_cast<std::size_t>(sy * width + sx)] *
                                 kernel[static_cast<std::size_t>(i + reach)];
                    }
                }
                out[static_cast<std::size_t>(y * width + x)] = total;
            }
        }
        alpha = std::move(out);
    };
    pass(true);
    pass(false);
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rounded only here, after both passes, so the first pass loses nothing. Black stays
            // 0, 0, 0 in a premultiplied picture whatever its alpha.
            const int a = static_cast<int>(std::lround(alpha[static_cast<std::size_t>(y * width + x)]));
            result.setPixel(x, y, qRgba(0, 0, 0, std::clamp(a, 0, 255)));
        }
    }
    return result;
}

// The shadow of the swatch's shape at a pixel ratio, the same for every palette; made once per ratio.
const QImage& shadowPicture(double ratio) {
    static std::map<int, QImage> made;
    const int key = static_cast<int>(std::lround(ratio * 100));
    auto found = made.find(key);
    if (found != made.end()) {
        return found->second;
    }
    const SwatchGeometry geometry = ColorwaySwatch::geometry();
    const SwatchShadow shadow = ColorwaySwatch::shadow();
    // 86 × 60 points with the margins; a ratio of 1.25 gives 107.5 × 75, rounded up to 108 × 75
    // pixels.
    const QSize size(static_cast<int>(std::ceil((ColorwaySwatch::width + 2 * shadowMargin) * ratio)),
                     static_cast<int>(std::ceil((ColorwaySwatch::height + 2 * shadowMargin) * ratio)));
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The block ends this painter before the mask is read for the blur.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QColor black(Qt::black);
        black.setAlphaF(static_cast<float>(shadow.opacity));
        painter.fillPath(rounded(QRectF(QPointF(shadowMargin, shadowMargin) + shadow.offset, geometry.size),
                                 geometry.clipRadius),
                         black);
    }
    // The blur radius taken as two standard deviations.
    QImage picture = blurred(mask, shadow.blur / 2 * ratio);
    // Set after the blur, which counts in pixels: from here on the picture measures in points when
    // drawn.
    picture.setDevicePixelRatio(ratio);
    // A map's entries stay where they are as others are added, so the reference given out stays
    // valid.
    return made.emplace(key, std::move(picture)).first->second;
}

} // namespace

SwatchGeometry ColorwaySwatch::geometry() {
    SwatchGeometry g;
    g.size = QSizeF(width, height);
    g.strip = QRectF(0, 0, width, stripHeight);
    g.dot = QRectF(width - dotInset - dotSide, (stripHeight - dotSide) / 2, dotSide, dotSide);
    g.card = QRectF(cardPadding, stripHeight + cardPadding, width - 2 * cardPadding,
                    height - stripHeight - 2 * cardPadding);
    g.mineBar = QRectF(g.card.left() + barInset, g.card.top() + barInset, mineWidth, barHeight);
    // QRectF's bottom is top plus height, so the first bar spans 24 to 27 and this one starts at
    // 31.
    g.theirsBar = QRectF(g.card.left() + barInset, g.mineBar.bottom() + barGap, theirsWidth, barHeight);
    g.clipRadius = 6;
    g.cardRadius = 3;
    return g;
}

SwatchShadow ColorwaySwatch::shadow() {
    return SwatchShadow{.opacity = 0.25, .blur = 1.5, .offset = QPointF(0, 1)};
}

QColor ColorwaySwatch::color(std::string_view text) {
    const auto components = ReadableColor::components(text);
    if (!components) {
        return QColor(Qt::gray);
    }
    return QColor::fromRgbF(static_cast<float>(components->r), static_cast<float>(components->g),
                            static_cast<float>(components->b), 1.0F);
}

void ColorwaySwatch::paint(QPainter& painter, const QPointF& origin) const {
    const SwatchGeometry g = geometry();
    painter.save();
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Before the clip, which would cut the shadow away, and shifted by the margin the picture
    // carries round the shape.
    painter.drawImage(origin - QPointF(shadowMargin, shadowMargin), shadowPicture(ratio));
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    // Joined with the caller's clip instead of replacing it, so a swatch half scrolled away stays
    // cut.
    painter.setClipPath(rounded(QRectF(QPointF(0, 0), g.size), g.clipRadius), Qt::IntersectClip);
    painter.fillRect(QRectF(QPointF(0, 0), g.size), color(palette.paper));

    QLinearGradient strip(g.strip.topLeft(), g.strip.bottomLeft());
    strip.setColorAt(0, color(palette.accent2));
    strip.setColorAt(1, color(palette.accent));
    painter.fillRect(g.strip, strip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(palette.highlight));
    painter.drawEllipse(g.dot);

    painter.fillPath(rounded(g.card, g.cardRadius), color(palette.card));
    // A one-point line lying inside the card's outline.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(palette.line), 1));
    // The pen straddles its path, so a path half a point in covers just the card's outermost
    // point; the radius shrinks from 3 to 2.5 to stay parallel.
    painter.drawPath(rounded(g.card.adjusted(0.5, 0.5, -0.5, -0.5), g.cardRadius - 0.5));

    painter.setPen(Qt::NoPen);
    painter.setBrush(color(palette.mine));
    painter.drawRoundedRect(g.mineBar, barHeight / 2, barHeight / 2);
    painter.setBrush(color(palette.theirs));
    painter.drawRoundedRect(g.theirsBar, barHeight / 2, barHeight / 2);
    painter.restore();
}

} // namespace velmorin
