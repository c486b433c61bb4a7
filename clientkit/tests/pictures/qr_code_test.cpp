#include "clientkit/pictures/qr_code.hpp"
#include "clientkit/tests/pictures/image_tools.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::runTool;

const std::string link = "otpauth://totp/Velmorin:alice?secret=JBSWY3DPEHPK3PXP&issuer=Velmorin";

TEST(QRCode, AnIndependentReaderReadsTheTextBack) {
    const auto image = QRCode::image(link, 5);
    ASSERT_TRUE(image.has_value());
    const QString path = testing::sharedFixtureFolder().filePath("link.png");
    ASSERT_TRUE(image->save(path));
    EXPECT_EQ(runTool("zbarimg", {"--quiet", "--raw", path}).trimmed().toStdString(), link);
}

TEST(QRCode, EachModuleIsAScaleSquareInsideALightBorder) {
    const auto modules = QRCode::modules(link);
    const auto image = QRCode::image(link, 5);
    ASSERT_TRUE(modules && image);
    const int side = modules->side + 2 * QRCode::quietZone;
    EXPECT_EQ(image->size(), QSize(side * 5, side * 5));
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const int row = y / 5 - QRCode::quietZone;
            const int column = x / 5 - QRCode::quietZone;
            const bool dark = row >= 0 && column >= 0 && row < modules->side && column < modules->side &&
                              modules->isDark(column, row);
            ASSERT_EQ(qGray(image->pixel(x, y)), dark ? 0 : 255) << x << "," << y;
        }
    }
    // The finder pattern's corner is dark: the code is not inverted.
    EXPECT_TRUE(modules->isDark(0, 0));
    EXPECT_EQ(*image, *QRCode::image(link, 5));
}

TEST(QRCode, TextBeyondWhatLevelMHoldsOrNoScaleGivesNothing) {
    EXPECT_FALSE(QRCode::image(std::string(2400, 'a'), 5).has_value());
    EXPECT_TRUE(QRCode::image(std::string(2000, 'a'), 1).has_value());
    EXPECT_FALSE(QRCode::image(link, 0).has_value());
    EXPECT_FALSE(QRCode::image(link, 1e9).has_value());
}

} // namespace
} // namespace velmorin
