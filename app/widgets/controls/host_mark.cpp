/*
 * Draws a seal symbol in the theme's purple, on a given painter or centred in its own widget. The
 * colour is read from the current theme at each paint, so a changed look needs only the repaint
 * connected in the constructor.
 */
#include "app/widgets/controls/host_mark.hpp"

#include "app/appearance/look.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/pictures/symbols.hpp"

#include <QPaintDevice>
#include <QPainter>

namespace velmorin {

HostMark::HostMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hostMark"));
    setToolTip(help());
    setAccessibleName(help());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&LookSource::shared(), &LookSource::changed, this, qOverload<>(&QWidget::update));
}

QString HostMark::help() {
    return QStringLiteral("Velmorin's own account: the operators read and answer it");
}

void HostMark::paint(QPainter& painter, QPointF at) {
    // The pixmap is asked for at the device's pixel ratio, to stay sharp on dense screens; a
    // painter without a device counts as 1.
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(at, Symbols::pixmap("checkmark.seal.fill", side, Theme::current().purple(), ratio));
}

void HostMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF((width() - side) / 2.0, (height() - side) / 2.0));
}

} // namespace velmorin
