#pragma once
// Item text that wraps, long unbroken words included, without changing the text.
#include <QStyledItemDelegate>

namespace velmorin {

// For a view that wraps its items' text: a word longer than the column breaks inside the word instead
// of running past the column or being cut, and the item's text, as copied, stays the text it was given.
class WrappingItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velmorin
