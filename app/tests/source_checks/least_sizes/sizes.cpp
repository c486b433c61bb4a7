// Cases for the least sizes check: a window's, a pane's, a list's or a field's least or fixed size given
// in pixels, by a number or another's size with a number added or taken away, is found; one given as a
// floor under the layout, held through FaceSizes, measured, or none is not. Read, never built.
void byNumber(QWidget& window, QWidget* pane, QListView* list, QTextEdit* note, QDialog& sheet) {
    window.setMinimumSize(240, 420);
    sheet.setFixedSize(380, 240);
    pane->setMinimumHeight(150);
    list->setFixedHeight(180);
    note->setFixedHeight(sheet.height() - 40);
    window.setMinimumSize(QSize(820, 520));
    pane->setMinimumSize(pane->width(), 320);
}

void fromTheLayout(QWidget& window, QWidget* pane, QLabel* avatar, QTextEdit* note, QLabel* label) {
    LeastSize::atLeast(window, {240, 420});
    LeastSize::picture(*avatar, {36, 36});
    FaceSizes::hold(*note, {.minimumHeight = 60, .maximumHeight = 60});
    label->setMinimumHeight(label->heightForWidth(label->width()));
    pane->setMinimumHeight(0);
    note->setFixedHeight(lines * note->fontMetrics().lineSpacing() + frame);
    pane->setMinimumSize(pane->minimumSizeHint());
}
