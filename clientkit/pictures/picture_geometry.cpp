/*
 * Works out where pictures go by arithmetic alone, without drawing. The icon layout reuses the
 * general rectangle calculation with the emoji's centred box as its bounds, so a change to that
 * calculation moves icons too.
 */
#include "clientkit/pictures/picture_geometry.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// Rounded corners of an icon, as a share of its side.
constexpr double iconCornerShare = 0.2;

} // namespace

QRectF pictureRect(const QRectF& bounds, const QSizeF& picture, PictureScaling scaling) {
    // The ratios below divide by both sides of the picture.
    if (picture.isEmpty()) {
        return QRectF(bounds.center(), QSizeF());
    }
    const double across = bounds.width() / picture.width();
    const double down = bounds.height() / picture.height();
    // A 200×100 picture in 100×100 bounds has ratios 0.5 and 1: fit draws 100×50 starting at y 25,
    // fill draws 200×100 starting at x -50.
    const double scale = scaling == PictureScaling::fit ? std::min(across, down) : std::max(across, down);
    const QSizeF drawn = picture * scale;
    return QRectF(bounds.x() + (bounds.width() - drawn.width()) / 2,
                  bounds.y() + (bounds.height() - drawn.height()) / 2, drawn.width(), drawn.height());
}

AvatarIconLayout avatarIconLayout(double size, const QSizeF& emojiBounds, const QSizeF& picture) {
    const QRectF square(0, 0, size, size);
    QRectF emoji(QPointF(), emojiBounds);
    emoji.moveCenter(square.center());
    return AvatarIconLayout{.square = square,
                            .emoji = emoji,
                            .picture = pictureRect(emoji, picture, PictureScaling::fit),
                            .cornerRadius = size * iconCornerShare};
}

} // namespace velmorin
