// Each skin fill and border painted over a room window's default size (860 × 640 points) at 2x, as a
// window surface is on every redraw. Each should stay well inside one frame (16 ms); the four-corner
// blend is computed once per size and then only laid down.
#include "app/appearance/skin_painter.hpp"
#include "bench/offscreen_main.hpp"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace velmorin {
namespace {

// The size is in points. With the ratio below, the canvas holds 1720 × 1280 pixels, about 8.8 MB
// at four bytes each.
constexpr QSize windowSize(860, 640);
constexpr int ratio = 2;

QImage canvas() {
    // The image is made in device pixels and then told its ratio, so a painter on it works in
    // points. Without the ratio, an 860 × 640 frame would cover only a quarter of the pixels.
    QImage image(windowSize * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

// An opaque test pattern that comes out the same in every run. The remainders keep each channel
// within 0 to 255: pixel (7, 5) gets red 259 % 256 = 3, green 265 % 256 = 9 and blue 132.
QImage picture(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
        }
    }
    return image;
}

SkinPictures pictures() {
    // Both pictures are static, so they are drawn once for all the cases, and the returned lambda
    // can use them without a capture after this function has ended.
    static const QImage tile = picture(32);
    static const QImage frame = picture(24);
    // Any path but the frame's gets the tile. The lambda returns a QImage by value, which shares
    // its pixels instead of copying them.
    return [](const std::string& path) { return path == "images/frame.png" ? frame : tile; };
}

// The canvas, the pictures and the surface are made before the loop, so their cost stays out of
// the timing. Clearing the canvas and opening and closing the painter are timed with the paint.
void paintSurface(benchmark::State& state, const SkinSurface& surface) {
    QImage image = canvas();
    const SkinPictures skin = pictures();
    const QRectF frame(QPointF(0, 0), QSizeF(windowSize));
    for (auto _ : state) {
        // A new QImage's pixels are uninitialised, and later passes would otherwise blend over the
        // one before. Clearing gives each pass the same start.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SkinPainter::paintSurface(painter, frame, surface, skin);
        // Ends painting before the pixels are handed on as the pass's result.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_SolidFill(benchmark::State& state) {
    paintSurface(state, {.fill = SkinFill{.type = "solid", .color = "#336699"}});
}
BENCHMARK(BM_SolidFill)->Unit(benchmark::kMillisecond);

void BM_LinearFill(benchmark::State& state) {
    paintSurface(state,
                 {.fill = SkinFill{.type = "linear",
                                   .angle = 45,
                                   .colors = std::vector<std::string>{"#336699", "#ffffff", "#993366"}}});
}
BENCHMARK(BM_LinearFill)->Unit(benchmark::kMillisecond);

void BM_CornersFill(benchmark::State& state) {
    // The size is the same in every pass, so only the first can meet it as new.
    paintSurface(state, {.fill = SkinFill{.type = "corners",
                                          .topLeft = "#ff0000",
                                          .topRight = "#00ff00",
                                          .bottomLeft = "#0000ff",
                                          .bottomRight = "#ffffff"}});
}
BENCHMARK(BM_CornersFill)->Unit(benchmark::kMillisecond);

// A new size every time: the blend computed afresh, as while the window is being resized.
void BM_CornersFillResizing(benchmark::State& state) {
    QImage image = canvas();
    // Kept outside the loop so that the width changes from pass to pass.
    int grow = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        const SkinFill fill{.type = "corners",
                            .topLeft = "#ff0000",
                            .topRight = "#00ff00",
                            .bottomLeft = "#0000ff",
                            .bottomRight = "#ffffff"};
        // Widths run 860, 859 and so on down to 797, then start again at 860 on the 65th pass, so
        // no two passes in a row share a size.
        SkinPainter::paintFill(painter, QRectF(0, 0, windowSize.width() - (grow++ % 64), windowSize.height()),
                               fill, {});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CornersFillResizing)->Unit(benchmark::kMillisecond);

void BM_StretchedImageFill(benchmark::State& state) {
    // Differs from the tiled case below only in leaving the mode unset.
    paintSurface(state, {.fill = SkinFill{.type = "image", .image = "images/tile.png"}});
}
BENCHMARK(BM_StretchedImageFill)->Unit(benchmark::kMillisecond);

void BM_TiledImageFill(benchmark::State& state) {
    paintSurface(state, {.fill = SkinFill{.type = "image", .image = "images/tile.png", .mode = "tile"}});
}
BENCHMARK(BM_TiledImageFill)->Unit(benchmark::kMillisecond);

void BM_LineBorder(benchmark::State& state) {
    paintSurface(state, {.border = SkinBorder{.type = "line", .color = "#000000", .width = 2}, .radius = 12});
}
BENCHMARK(BM_LineBorder)->Unit(benchmark::kMillisecond);

void BM_BevelBorder(benchmark::State& state) {
    paintSurface(state, {.border = SkinBorder{.type = "bevel",
                                              .layers = std::vector<SkinBevelLayer>{{"#ffffff", 2},
                                                                                    {"#808080", 1},
                                                                                    {"#000000", 1}}},
                         .radius = 12});
}
BENCHMARK(BM_BevelBorder)->Unit(benchmark::kMillisecond);

void BM_NineSliceBorder(benchmark::State& state) {
    // Insets of 8 cut the 24-pixel frame picture into nine 8 × 8 pieces, since 24 - 8 - 8 = 8.
    paintSurface(state, {.border = SkinBorder{
                             .type = "image", .image = "images/frame.png", .slice = SkinInsets{8, 8, 8, 8}}});
}
BENCHMARK(BM_NineSliceBorder)->Unit(benchmark::kMillisecond);

// The heaviest surface: a rounded clip over a picture fill and a bevel.
void BM_RoundedImageSurface(benchmark::State& state) {
    paintSurface(state,
                 {.fill = SkinFill{.type = "image", .image = "images/tile.png", .mode = "tile"},
                  .border = SkinBorder{.type = "bevel",
                                       .layers = std::vector<SkinBevelLayer>{{"#ffffff", 2}, {"#000000", 1}}},
                  .radius = 12});
}
BENCHMARK(BM_RoundedImageSurface)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmorin

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
