#include "app/widgets/pictures/qr_code_view.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/pictures/qr_code.hpp"

#include <QPainter>

#include <cmath>

namespace velmorin {

QRCodeView::QRCodeView(std::string text, double scale, QWidget* parent) : QWidget(parent), scale_(scale) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(std::move(text));
}

void QRCodeView::setText(std::string text) {
    text_ = std::move(text);
    const auto modules = QRCode::modules(text_);
    side_ = modules ? modules->side + 2 * QRCode::quietZone : 0;
    // The code itself is for the camera; a screen reader hears what it holds.
    setAccessibleName(qs(text_));
    updateGeometry();
    update();
}

QSize QRCodeView::sizeHint() const {
    const int pixels = static_cast<int>(std::floor(side_ * scale_));
    return {pixels, pixels};
}

void QRCodeView::paintEvent(QPaintEvent*) {
    // Made at the screen's density so that each module stays a crisp square.
    const double ratio = devicePixelRatioF();
    auto image = QRCode::image(text_, scale_ * ratio);
    if (!image) {
        return;
    }
    image->setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), *image);
}

} // namespace velmorin
