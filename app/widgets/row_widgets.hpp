#pragma once
// A list whose rows are widgets of their own (QListWidget::setItemWidget): each row as high as its
// wrapped texts need at the list's width, measured again whenever the row's layout changes (a new
// look's font or face, a text that wraps otherwise) or the list's width does, shown or hidden. A row
// measured once keeps the height of the look it was made in.
class QListWidget;
class QListWidgetItem;
class QWidget;

namespace velmorin::RowWidgets {

// Shows `row` as the item's widget; the list takes it.
void place(QListWidget& list, QListWidgetItem& item, QWidget* row);

} // namespace velmorin::RowWidgets
