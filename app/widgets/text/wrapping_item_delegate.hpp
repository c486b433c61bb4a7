#pragma once
// Item text that wraps, long unbroken words included, without changing the text.
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/text_lines.hpp"

namespace velmorin {

// For a view that wraps its items' text: a word longer than the column breaks inside the word instead
// of running past the column or being cut, and the item's text, as copied, stays the text it was given.
class WrappingItemDelegate : public OutsideTextItems {
    Q_OBJECT

public:
    // A row of names shows a few lines of a long one: a 10,000-character name wraps no further down
    // the list than that, its last line ending with an ellipsis.
    static constexpr int nameLines = 3;

    explicit WrappingItemDelegate(QObject* parent = nullptr, int mostLines = TextLines::mostShownLines)
        : OutsideTextItems(parent), mostLines_(mostLines) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // An item shown cut, with no tooltip of its own, has its whole text as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    // In a table that wraps its cells, the text is cut to what a few wrapped lines can show, not to one
    // line's length; a list's rows keep to a line's length, so a row never asks for more width.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // Whether the item's text, as `paint` lays it out in its cell, ends in an ellipsis.
    bool shownCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int mostLines_;
};

} // namespace velmorin
