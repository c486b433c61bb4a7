// The colorway swatch: its arithmetic as a table, and its pixels at 1x and 2x against the palette's
// colours, with a malformed colour shown grey and colours it doesn't show leaving it unchanged.
#include "app/appearance/colorway_swatch.hpp"
#include "app/tests/app_test_support.hpp"

#include <QPainter>

namespace velmorin {
namespace {

QImage drawn(const Palette& palette, int ratio) {
    // 10 points of room all round for the shadow.
    QImage image(QSize(100, 74) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ColorwaySwatch{palette}.paint(painter, QPointF(10, 10));
    return image;
}

// The pixel under a point of the swatch (points from its top-left corner).
QColor at(const QImage& image, double x, double y) {
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>((10 + x) * ratio), static_cast<int>((10 + y) * ratio));
}

Palette sample() {
    Palette palette = Colorway::velmorin().light;
    palette.accent = "#102030";
    palette.accent2 = "#f0e0d0";
    palette.highlight = "#ffcc00";
    palette.paper = "#eeeeee";
    palette.card = "#ffffff";
    palette.line = "#0000ff";
    palette.mine = "#ff0000";
    palette.theirs = "#00a000";
    return palette;
}

bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST(ColorwaySwatch, PartsLieWhereTheLayoutPutsThem) {
    const SwatchGeometry g = ColorwaySwatch::geometry();
    EXPECT_EQ(g.size, QSizeF(80, 54));
    EXPECT_EQ(g.strip, QRectF(0, 0, 80, 14));
    // 6 points across, 5 in from the trailing edge, centred on the strip.
    EXPECT_EQ(g.dot, QRectF(69, 4, 6, 6));
    // 5 points in from the sides and bottom and 5 below the strip: 70 × 30.
    EXPECT_EQ(g.card, QRectF(5, 19, 70, 30));
    // 5 in from the card's edge, 5–8 and 12–15 below its top.
    EXPECT_EQ(g.mineBar, QRectF(10, 24, 36, 3));
    EXPECT_EQ(g.theirsBar, QRectF(10, 31, 50, 3));
    EXPECT_EQ(g.clipRadius, 6);
    EXPECT_EQ(g.cardRadius, 3);
    const SwatchShadow shadow = ColorwaySwatch::shadow();
    EXPECT_EQ(shadow.opacity, 0.25);
    EXPECT_EQ(shadow.blur, 1.5);
    EXPECT_EQ(shadow.offset, QPointF(0, 1));
}

TEST(ColorwaySwatch, EachColourShowsInItsPlaceAtBothScales) {
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        const QImage image = drawn(sample(), ratio);
        // The strip runs from the light part at its top to the accent at its bottom.
        EXPECT_TRUE(near(at(image, 30, 0.3), QColor(0xf0, 0xe0, 0xd0), 14))
            << at(image, 30, 0.3).name().toStdString();
        EXPECT_TRUE(near(at(image, 30, 13.7), QColor(0x10, 0x20, 0x30), 14))
            << at(image, 30, 13.7).name().toStdString();
        EXPECT_TRUE(near(at(image, 72, 7), QColor(0xff, 0xcc, 0x00)));
        // Past the dot, toward the edge: the strip again.
        EXPECT_FALSE(near(at(image, 76.5, 7), QColor(0xff, 0xcc, 0x00), 40));
        EXPECT_TRUE(near(at(image, 2, 30), QColor(0xee, 0xee, 0xee)));
        EXPECT_TRUE(near(at(image, 40, 40), QColor(0xff, 0xff, 0xff)));
        EXPECT_TRUE(near(at(image, 5.5, 40), QColor(0x00, 0x00, 0xff), 40))
            << at(image, 5.5, 40).name().toStdString();
        EXPECT_TRUE(near(at(image, 4.5, 40), QColor(0xee, 0xee, 0xee)));
        EXPECT_TRUE(near(at(image, 20, 25.5), QColor(0xff, 0x00, 0x00)));
        EXPECT_TRUE(near(at(image, 44.2, 25.5), QColor(0xff, 0x00, 0x00)));
        EXPECT_TRUE(near(at(image, 47, 25.5), QColor(0xff, 0xff, 0xff)));
        EXPECT_TRUE(near(at(image, 9, 25.5), QColor(0xff, 0xff, 0xff)));
        EXPECT_TRUE(near(at(image, 20, 29.5), QColor(0xff, 0xff, 0xff)));
        EXPECT_TRUE(near(at(image, 58.2, 32.5), QColor(0x00, 0xa0, 0x00)));
        EXPECT_TRUE(near(at(image, 61, 32.5), QColor(0xff, 0xff, 0xff)));
        // The corners are cut round; below the swatch its shadow falls, faint and black.
        EXPECT_LT(at(image, 0.2, 0.2).alpha(), 40);
        const QColor shadow = at(image, 40, 54.3);
        EXPECT_GT(shadow.alpha(), 10);
        EXPECT_LT(shadow.alpha(), 90);
        EXPECT_LT(shadow.red(), 20);
        EXPECT_EQ(at(image, 40, 58).alpha(), 0);
    }
}

TEST(ColorwaySwatch, AMalformedColourShowsGreyAndUnshownColoursChangeNothing) {
    Palette broken = sample();
    broken.highlight = "ffcc00";
    const QImage image = drawn(broken, 1);
    EXPECT_TRUE(near(at(image, 72, 7), QColor(Qt::gray)));
    EXPECT_TRUE(near(at(image, 40, 40), QColor(0xff, 0xff, 0xff)));

    Palette other = sample();
    other.stripInk = "#123456";
    other.ink = "#654321";
    other.muted = "#abcdef";
    other.online = "#fedcba";
    other.away = "#010203";
    EXPECT_EQ(drawn(other, 2), drawn(sample(), 2));
    EXPECT_NE(drawn(broken, 1), drawn(sample(), 1));
}

TEST(ColorwaySwatch, EveryBuiltInColorwayIsDrawn) {
    for (const int ratio : {1, 2}) {
        QImage image(QSize(7 * 96 + 8, 74) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&image);
        double x = 8;
        for (const Colorway& colorway : Colorway::builtIn()) {
            ColorwaySwatch{colorway.light}.paint(painter, QPointF(x, 10));
            x += 96;
        }
        painter.end();
        const QString file = testing::screenshotFolder() +
                             (ratio == 2 ? "/colorway-swatches@2x.png" : "/colorway-swatches.png");
        QDir().mkpath(testing::screenshotFolder());
        ASSERT_TRUE(image.save(file));
    }
}

} // namespace
} // namespace velmorin
