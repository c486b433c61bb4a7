#pragma once
// Where a picture goes inside the space a view gives it, shared by every view of remote pictures.
#include <QRectF>
#include <QSizeF>

namespace velmorin {

enum class PictureScaling {
    // The whole picture shows, with empty bands on two sides when the proportions differ.
    fit,
    // The picture covers the space; what overflows on two sides is clipped by the caller.
    fill,
};

// The picture's rectangle, centred in `bounds`, scaled by min (fit) or max (fill) of the two ratios.
// An empty picture gets an empty rectangle at the centre.
QRectF pictureRect(const QRectF& bounds, const QSizeF& picture, PictureScaling scaling);

// A member's icon picture in a square of `size`: the picture fits the emoji's text bounds, centred.
struct AvatarIconLayout {
    QRectF square;
    // Where the emoji is drawn while the picture loads or when it never does.
    QRectF emoji;
    QRectF picture;
    double cornerRadius = 0;
};

AvatarIconLayout avatarIconLayout(double size, const QSizeF& emojiBounds, const QSizeF& picture);

} // namespace velmorin
