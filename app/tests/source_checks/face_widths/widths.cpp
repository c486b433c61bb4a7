// Cases for the face widths check: a sheet's, a field's or a column's width given in pixels, by a number
// or a width constant, is found; one held through FaceSizes, measured from the text, or none is not. Read,
// never built.
void sheet(QDialog& dialog, QLineEdit* field, QWidget* column) {
    dialog.setFixedWidth(380);
    field->setMinimumWidth(sheetWidth - 40);
    column->setMaximumWidth(260);
    setFixedWidth(fixedWidth);
}

void followsTheFace(QDialog& dialog, QLabel* name, QWidget* texts) {
    FaceSizes::hold(dialog, {.fixedWidth = 380});
    FaceSizes::windowColumn(*texts, 260);
    name->setFixedWidth(name->fontMetrics().horizontalAdvance(name->text()));
    texts->setMinimumWidth(0);
    name->setMaximumWidth(width() / 2);
}
