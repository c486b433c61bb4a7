/*
 * Arranges groups of controls in one row or stacked, whichever the width on offer allows.
 * heightForWidth and setGeometry both ask fitsInOneRow, so the height reserved belongs to the
 * arrangement that is then laid out; the test must stay in that one place. Groups that report
 * themselves empty take neither room nor spacing. The order of the addGroup calls matters, since
 * only the group at index 0 can narrow or widen beside the others.
 */
#include "app/widgets/layout/wrapping_row.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// The first group's least (or natural) width, the others' natural ones: what one row needs.
int oneRowWidth(const std::vector<QLayoutItem*>& items, int spacing, WrappingRow::FirstGroup first) {
    int width = 0;
    int shown = 0;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index]->isEmpty()) {
            continue;
        }
        const bool least = index == 0 && first == WrappingRow::FirstGroup::atLeast;
        width += least ? items[index]->minimumSize().width() : items[index]->sizeHint().width();
        ++shown;
    }
    // Spacing falls only between shown groups: widths of 120, 80 and 60 with a spacing of 8 need
    // 260 + 2 * 8 = 276. The max keeps a row with nothing shown at 0 instead of minus one spacing.
    return width + std::max(0, shown - 1) * spacing;
}

int itemHeight(QLayoutItem* item, int width) {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

WrappingRow::WrappingRow(int spacing, QWidget* parent, FirstGroup first)
    : ItemListLayout(parent), spacing_(spacing), first_(first) {}

void WrappingRow::addGroup(QLayout* group) {
    addChildLayout(group);
    addItem(group);
}

bool WrappingRow::fitsInOneRow(int width) const {
    const QMargins margins = contentsMargins();
    // The margins come off here, so callers pass the full outer width. With a need of 276 and
    // margins of 10 on either side, 296 still fits and 295 stacks.
    return oneRowWidth(items(), spacing_, first_) <= width - margins.left() - margins.right();
}

int WrappingRow::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int available = width - margins.left() - margins.right();
    const bool oneRow = fitsInOneRow(width);
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : items()) {
        if (item->isEmpty()) {
            continue;
        }
        const int own = itemHeight(item, std::min(available, item->sizeHint().width()));
        // Side by side the tallest group decides, stacked the heights add up: 30, 24 and 24 give
        // 30, or 78 plus two spacings.
        height = oneRow ? std::max(height, own) : height + own;
        ++shown;
    }
    if (!oneRow) {
        height += std::max(0, shown - 1) * spacing_;
    }
    return height + margins.top() + margins.bottom();
}

QSize WrappingRow::sizeHint() const {
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : items()) {
        if (item->isEmpty()) {
            continue;
        }
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    width += std::max(0, shown - 1) * spacing_;
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize WrappingRow::minimumSize() const {
    const QMargins margins = contentsMargins();
    int width = 0;
    for (std::size_t index = 0; index < items().size(); ++index) {
        QLayoutItem* item = items()[index];
        if (!item->isEmpty()) {
            width = std::max(width, index == 0 ? item->minimumSize().width() : item->sizeHint().width());
        }
    }
    // No least height is given, as the height depends on the width and comes from heightForWidth.
    return {width + margins.left() + margins.right(), 0};
}

void WrappingRow::setGeometry(const QRect& bounds) {
    QLayout::setGeometry(bounds);
    const QRect area = bounds.marginsRemoved(contentsMargins());
    const bool oneRow = fitsInOneRow(bounds.width());
    // Each other group is counted with the gap before it, and the first group gets the rest: in an
    // area of 300, 80 + 8 and 60 + 8 leave it 144, and the last group ends at the right edge.
    int others = 0;
    for (std::size_t index = 1; index < items().size(); ++index) {
        if (!items()[index]->isEmpty()) {
            others += items()[index]->sizeHint().width() + spacing_;
        }
    }
    int x = area.left();
    int y = area.top();
    for (std::size_t index = 0; index < items().size(); ++index) {
        QLayoutItem* item = items()[index];
        if (item->isEmpty()) {
            continue;
        }
        const int width = index == 0 ? (oneRow ? area.width() - others : area.width())
                                     : std::min(area.width(), item->sizeHint().width());
        const int height = itemHeight(item, width);
        if (oneRow) {
            item->setGeometry(QRect(x, area.top() + (area.height() - height) / 2, width, height));
            x += width + spacing_;
        } else {
            item->setGeometry(QRect(area.left(), y, width, height));
            y += height + spacing_;
        }
    }
}

} // namespace velmorin
