/*
 * Keeps layout items in insertion order, and the index that reads or takes one is its place in
 * that order.
 */
#include "app/widgets/layout/item_list_layout.hpp"

namespace velmorin {

ItemListLayout::ItemListLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout() {
    // Deleting an item that wraps a widget leaves the widget itself alive, with its parent.
    for (QLayoutItem* item : items_) {
        delete item;
    }
}

void ItemListLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
}

int ItemListLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* ItemListLayout::itemAt(int index) const {
    // Null past the end is what stops Qt's own walks over a layout.
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    // Out of the list, the item is the caller's to delete, and later ones move down: after
    // takeAt(0), the old item 1 is item 0.
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

} // namespace velmorin
