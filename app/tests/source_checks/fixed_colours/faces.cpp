// Cases for the fixed-face check: a system face given a widget by hand is found; the same from the
// text styles is not. Read, never built.
void faults(QLabel* label) {
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); // a code's face
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont); // kept for a column of codes
}

void followers(QLabel* label) {
    TextStyles::give(*label, TextRole::code);
}
