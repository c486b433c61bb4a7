// Cases for the face widths check: a sheet's, a field's or a column's width given in pixels, by a number,
// a width constant or another's width less a number, is found; one held through FaceSizes, measured from
// the text, another's as it is, or none is not. Read, never built.
void sheet(QDialog& dialog, QLineEdit* field, QWidget* column) {
    dialog.setFixedWidth(380);
    field->setMinimumWidth(sheetWidth - 40);
    column->setMaximumWidth(260);
    setFixedWidth(fixedWidth);
    field->setFixedWidth(dialog.width() - 40);
}

void columns(QTableWidget* table, QHeaderView* header, const std::vector<int>& widths) {
    table->setColumnWidth(0, 120);
    header->resizeSection(1, 90);
    header->setDefaultSectionSize(64);
    header->resizeSection(2, widths[2]);
}

void followsTheFace(QDialog& dialog, QLabel* name, QWidget* texts) {
    FaceSizes::hold(dialog, {.fixedWidth = 380});
    FaceSizes::windowColumn(*texts, 260);
    name->setFixedWidth(name->fontMetrics().horizontalAdvance(name->text()));
    texts->setMinimumWidth(0);
    name->setMaximumWidth(width() / 2);
    texts->setFixedWidth(name->width());
}
