#pragma once
// Draws one decoded picture into a rectangle, fitted or filling it, centred; an animated picture
// shows the frame the clock gives and asks the shared ticker to repaint when that frame ends.
#include <QRectF>

class QPainter;
class QWidget;

namespace velmorin {

class DecodedPicture;

enum class PictureFit {
    // The whole picture inside the bounds, with empty bands on two sides when the proportions differ.
    fit,
    // The picture covers the bounds; what overflows on two sides lies outside them.
    fill,
};

// Where a picture of `image` pixels goes in `bounds`: scaled by the smaller (fit) or larger (fill) of the
// two ratios, centred. Nothing is clipped here.
QRectF pictureRect(const QRectF& bounds, QSizeF image, PictureFit fit);

// Draws the frame of `picture` the animation clock shows now. An animated picture's part of `view` is
// repainted when the frame changes.
void drawPicture(QPainter& painter, const QRectF& bounds, const DecodedPicture& picture, PictureFit fit,
                 QWidget& view);

} // namespace velmorin
