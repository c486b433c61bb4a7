#include "app/widgets/layout/flow_layout.hpp"

#include <QFrame>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmorin {

std::vector<FlowArrangement::Row> FlowArrangement::arrange(const std::vector<QSizeF>& sizes, double width,
                                                           double spacing,
                                                           const std::vector<bool>& separators) {
    std::vector<Row> rows(1);
    // A hidden child (no size) stays in its row but takes no room, nor the spacing beside it.
    bool rowShowsOne = false;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double w = sizes[i].width();
        const double h = sizes[i].height();
        const bool hidden = w == 0 && h == 0;
        if (!hidden && rowShowsOne && rows.back().width + spacing + w > width) {
            rows.emplace_back();
            rowShowsOne = false;
        }
        Row& row = rows.back();
        row.indices.push_back(static_cast<int>(i));
        if (hidden) {
            continue;
        }
        row.width += w + (rowShowsOne ? spacing : 0);
        row.height = std::max(row.height, h);
        rowShowsOne = true;
    }
    std::erase_if(rows, [](const Row& row) { return row.indices.empty(); });
    const auto separator = [&](int index) {
        const auto at = static_cast<std::size_t>(index);
        return at < separators.size() && separators[at];
    };
    const auto shown = [&](int index) {
        const QSizeF& size = sizes[static_cast<std::size_t>(index)];
        return size.width() != 0 || size.height() != 0;
    };
    for (std::size_t at = 0; at < rows.size() && rows.size() > 1; ++at) {
        std::vector<int>& indices = rows[at].indices;
        const auto firstShown = std::find_if(indices.begin(), indices.end(), shown);
        if (at > 0 && firstShown != indices.end() && separator(*firstShown)) {
            indices.erase(firstShown);
        }
        const auto lastShown = std::find_if(indices.rbegin(), indices.rend(), shown);
        if (at + 1 < rows.size() && lastShown != indices.rend() && separator(*lastShown)) {
            indices.erase(std::next(lastShown).base());
        }
        // The row's size again, without the separator it gave up.
        double rowWidth = 0;
        double rowHeight = 0;
        bool first = true;
        for (const int index : indices) {
            if (shown(index)) {
                rowWidth += sizes[static_cast<std::size_t>(index)].width() + (first ? 0 : spacing);
                rowHeight = std::max(rowHeight, sizes[static_cast<std::size_t>(index)].height());
                first = false;
            }
        }
        rows[at].width = rowWidth;
        rows[at].height = rowHeight;
    }
    std::erase_if(rows, [&](const Row& row) {
        return std::none_of(row.indices.begin(), row.indices.end(), shown) && rows.size() > 1;
    });
    return rows;
}

QSizeF FlowArrangement::measure(const std::vector<Row>& rows, double spacing) {
    if (rows.empty()) {
        return {0, 0};
    }
    double width = 0;
    double height = spacing * static_cast<double>(rows.size() - 1);
    for (const Row& row : rows) {
        width = std::max(width, row.width);
        height += row.height;
    }
    return {width, height};
}

FlowLayout::FlowLayout(double spacing, QWidget* parent) : ItemListLayout(parent), spacing_(spacing) {}

std::vector<QSizeF> FlowLayout::sizesWithin(double width) const {
    std::vector<QSizeF> sizes;
    sizes.reserve(items().size());
    for (const QLayoutItem* item : items()) {
        if (item->isEmpty()) {
            sizes.emplace_back(0, 0);
            continue;
        }
        QSizeF size = item->sizeHint();
        // Only a child that asks for its hint at most: the others (a format bar's pickers) wrap whole
        // to a row of their own rather than being cut.
        const QWidget* widget = item->widget();
        if (widget != nullptr && widget->sizePolicy().horizontalPolicy() == QSizePolicy::Maximum) {
            size.setWidth(
                std::max(std::min(size.width(), width), static_cast<double>(item->minimumSize().width())));
        }
        sizes.push_back(size);
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const double available = width - margins.left() - margins.right();
    const QSizeF size = FlowArrangement::measure(rowsWithin(available), spacing_);
    return static_cast<int>(std::ceil(size.height())) + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QSizeF size = FlowArrangement::measure(
        FlowArrangement::arrange(sizesWithin(std::numeric_limits<double>::infinity()),
                                 std::numeric_limits<double>::infinity(), spacing_),
        spacing_);
    const QMargins margins = contentsMargins();
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const {
    // One child to a row: the widest child's width. The height is what the rows take at the width the
    // bar was last given (one row before it is placed): a window's least size holds every row.
    const QSizeF size =
        FlowArrangement::measure(FlowArrangement::arrange(sizesWithin(0), 0, spacing_), spacing_);
    const QMargins margins = contentsMargins();
    const int height = heldWidth_ ? heightForWidth(*heldWidth_) : sizeHint().height();
    return QSize(static_cast<int>(std::ceil(size.width())) + margins.left() + margins.right(), height);
}

std::vector<bool> FlowLayout::separators() const {
    std::vector<bool> flags;
    for (QLayoutItem* item : items()) {
        const auto* line = qobject_cast<const QFrame*>(item->widget());
        flags.push_back(line != nullptr && line->frameShape() == QFrame::VLine);
    }
    return flags;
}

std::vector<FlowArrangement::Row> FlowLayout::rowsWithin(double width) const {
    return FlowArrangement::arrange(sizesWithin(width), width, spacing_, separators());
}

void FlowLayout::setGeometry(const QRect& bounds) {
    QLayout::setGeometry(bounds);
    // Given a width whose rows are taller than the least height said, the least is said again, after
    // this placing: the window grows to hold the rows instead of drawing them over what lies below.
    const std::optional<int> before = heldWidth_;
    heldWidth_ = bounds.width();
    if (!before || heightForWidth(*before) != heightForWidth(bounds.width())) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                invalidate();
                if (QWidget* holder = parentWidget()) {
                    holder->updateGeometry();
                }
            },
            Qt::QueuedConnection);
    }
    const QRect area = bounds.marginsRemoved(contentsMargins());
    const std::vector<QSizeF> sizes = sizesWithin(area.width());
    double y = area.top();
    // A separator left out of the rows is drawn nowhere.
    for (QLayoutItem* item : items()) {
        item->setGeometry(QRect(area.topLeft(), QSize(0, 0)));
    }
    for (const FlowArrangement::Row& row :
         FlowArrangement::arrange(sizes, area.width(), spacing_, separators())) {
        double x = area.left();
        for (const int index : row.indices) {
            const QSizeF size = sizes[static_cast<std::size_t>(index)];
            items()[static_cast<std::size_t>(index)]->setGeometry(QRect(
                QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), size.toSize()));
            x += size.width() + spacing_;
        }
        y += row.height + spacing_;
    }
}

} // namespace velmorin
