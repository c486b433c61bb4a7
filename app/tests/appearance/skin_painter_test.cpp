// The surface painter drawn offscreen at 1x and 2x, checked pixel by pixel: fills, borders, the
// clip to the surface's radius, and a header strip whose look changed under it.
#include "app/appearance/look.hpp"
#include "app/appearance/skin_painter.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/controls/header_strip.hpp"

#include <QSignalBlocker>

namespace velmorin {
namespace {

// Opaque pixels in alpha, red, green, blue order. QColor made from a QRgb ignores its alpha and is
// fully opaque, so an exact match against QColor(red) also demands that the painted pixel has no
// transparency left.
constexpr QRgb red = 0xffff0000;
constexpr QRgb green = 0xff00ff00;
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb white = 0xffffffff;

// A tiny skin picture: the given colours row by row.
QImage picture(int width, int height, std::vector<QRgb> colours) {
    // A new QImage holds whatever was in its memory; the loops write each pixel once, so no fill
    // is needed. `colours` must hold at least width * height entries, because the index is not
    // checked.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row-major: in a 2 by 2 picture, entry 2 lands at x 0, y 1.
            image.setPixel(x, y, colours[static_cast<std::size_t>(y * width + x)]);
        }
    }
    return image;
}

SkinPictures picturesOf(std::map<std::string, QImage> files) {
    // The map is moved into the returned function, so the lookup keeps working after this call
    // ends. A path that is not in the map gives a null image, which is how the tests stand in for
    // a missing file.
    return [files = std::move(files)](const std::string& path) {
        const auto found = files.find(path);
        return found == files.end() ? QImage() : found->second;
    };
}

// What a painting leaves on a transparent canvas of `size` points at `ratio`.
struct Canvas {
    QImage image;
    int ratio;

    // The pixel at a point given in device pixels.
    QColor device(int x, int y) const { return image.pixelColor(x, y); }
    // The pixel under a point given in points.
    QColor at(double x, double y) const {
        // Scales to device pixels and drops the fraction: x 1.5 is pixel 1 at ratio 1 and pixel 3
        // at ratio 2. The point must lie inside the canvas, which is why the far side of 40 points
        // is read at 39.5 or 39.8 and not at 40.
        return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    }
};

Canvas paint(QSize size, int ratio, const std::function<void(QPainter&, const QRectF&)>& draw) {
    // 40 points at ratio 2 become 80 pixels. With the device pixel ratio set before the painter
    // opens, `draw` still works in points, so one drawing serves both ratios.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Clears the uninitialised pixels, so that alpha 0 in a result means nothing was drawn there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    // Drawn premultiplied, then read back as plain ARGB, so that a half-transparent pixel reports
    // its full hue.
    return {image.convertToFormat(QImage::Format_ARGB32), ratio};
}

bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    // The tolerance is per channel and inclusive, and alpha counts as well: a right hue at the
    // wrong opacity is not near.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

Canvas fill(const SkinFill& fill, int ratio, SkinPictures pictures = {}, QSize size = {40, 40}) {
    // Capturing by reference holds because `paint` runs the function before it returns.
    return paint(size, ratio, [&](QPainter& painter, const QRectF& frame) {
        SkinPainter::paintFill(painter, frame, fill, pictures);
    });
}

Canvas border(const SkinBorder& border, double radius, int ratio, SkinPictures pictures = {},
              QSize size = {40, 40}) {
    // No fill is painted beneath, so any pixel the border leaves alone stays at alpha 0.
    return paint(size, ratio, [&](QPainter& painter, const QRectF& frame) {
        SkinPainter::paintBorder(painter, frame, border, radius, pictures);
    });
}

// The parameter is the device pixel ratio of the canvas.
class SkinPainterAt : public ::testing::TestWithParam<int> {};

TEST_P(SkinPainterAt, SolidAndLinearFills) {
    const int ratio = GetParam();
    EXPECT_EQ(fill(SkinFill{.type = "solid", .color = "#ff0000"}, ratio).at(20, 20), QColor(red));
    // A colour name, a missing colour and a type in the wrong case each leave the canvas clear;
    // nothing falls back to a default.
    EXPECT_EQ(fill(SkinFill{.type = "solid", .color = "red"}, ratio).at(20, 20).alpha(), 0);
    EXPECT_EQ(fill(SkinFill{.type = "solid"}, ratio).at(20, 20).alpha(), 0);
    EXPECT_EQ(fill(SkinFill{.type = "Solid", .color = "#ff0000"}, ratio).at(20, 20).alpha(), 0);

    const std::vector<std::string> ends{"#ff0000", "#0000ff"};
    struct Case {
        std::optional<double> angle;
        QPointF first; // where the first colour shows
        QPointF last;
    };
    // The samples hit the outermost pixels, 0 and 39 at 1x or 0 and 79 at 2x. A pixel's centre is
    // half a pixel in, at 1x 0.5 / 40 of the way, which already mixes in about 3 of 255 of the
    // other colour; hence the wider tolerance of 12.
    for (const Case& c : {Case{std::nullopt, {20, 0.2}, {20, 39.8}}, Case{0.0, {20, 39.8}, {20, 0.2}},
                          Case{90.0, {0.2, 20}, {39.8, 20}}}) {
        const Canvas canvas = fill(SkinFill{.type = "linear", .angle = c.angle, .colors = ends}, ratio);
        EXPECT_TRUE(near(canvas.at(c.first.x(), c.first.y()), QColor(red), 12)) << c.angle.value_or(-1);
        EXPECT_TRUE(near(canvas.at(c.last.x(), c.last.y()), QColor(blue), 12)) << c.angle.value_or(-1);
    }
    // A stop that does not read keeps its place, transparent.
    const Canvas holed = fill(
        SkinFill{.type = "linear", .colors = std::vector<std::string>{"#ff0000", "nope", "#0000ff"}}, ratio);
    // At 1x this pixel's centre is 20.5 / 40 down, just past the middle stop, so alpha is only
    // about 6. Were the unreadable stop dropped, red would blend into blue here at full opacity.
    EXPECT_LT(holed.at(20, 20).alpha(), 12);
    EXPECT_GT(holed.at(20, 2).alpha(), 200);
}

TEST_P(SkinPainterAt, CornersShowTheirOwnColoursAndAMalformedCornerFadesOut) {
    const int ratio = GetParam();
    const Canvas canvas = fill(SkinFill{.type = "corners",
                                        .topLeft = "#ff0000",
                                        .topRight = "#00ff00",
                                        .bottomLeft = "#0000ff",
                                        .bottomRight = "#ffffff"},
                               ratio);
    // The last device pixel, 39 or 79. Corners are read in device pixels because they must match
    // exactly, with no blend from half a pixel in.
    const int last = 40 * ratio - 1;
    EXPECT_EQ(canvas.device(0, 0), QColor(red));
    EXPECT_EQ(canvas.device(last, 0), QColor(green));
    EXPECT_EQ(canvas.device(0, last), QColor(blue));
    EXPECT_EQ(canvas.device(last, last), QColor(white));
    // The top side blends only its two ends: no blue in it.
    EXPECT_EQ(canvas.device(last / 2, 0).blue(), 0);

    const Canvas faded = fill(SkinFill{.type = "corners",
                                       .topLeft = "#ff0000",
                                       .topRight = "#ff0000",
                                       .bottomLeft = "#ff0000",
                                       .bottomRight = "oops"},
                              ratio);
    EXPECT_EQ(faded.device(last, last).alpha(), 0);
    EXPECT_EQ(faded.device(0, 0), QColor(red));
    // Fading keeps the hue: premultiplied blending never darkens towards the missing corner.
    const QColor middle = faded.device(last / 2, last / 2);
    // In an even blend the missing corner weighs about a quarter here, leaving alpha near 194.
    // Mixing unpremultiplied towards transparent black would pull red down to about 194 too, and
    // the bound of 240 catches that.
    EXPECT_GT(middle.alpha(), 100);
    EXPECT_GT(middle.red(), 240);
}

TEST_P(SkinPainterAt, OnlyTileTilesAndPicturesKeepHardEdges) {
    const int ratio = GetParam();
    const auto pictures = picturesOf({{"images/check.png", picture(2, 2, {red, green, blue, white})}});
    const SkinFill tiled{.type = "image", .image = "images/check.png", .mode = "tile"};
    const Canvas tiles = fill(tiled, ratio, pictures, {8, 8});
    // Each picture pixel is one point, repeated.
    EXPECT_EQ(tiles.at(0, 0), QColor(red));
    // Column 1 of the picture. Point 4 is column 0 again, as 4 is a multiple of the picture's
    // width of 2, and (5, 5) falls on its last pixel.
    EXPECT_EQ(tiles.at(1.5, 0), QColor(green));
    EXPECT_EQ(tiles.at(4, 0), QColor(red));
    EXPECT_EQ(tiles.at(5, 5), QColor(white));
    // The mode is matched by case, so "Tile" stretches like "stretch". Each picture pixel then
    // covers 4 by 4 points, with the edge at x 4: the samples at 3.5 and 4 sit on either side of
    // it at both ratios.
    for (const char* mode : {"Tile", "stretch"}) {
        SkinFill stretched = tiled;
        stretched.mode = std::string(mode);
        const Canvas canvas = fill(stretched, ratio, pictures, {8, 8});
        EXPECT_EQ(canvas.at(3.5, 0), QColor(red)) << mode;
        EXPECT_EQ(canvas.at(4, 0), QColor(green)) << mode; // a hard edge, no blend
        EXPECT_EQ(canvas.at(4, 4), QColor(white)) << mode;
    }
    // A missing picture draws nothing.
    SkinFill missing = tiled;
    missing.image = "images/none.png";
    EXPECT_EQ(fill(missing, ratio, pictures, {8, 8}).at(4, 4).alpha(), 0);
}

TEST_P(SkinPainterAt, LineAndBevelBordersLieInsideTheFrame) {
    const int ratio = GetParam();
    // No width is given, so the line is 1 point wide: point 0 is covered and point 1 is clear.
    const Canvas line = border(SkinBorder{.type = "line", .color = "#ff0000"}, 0, ratio);
    EXPECT_EQ(line.at(0, 20), QColor(red));
    EXPECT_EQ(line.at(39.5, 20), QColor(red));
    EXPECT_EQ(line.at(1, 20).alpha(), 0);
    EXPECT_EQ(line.at(20, 20).alpha(), 0);

    // Layers run from the outside in: red covers 0 to 2, blue 2 to 3, and from 3 on the frame is
    // clear.
    const SkinBorder bevel{.type = "bevel",
                           .layers = std::vector<SkinBevelLayer>{{"#ff0000", 2}, {"#0000ff", 1}}};
    const Canvas rings = border(bevel, 8, ratio);
    EXPECT_EQ(rings.at(0, 20), QColor(red));
    EXPECT_EQ(rings.at(1.5, 20), QColor(red));
    EXPECT_EQ(rings.at(2, 20), QColor(blue));
    EXPECT_EQ(rings.at(2.5, 20), QColor(blue));
    EXPECT_EQ(rings.at(3, 20).alpha(), 0);
    EXPECT_EQ(rings.at(20, 39.5), QColor(red));
    // The corners are rounded: the very corner stays clear.
    EXPECT_EQ(rings.at(0, 0).alpha(), 0);

    // Nothing to draw: no layers, "none", an image without slice insets, an unknown type.
    for (const SkinBorder& empty :
         {SkinBorder{.type = "bevel"}, SkinBorder{.type = "none", .color = "#ff0000"},
          SkinBorder{.type = "image", .image = "images/frame.png"},
          SkinBorder{.type = "Line", .color = "#ff0000"}}) {
        // The picture does exist here, so the image border stays empty for want of insets and not
        // for want of a file.
        const Canvas canvas =
            border(empty, 0, ratio, picturesOf({{"images/frame.png", picture(1, 1, {red})}}));
        EXPECT_EQ(canvas.at(0, 20).alpha(), 0) << empty.type;
    }
}

TEST_P(SkinPainterAt, NineSliceKeepsItsCornersAndStretchesTheRest) {
    const int ratio = GetParam();
    // Red corners, green sides and a blue centre, one pixel each. In a 10 by 10 frame the insets
    // keep each corner at 1 by 1 point and the blue centre stretches over the inner 8 by 8.
    const QImage frame = picture(3, 3, {red, green, red, green, blue, green, red, green, red});
    const SkinBorder slices{.type = "image", .image = "images/frame.png", .slice = SkinInsets{1, 1, 1, 1}};
    const Canvas canvas = border(slices, 0, ratio, picturesOf({{"images/frame.png", frame}}), {10, 10});
    EXPECT_EQ(canvas.at(0, 0), QColor(red));
    EXPECT_EQ(canvas.at(0.5, 0.5), QColor(red));
    EXPECT_EQ(canvas.at(9.5, 9.5), QColor(red));
    EXPECT_EQ(canvas.at(5, 0), QColor(green));
    EXPECT_EQ(canvas.at(0, 5), QColor(green));
    // The first point inside the corner: the centre slice is painted too, and starts without a
    // blend.
    EXPECT_EQ(canvas.at(1, 1), QColor(blue));
    EXPECT_EQ(canvas.at(5, 5), QColor(blue));
}

TEST_P(SkinPainterAt, SurfacesClipToTheirRadiusAndAMissingFillLeavesTheBorder) {
    const int ratio = GetParam();
    const auto surface = [&](const SkinSurface& s, SkinPictures pictures = {}) {
        return paint({40, 40}, ratio, [&](QPainter& painter, const QRectF& frame) {
            SkinPainter::paintSurface(painter, frame, s, pictures);
        });
    };
    const auto pictures = picturesOf({{"images/red.png", picture(1, 1, {red})}});
    const Canvas rounded = surface(
        SkinSurface{.fill = SkinFill{.type = "image", .image = "images/red.png"}, .radius = 12}, pictures);
    EXPECT_EQ(rounded.at(0, 0).alpha(), 0);
    // With radius 12 the arc crosses the diagonal about 3.5 points in (12 - 12 / √2), so (1, 1) is
    // still outside it.
    EXPECT_EQ(rounded.at(1, 1).alpha(), 0);
    EXPECT_EQ(rounded.at(20, 20), QColor(red));
    EXPECT_EQ(rounded.at(20, 0), QColor(red));
    const Canvas square =
        surface(SkinSurface{.fill = SkinFill{.type = "image", .image = "images/red.png"}}, pictures);
    EXPECT_EQ(square.at(0, 0), QColor(red));

    const Canvas bordered =
        surface(SkinSurface{.fill = SkinFill{.type = "image", .image = "images/gone.png"},
                            .border = SkinBorder{.type = "line", .color = "#0000ff", .width = 2}},
                pictures);
    // The border of width 2 covers x 0 to 2. The fill's picture is not in the map, which leaves
    // the middle clear without stopping the border.
    EXPECT_EQ(bordered.at(1, 20), QColor(blue));
    EXPECT_EQ(bordered.at(20, 20).alpha(), 0);
}

// Runs each TEST_P above twice, once on a 1x and once on a 2x canvas.
INSTANTIATE_TEST_SUITE_P(Ratios, SkinPainterAt, ::testing::Values(1, 2));

TEST(HeaderStripUnderASkin, PaintsTheSkinInHandEvenWhenItsLookIsStale) {
    // The look is shared by the whole process, so it is put back at the end. The checks are
    // EXPECTs, which do not leave the test early; an ASSERT that failed would skip the restoring.
    const Look before = LookSource::shared().look();
    const auto skinWith = [](std::optional<SkinSurface> strip) {
        auto skin = std::make_shared<SkinInUse>();
        skin->manifest.id = "stale";
        // `surfaces` is optional: it must be created before the strip is stored through it, and
        // without a strip it stays present but empty.
        skin->manifest.surfaces.emplace();
        if (strip) {
            (*skin->manifest.surfaces)["strip"] = *strip;
        }
        skin->paintSurface = [](QPainter& painter, const QRectF& frame, const SkinSurface& surface) {
            SkinPainter::paintSurface(painter, frame, surface, {});
        };
        return std::shared_ptr<const SkinInUse>(skin);
    };
    LookSource::shared().setLook(Look{
        .skin =
            skinWith(SkinSurface{.fill = SkinFill{.type = "solid", .color = "#ff0000"}, .ink = "#ffffff"})});
    HeaderStrip strip(QStringLiteral("Title"), std::nullopt);
    strip.resize(200, 30);
    const auto grab = [&] {
        QImage image(strip.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        strip.render(&image);
        return image.pixelColor(190, 2);
    };
    // Shows that the strip does paint the skin at this pixel; without it, "not red" below would
    // prove little.
    EXPECT_EQ(grab(), QColor(red));
    {
        // The strip has not heard of the new look yet: it paints the theme's header, and never a
        // surface the skin no longer has.
        const QSignalBlocker quiet(&LookSource::shared());
        LookSource::shared().setLook(Look{.skin = skinWith(std::nullopt)});
        const QColor painted = grab();
        EXPECT_NE(painted, QColor(red));
        EXPECT_EQ(painted.alpha(), 255);
    }
    LookSource::shared().setLook(before);
}

} // namespace
} // namespace velmorin
