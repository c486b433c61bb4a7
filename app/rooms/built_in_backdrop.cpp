/*
 * Paints a scene through a pixmap kept between paints, so that a repaint at the same size and
 * ratio only copies it. setScene drops the pixmap when the scene differs, and paintEvent redraws
 * it when it no longer fits.
 */
#include "app/rooms/built_in_backdrop.hpp"

#include "app/rooms/backdrop_drawing.hpp"

#include <QPainter>

namespace velmorin {

BuiltInBackdrop::BuiltInBackdrop(std::string scene, QWidget* parent)
    : QWidget(parent), scene_(std::move(scene)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BuiltInBackdrop::setScene(std::string scene) {
    if (scene != scene_) {
        drawn_ = QPixmap();
    }
    scene_ = std::move(scene);
    update();
}

void BuiltInBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The ratio of what is painted on, which a picture of the window taken at 2x sets too.
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    // One ratio can't describe a rotated, sheared or unevenly scaled painter, so the scene is
    // drawn straight onto it.
    if (device.type() > QTransform::TxScale || ratio != device.m22() || ratio <= 0) {
        BackdropDrawing::paint(painter, scene_, size());
        return;
    }
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (drawn_.size() != pixels || drawn_.devicePixelRatio() != ratio) {
        drawn_ = QPixmap(pixels);
        // Set before the painter starts, so that the scene is drawn in widget coordinates.
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter onto(&drawn_);
        BackdropDrawing::paint(onto, scene_, size());
    }
    painter.drawPixmap(0, 0, drawn_);
}

} // namespace velmorin
