#include "app/appearance/skin_painter.hpp"

#include "app/appearance/skin_geometry.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

namespace velmorin {
namespace {

// A rounded rectangle; our drawing layer's continuous corners are circular arcs.
QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        path.addRect(rect);
    } else {
        path.addRoundedRect(rect, r, r);
    }
    return path;
}

// Draws a rounded rectangle inside its outline: inset by half the width, the corner lowered with it,
// so the stroke's outer edge lies on the outline.
void strokeInside(QPainter& painter, const QRectF& outline, double radius, double width,
                  const QColor& color) {
    if (width <= 0 || outline.width() < width || outline.height() < width) {
        return;
    }
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double half = width / 2;
    painter.drawPath(rounded(outline.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
}

// Device pixels under a frame, at least one each way.
QSize devicePixels(const QPainter& painter, const QRectF& frame) {
    const QRectF mapped = painter.deviceTransform().mapRect(frame);
    return {std::max(1, static_cast<int>(std::ceil(mapped.width() - 1e-6))),
            std::max(1, static_cast<int>(std::ceil(mapped.height() - 1e-6)))};
}

void paintLinear(QPainter& painter, const QRectF& frame, const SkinFill& fill) {
    const SkinGeometry::GradientLine line = SkinGeometry::gradientLine(fill.angle);
    const auto at = [&](QPointF unit) {
        return QPointF(frame.left() + unit.x() * frame.width(), frame.top() + unit.y() * frame.height());
    };
    QLinearGradient gradient(at(line.start), at(line.end));
    const std::vector<std::string> colors = fill.colors.value_or(std::vector<std::string>{});
    if (colors.empty()) {
        return;
    }
    // A stop that does not read keeps its place, transparent.
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const double position =
            colors.size() == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        gradient.setColorAt(position, SkinGeometry::colorOrClear(colors[i]));
    }
    painter.fillRect(frame, gradient);
}

void paintCorners(QPainter& painter, const QRectF& frame, const SkinFill& fill) {
    const QImage blend = SkinPainter::cornerBlend(
        devicePixels(painter, frame),
        {SkinGeometry::colorOrClear(fill.topLeft), SkinGeometry::colorOrClear(fill.topRight),
         SkinGeometry::colorOrClear(fill.bottomLeft), SkinGeometry::colorOrClear(fill.bottomRight)});
    painter.drawImage(frame, blend);
}

void paintPicture(QPainter& painter, const QRectF& frame, const SkinFill& fill,
                  const SkinPictures& pictures) {
    if (!fill.image || !pictures) {
        return;
    }
    const QImage picture = pictures(*fill.image);
    if (picture.isNull()) {
        return;
    }
    if (fill.mode == "tile") {
        QBrush tiles(picture);
        tiles.setTransform(QTransform::fromTranslate(frame.left(), frame.top()));
        painter.fillRect(frame, tiles);
        return;
    }
    painter.drawImage(frame, picture, QRectF(picture.rect()));
}

void paintNineSlice(QPainter& painter, const QRectF& frame, const SkinBorder& border,
                    const SkinPictures& pictures) {
    if (!border.image || !border.slice || !pictures) {
        return;
    }
    const QImage picture = pictures(*border.image);
    if (picture.isNull()) {
        return;
    }
    const SkinInsets& slice = *border.slice;
    const auto cut = [](double value, int limit) {
        return std::clamp(static_cast<int>(std::lround(value)), 0, limit);
    };
    const int left = cut(slice.left, picture.width());
    const int right = cut(slice.right, picture.width() - left);
    const int top = cut(slice.top, picture.height());
    const int bottom = cut(slice.bottom, picture.height() - top);
    const QMargins margins(left, top, right, bottom);
    // One pixel of the picture is one point, so the corners keep their size in points.
    qDrawBorderPixmap(&painter, frame.toRect(), margins, QPixmap::fromImage(picture), picture.rect(), margins,
                      QTileRules(Qt::StretchTile));
}

struct BlendKey {
    QSize pixels;
    std::array<QRgb, 4> corners;
    bool operator==(const BlendKey& other) const {
        return pixels == other.pixels && corners == other.corners;
    }
};

} // namespace

QImage SkinPainter::cornerBlend(QSize pixels, const std::array<QColor, 4>& corners) {
    // A window, a strip and a panel or two are on screen at once; a few kept blends cover them.
    constexpr std::size_t kept = 8;
    static std::list<std::pair<BlendKey, QImage>> cache;
    const BlendKey key{pixels, {corners[0].rgba(), corners[1].rgba(), corners[2].rgba(), corners[3].rgba()}};
    for (auto entry = cache.begin(); entry != cache.end(); ++entry) {
        if (entry->first == key) {
            cache.splice(cache.begin(), cache, entry);
            return cache.front().second;
        }
    }
    // Blended premultiplied, so that a transparent corner fades the others out instead of darkening them.
    // The blend is bilinear in the smoothed position, so each row mixes the same two rows (the top and the
    // bottom side) by its own weight: those two are worked out once, in 1/65536ths of a channel step, and
    // each pixel costs a few integer steps. A window is repainted at its every size while it is resized.
    constexpr int one = 1 << 16;
    std::array<std::array<double, 4>, 4> premultiplied{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double a = corners[i].alphaF();
        premultiplied[i] = {corners[i].redF() * a, corners[i].greenF() * a, corners[i].blueF() * a, a};
    }
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const auto fixed = [](double channel) {
        return static_cast<std::int64_t>(std::llround(255.0 * one * channel));
    };
    const int w = pixels.width();
    const int h = pixels.height();
    std::vector<std::int64_t> sides(static_cast<std::size_t>(w) * 8);
    for (int x = 0; x < w; ++x) {
        const double u = smooth(w == 1 ? 0.0 : static_cast<double>(x) / (w - 1));
        std::int64_t* at = sides.data() + static_cast<std::ptrdiff_t>(x) * 8;
        for (std::size_t c = 0; c < 4; ++c) {
            const std::int64_t top =
                fixed(premultiplied[0][c] + (premultiplied[1][c] - premultiplied[0][c]) * u);
            const std::int64_t bottom =
                fixed(premultiplied[2][c] + (premultiplied[3][c] - premultiplied[2][c]) * u);
            at[c] = top;
            at[4 + c] = bottom - top;
        }
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const std::int64_t v = std::llround(one * smooth(h == 1 ? 0.0 : static_cast<double>(y) / (h - 1)));
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::int64_t* at = sides.data();
        for (int x = 0; x < w; ++x, at += 8) {
            // Rounded to the nearest step; a blend never leaves 0 to 255, so no clamp is needed.
            int channel[4];
            for (int c = 0; c < 4; ++c) {
                channel[c] = static_cast<int>((at[c] + ((at[4 + c] * v) >> 16) + one / 2) >> 16);
            }
            line[x] = qRgba(channel[0], channel[1], channel[2], channel[3]);
        }
    }
    cache.emplace_front(key, image);
    if (cache.size() > kept) {
        cache.pop_back();
    }
    return image;
}

void SkinPainter::paintFill(QPainter& painter, const QRectF& frame, const SkinFill& fill,
                            const SkinPictures& pictures) {
    painter.save();
    // Skin pictures keep hard pixel edges when scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (fill.type == "solid") {
        painter.fillRect(frame, SkinGeometry::colorOrClear(fill.color));
    } else if (fill.type == "linear") {
        paintLinear(painter, frame, fill);
    } else if (fill.type == "corners") {
        paintCorners(painter, frame, fill);
    } else if (fill.type == "image") {
        paintPicture(painter, frame, fill, pictures);
    }
    painter.restore();
}

void SkinPainter::paintBorder(QPainter& painter, const QRectF& frame, const SkinBorder& border, double radius,
                              const SkinPictures& pictures) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (border.type == "line") {
        strokeInside(painter, frame, radius, SkinGeometry::lineWidth(border),
                     SkinGeometry::colorOrClear(border.color));
    } else if (border.type == "bevel") {
        const auto layers = border.layers.value_or(std::vector<SkinBevelLayer>{});
        const auto bands = SkinGeometry::bevelBands(layers, radius);
        for (std::size_t i = 0; i < bands.size(); ++i) {
            const double d = bands[i].inset;
            strokeInside(painter, frame.adjusted(d, d, -d, -d), bands[i].radius, bands[i].width,
                         SkinGeometry::colorOrClear(layers[i].color));
        }
    } else if (border.type == "image") {
        paintNineSlice(painter, frame, border, pictures);
    }
    painter.restore();
}

void SkinPainter::paintSurface(QPainter& painter, const QRectF& frame, const SkinSurface& surface,
                               const SkinPictures& pictures) {
    const double radius = std::max(0.0, surface.radius.value_or(0));
    const auto paintStack = [&](QPainter& target, const QRectF& area) {
        if (surface.fill) {
            paintFill(target, area, *surface.fill, pictures);
        }
        if (surface.border) {
            paintBorder(target, area, *surface.border, radius, pictures);
        }
    };
    if (radius <= 0) {
        painter.save();
        painter.setClipRect(frame, Qt::IntersectClip);
        paintStack(painter, frame);
        painter.restore();
        return;
    }
    // The stack is drawn apart and laid down through the rounded outline, so the corners are smooth.
    const QSize pixels = devicePixels(painter, frame);
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.scale(pixels.width() / std::max(1e-6, frame.width()),
                    pixels.height() / std::max(1e-6, frame.height()));
        paintStack(inner, QRectF(QPointF(0, 0), frame.size()));
    }
    QBrush brush(layer);
    brush.setTransform(
        QTransform::fromScale(frame.width() / pixels.width(), frame.height() / pixels.height()) *
        QTransform::fromTranslate(frame.left(), frame.top()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.fillPath(rounded(frame, radius), brush);
    painter.restore();
}

void SkinPainter::paintBackdrop(QPainter& painter, const QRectF& frame, const SkinSurface& surface,
                                const SkinPictures& pictures) {
    if (surface.fill) {
        paintFill(painter, frame, *surface.fill, pictures);
    }
}

} // namespace velmorin
