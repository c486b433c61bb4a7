/*
 * Scales and centres a picture's current frame, draws it, and books a repaint for the moment that
 * frame ends, so one paint leads to the next.
 */
#include "app/widgets/pictures/picture_canvas.hpp"

#include "app/widgets/pictures/animation_ticker.hpp"
#include "clientkit/pictures/decoded_picture.hpp"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace velmorin {

QRectF pictureRect(const QRectF& bounds, QSizeF image, PictureFit fit) {
    // An empty size would make the ratios below divide by zero.
    if (image.isEmpty()) {
        return {};
    }
    const double across = bounds.width() / image.width();
    const double down = bounds.height() / image.height();
    // A 200×100 image in 100×100 bounds has ratios 0.5 and 1: fit gives 100×50 starting 25 down,
    // fill gives 200×100 starting 50 left of the bounds.
    const double scale = fit == PictureFit::fit ? std::min(across, down) : std::max(across, down);
    const QSizeF size = image * scale;
    return {bounds.x() + (bounds.width() - size.width()) / 2,
            bounds.y() + (bounds.height() - size.height()) / 2, size.width(), size.height()};
}

void drawPicture(QPainter& painter, const QRectF& bounds, const DecodedPicture& picture, PictureFit fit,
                 QWidget& view) {
    // One clock reading picks both the frame and its end, so the two can't disagree.
    const double now = animationSeconds();
    const QImage& frame = picture.frame(now);
    const QRectF target = pictureRect(bounds, frame.size(), fit);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
    painter.restore();
    if (const auto change = picture.nextFrameChange(now)) {
        // Only what the picture covers inside the bounds needs drawing again.
        const QRect area = painter.transform().mapRect(target.intersected(bounds)).toAlignedRect();
        AnimationTicker::shared().repaintAt(*change, view, area);
    }
}

} // namespace velmorin
