#include "clientkit/pictures/picture_geometry.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(PictureGeometry, FitShowsAllAndFillCoversCentred) {
    const QRectF bounds(0, 0, 50, 50);
    EXPECT_EQ(pictureRect(bounds, QSizeF(200, 100), PictureScaling::fit), QRectF(0, 12.5, 50, 25));
    EXPECT_EQ(pictureRect(bounds, QSizeF(200, 100), PictureScaling::fill), QRectF(-25, 0, 100, 50));
    // Offset bounds keep the picture centred on them; small pictures grow to the bounds.
    EXPECT_EQ(pictureRect(QRectF(10, 20, 40, 80), QSizeF(10, 10), PictureScaling::fit),
              QRectF(10, 40, 40, 40));
    EXPECT_TRUE(pictureRect(bounds, QSizeF(0, 10), PictureScaling::fill).isEmpty());
}

TEST(PictureGeometry, AnAvatarIconFitsThePictureIntoTheEmojisBounds) {
    const AvatarIconLayout layout = avatarIconLayout(40, QSizeF(20, 24), QSizeF(100, 50));
    EXPECT_EQ(layout.square, QRectF(0, 0, 40, 40));
    EXPECT_EQ(layout.emoji, QRectF(10, 8, 20, 24));
    EXPECT_EQ(layout.picture, QRectF(10, 15, 20, 10));
    EXPECT_DOUBLE_EQ(layout.cornerRadius, 8);
}

} // namespace
} // namespace velmorin
