// The blur behind shadows and glows: a blurred edge behaves like a Gaussian's (half strength on the
// edge, spread over about the radius, nothing lost or gained), at 1x and 2x.
#include "app/widgets/pictures/image_blur.hpp"

#include <QPainter>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// A 20-point white square in the middle of a transparent 60-point picture.
QImage square(double ratio) {
    QImage image(QSize(60, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRectF(20, 20, 20, 20), Qt::white);
    return image;
}

int alphaAt(const QImage& image, double x, double y) {
    const double ratio = image.devicePixelRatio();
    return qAlpha(image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)));
}

long totalAlpha(const QImage& image) {
    long sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            sum += qAlpha(image.pixel(x, y));
        }
    }
    return sum;
}

TEST(ImageBlurTest, AnEdgeSoftensLikeAGaussianAtEitherScale) {
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage sharp = square(ratio);
        const QImage soft = ImageBlur::blurred(sharp, 6);
        ASSERT_EQ(soft.size(), sharp.size());
        EXPECT_EQ(soft.devicePixelRatio(), ratio);
        // Half strength on the edge (either side of it by half a pixel), full in the middle, none far out.
        EXPECT_NEAR(alphaAt(soft, 20, 30), 128, 40);
        EXPECT_NEAR(alphaAt(soft, 39.6, 30), 128, 40);
        EXPECT_GE(alphaAt(soft, 30, 30), 250);
        EXPECT_EQ(alphaAt(soft, 5, 30), 0);
        // The spread reaches about the radius: a point 3 out is lit, one 3 in is not yet full.
        EXPECT_GT(alphaAt(soft, 17, 30), 10);
        EXPECT_LT(alphaAt(soft, 23, 30), 250);
        // Symmetric, and the light is moved, not made or lost.
        EXPECT_NEAR(alphaAt(soft, 15, 30), alphaAt(soft, 44.6, 30), 6);
        EXPECT_NEAR(static_cast<double>(totalAlpha(soft)), static_cast<double>(totalAlpha(sharp)),
                    0.03 * static_cast<double>(totalAlpha(sharp)));
    }
}

TEST(ImageBlurTest, NoRadiusLeavesThePictureAlone) {
    const QImage sharp = square(1);
    EXPECT_EQ(ImageBlur::blurred(sharp, 0), sharp);
    EXPECT_TRUE(ImageBlur::blurred(QImage(), 4).isNull());
}

} // namespace
} // namespace velmorin
