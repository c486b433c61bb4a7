#pragma once
// Groups of controls side by side while they fit, one under another when they don't: a row that a
// larger face would otherwise push past its window's edge or cut a field's prompt. The first group
// takes the width the others leave (a search field and what goes with it); the others keep their
// natural width. Groups are centred on the row's height side by side and start at the left stacked.
#include "app/widgets/layout/item_list_layout.hpp"

namespace velmorin {

class WrappingRow : public ItemListLayout {
    Q_OBJECT

public:
    // What the first group needs to stay beside the others: its least width (a field that can narrow), or
    // its natural one (a line that shows a name whole: rather under its buttons than cut beside them).
    enum class FirstGroup { atLeast, whole };

    explicit WrappingRow(int spacing, QWidget* parent = nullptr, FirstGroup first = FirstGroup::atLeast);

    // A group of controls, laid out on its own (the field with its picker, the toggle with its button).
    void addGroup(QLayout* group);

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Side by side, each group as it asks.
    QSize sizeHint() const override;
    // Stacked: the widest group at its least.
    QSize minimumSize() const override;
    void setGeometry(const QRect& bounds) override;

    // Whether the groups go side by side in a row this wide, margins included.
    bool fitsInOneRow(int width) const;

private:
    int spacing_;
    FirstGroup first_;
};

} // namespace velmorin
