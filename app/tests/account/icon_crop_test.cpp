// The icon cropper: its arithmetic against worked cases, and the view's gestures and pictures.
#include "app/account/icon_crop_geometry.hpp"
#include "app/account/icon_crop_view.hpp"
#include "app/tests/app_test_support.hpp"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

namespace velmorin {
namespace {

using testing::child;

// Crop values come from divisions that binary fractions can't always hold exactly, so the sides
// are compared within a tolerance.
void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(IconCropGeometry, WideAndSquarePictures) {
    // The shorter side fills the square: 240 / 200 = 1.2. The picture is then 480 by 240, which
    // leaves (480 - 240) / 2 = 120 to move sideways and nothing up or down.
    const IconCropGeometry wide{.picture = QSizeF(400, 200), .side = 240};
    EXPECT_DOUBLE_EQ(wide.base(), 1.2);
    struct Case {
        double zoom;
        QPointF offset;
        QPointF held;
        QRectF crop;
    };
    // Offsets are in view units, crops in picture pixels. An offset of 120 is 120 / 1.2 = 100
    // pixels; moving the picture right moves the crop left, from x 100 to 0. At zoom 2 the crop
    // halves to 100 and the limits grow to 360 and 120.
    const Case cases[] = {
        {1, {0, 0}, {0, 0}, {100, 0, 200, 200}},         {1, {500, 80}, {120, 0}, {0, 0, 200, 200}},
        {1, {-500, -80}, {-120, 0}, {200, 0, 200, 200}}, {2, {0, 0}, {0, 0}, {150, 50, 100, 100}},
        {2, {360, 120}, {360, 120}, {0, 0, 100, 100}},   {2, {999, 999}, {360, 120}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        const QPointF held = wide.clamped(c.offset, c.zoom);
        EXPECT_EQ(held, c.held) << c.zoom << " " << c.offset.x();
        expectRect(wide.crop(c.zoom, held), c.crop);
    }
    // Zooming back from 2 to 1 holds the offset without scaling it.
    EXPECT_EQ(wide.clamped(QPointF(360, 120), 1), QPointF(120, 0));
    const IconCropGeometry square{.picture = QSizeF(300, 300), .side = 240};
    EXPECT_EQ(square.clamped(QPointF(50, -50), 1), QPointF(0, 0));
    expectRect(square.crop(1, {}), {0, 0, 300, 300});
    EXPECT_EQ(IconCropGeometry::clampedZoom(7), 6);
    EXPECT_EQ(IconCropGeometry::clampedZoom(0.5), 1);
}

TEST(IconCropGeometry, ATallPictureMovesUpAndDownOnlyAndIsNotRounded) {
    // Here the width is the shorter side: 240 / 300 = 0.8. The height becomes 560, so the offset
    // may reach (560 - 240) / 2 = 160 vertically and 0 sideways.
    const IconCropGeometry tall{.picture = QSizeF(300, 700), .side = 240};
    EXPECT_DOUBLE_EQ(tall.base(), 0.8);
    EXPECT_EQ(tall.clamped(QPointF(10, 1000), 1), QPointF(0, 160));
    expectRect(tall.crop(1, {}), {0, 200, 300, 300});
    expectRect(tall.crop(1, {0, 160}), {0, 0, 300, 300});
    expectRect(tall.crop(3, {0, 0}), {100, 300, 100, 100});
    // A zoom that does not divide evenly stays fractional.
    const QRectF odd = tall.crop(1.7, {13, -7});
    // Fails if the crop is ever rounded to whole pixels.
    EXPECT_NE(odd.x(), std::round(odd.x()));
    EXPECT_NEAR(odd.width(), 300 / 1.7, 1e-9);
    // The previews draw the same part, scaled.
    const QRectF big = tall.pictureFrame(240, 2, {10, 20});
    // The same offset goes in for both sizes, so pictureFrame has to scale it along with the
    // picture; 24 is a tenth of 240.
    const QRectF small = tall.pictureFrame(24, 2, {10, 20});
    expectRect(small, QRectF(big.x() / 10, big.y() / 10, big.width() / 10, big.height() / 10));
}

TEST(IconCropViewTest, GesturesAndTheSliderStayInRangeAndShortDragsMoveNothing) {
    IconCropView view(240);
    QImage wide(400, 200, QImage::Format_ARGB32);
    wide.fill(Qt::darkBlue);
    view.setPicture(wide, false);
    view.show();
    EXPECT_TRUE(child<QLabel>(view, "staysAnimated")->isHidden());
    QWidget* square = child<QWidget>(view, "cropSquare");
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(100, 100));
    // A move of 6 and 4 is too short to count as a drag.
    QTest::mouseMove(square, QPoint(106, 104));
    QTest::mouseRelease(square, Qt::LeftButton, {}, QPoint(106, 104));
    EXPECT_EQ(view.offset(), QPointF(0, 0));
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(square, QPoint(130, 140));
    // The offset is measured from the press, 180 - 100 = 80. Nothing is lost to the short-drag
    // threshold, and the detour to y 140 leaves no trace.
    QTest::mouseMove(square, QPoint(180, 100));
    QTest::mouseRelease(square, Qt::LeftButton, {}, QPoint(180, 100));
    EXPECT_EQ(view.offset(), QPointF(80, 0));

    // Each pinch is ended before the next, so the second counts as a new gesture. Both factors
    // overshoot and stop at the limits, 6 and 1.
    view.pinched(10);
    EXPECT_EQ(view.zoom(), 6);
    view.pinchEnded();
    view.pinched(0.01);
    EXPECT_EQ(view.zoom(), 1);
    view.pinchEnded();
    // The slider counts zoom in thousandths. The offset stays at 80, as zooming doesn't scale it.
    child<QSlider>(view, "zoom")->setValue(2000);
    EXPECT_EQ(view.zoom(), 2);
    EXPECT_EQ(view.offset(), QPointF(80, 0));
    view.setOffset({360, 120});
    // Back at zoom 1 the limits shrink to 120 and 0, and the offset is pulled in with them.
    child<QSlider>(view, "zoom")->setValue(1000);
    EXPECT_EQ(view.offset(), QPointF(120, 0));
    QSignalSpy used(&view, &IconCropView::used);
    QTest::mouseClick(child<QPushButton>(view, "cropUse"), Qt::LeftButton);
    ASSERT_EQ(used.size(), 1);
    // The signal carries picture pixels: at offset 120 the crop starts at the left edge.
    EXPECT_EQ(used.front().front().toRectF(), QRectF(0, 0, 200, 200));
}

TEST(IconCropViewTest, Pictures) {
    IconCropView view(240);
    QImage tall(300, 700, QImage::Format_ARGB32);
    QPainter painter(&tall);
    // A new QImage has undefined pixels, so the whole area is filled first.
    painter.fillRect(tall.rect(), QColor(0x30, 0x80, 0xc0));
    painter.fillRect(QRect(0, 0, 300, 350), QColor(0xf0, 0xa0, 0x30));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(75, 275, 150, 150));
    painter.end();
    view.setPicture(tall, true);
    // At zoom 1.5 the picture is 840 high, which allows 300 either way, so the offset of 40 below
    // is kept.
    view.setZoom(1.5);
    view.setOffset({0, 40});
    view.show();
    EXPECT_FALSE(child<QLabel>(view, "staysAnimated")->isHidden());
    testing::saveScreenshots(view, "icon_crop_view");
}

} // namespace
} // namespace velmorin
