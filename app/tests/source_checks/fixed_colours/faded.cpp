// Cases for the fixed-colour check: text drawn under a painter's opacity below 1 is found; a picture
// drawn fainter and text drawn once the opacity is given back are not. Read, never built.
void fadedName(QPainter* painter, const QString& name) {
    painter->setOpacity(0.4);
    painter->drawText(rect(), name); // a name at 40 %
}

void fainterPicture(QPainter& painter, const QPixmap& avatar, const QString& name) {
    painter.setOpacity(painter.opacity() * 0.5);
    painter.drawPixmap(0, 0, avatar);
    painter.setOpacity(painter.opacity() / 0.5);
    painter.drawText(rect(), name);
    painter.save();
    painter.setOpacity(0.5);
    painter.drawPixmap(0, 0, avatar);
    painter.restore();
    painter.drawText(rect(), name);
}
