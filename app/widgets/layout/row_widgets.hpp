#pragma once
// Rows of a list that are widgets of their own: a list widget's item widgets (QListWidget::setItemWidget)
// and a view's index widgets (a section a widget shows, as the buddy list's group chats). Each row is as
// high as its wrapped texts need at the list's width, measured again whenever the row's layout changes
// (a new look's font or face, a text that wraps otherwise) or the list's width does, shown or hidden. A
// row measured once keeps the height of the look it was made in, and one measured at the width its
// lines choose for themselves keeps an empty line under them in a wide list.
class QAbstractItemView;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QWidget;

namespace velmorin::RowWidgets {

// Shows `row` as the item's widget; the list takes it.
void place(QListWidget& list, QListWidgetItem& item, QWidget* row);
// Shows `row` as the index's widget; the view takes it, and its delegate hears of every new height.
void place(QAbstractItemView& view, const QModelIndex& index, QWidget* row);
// A row placed in its view whose content changed deep inside it (rows of its own come or go), measured
// again within the turn: its own layout is not always the one told.
void changed(QWidget& row);
// The height a delegate gives a row placed in its view: as last measured at the list's width.
int height(const QWidget& row);

} // namespace velmorin::RowWidgets
