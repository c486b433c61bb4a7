// Cases for the fixed-colour check: status colours named where they are drawn are found; the same
// from the theme's one rule are not. Read, never built.
void faults(QPainter& painter, Look look, const QPalette& palette) {
    case Look::online: color = QColor(0x34, 0xc7, 0x59); break; // a light of dark mode
    case FindPeopleRules::Dot::orange: dot = QColor(0xff, 0x9f, 0x0a); break; // a dot of dark mode
    return Theme::onWindow(palette, QColor(0x24, 0x8a, 0x3d), QColor(0x34, 0xc7, 0x59)); // a pair of its own
    if (connecting) painter.setBrush(QColor("#ff9500")); // a named ink
    case FindPeopleRules::Dot::grey: dot = secondary, dot.setAlphaF(0.4f); break; // a dot faded by hand
}

void followers(QPainter& painter, Look look, const QPalette& palette, const QColor& ground) {
    case Look::online: color = Theme::presence(Theme::Presence::online, palette, ground); break;
    QColor color;
    return Theme::onWindow(palette, fixedInk("red").onLight, fixedInk("red").onDark);
}
