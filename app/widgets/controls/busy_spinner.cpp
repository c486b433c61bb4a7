/*
 * A timer started at construction advances one step counter and requests a repaint, which turns
 * that counter into each spoke's opacity.
 */
#include "app/widgets/controls/busy_spinner.hpp"

#include <QPainter>
#include <QTimer>

namespace velmorin {
namespace {

constexpr int spokes = 8;

} // namespace

BusySpinner::BusySpinner(int size, QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Busy"));
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
    timer_->start();
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = width() / 2.0;
    for (int spoke = 0; spoke < spokes; ++spoke) {
        QColor color = palette().color(QPalette::WindowText);
        // Adding `spokes` keeps the remainder from going negative: at step 1, spoke 0 gives 7
        // (opaque) and spoke 1 gives 0 (0.15).
        color.setAlphaF(
            static_cast<float>(0.15 + 0.85 * ((spoke + spokes - step_) % spokes) / (spokes - 1.0)));
        painter.setPen(QPen(color, radius / 4, Qt::SolidLine, Qt::RoundCap));
        // The round cap adds an eighth of the radius, so strokes end at 0.975 of it, inside the
        // widget.
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.rotate(360.0 / spokes);
    }
}

} // namespace velmorin
