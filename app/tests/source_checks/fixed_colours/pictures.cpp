// Cases for the fixed-colour check: pictures and painters given a colour of their own are found; the
// same made of the palette as they are drawn are not. Read, never built.
void faults(QPushButton* button, QPixmap& picture, QPainter& painter) {
    button->setIcon(QIcon(Symbols::pixmap("minus.circle.fill", 10, QColor(0xff, 0x3b, 0x30), 2.0))); // busy mark
    picture.fill(Qt::white); // filled ground
    painter.setPen(QColor("#ff9500")); // named ink
    painter.fillRect(rect(), QColor(255, 0, 0, 26)); // fixed tint
    button->setIcon(Symbols::icon("xmark", Qt::red)); // tinted icon
}

void followers(QPushButton* button, QPixmap& picture, QPainter& painter, const QPalette& palette) {
    button->setIcon(Symbols::icon("minus.circle.fill", [](const QPalette& face) { return Theme::destructive(face); }));
    picture.fill(Qt::transparent);
    painter.setPen(palette.color(QPalette::Text));
    painter.fillRect(rect(), PaletteRules::tinted(palette, Theme::red(palette), 0.1));
    painter.setBrush(Qt::NoBrush);
}
