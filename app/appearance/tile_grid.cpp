/*
 * Lays tiles out in rows of equal columns. TileArrangement is plain arithmetic on sizes, and
 * TileGridLayout feeds it the size hints of its visible items. The height reported and the frames
 * given both come from place(), so they agree for the same width.
 */
#include "app/appearance/tile_grid.hpp"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velmorin {

int TileArrangement::columns(double width) {
    // The last column has no gap after it, so one gap is added to the width before dividing: 398
    // gives 408 / 102 = 4 columns, 397 gives 3.
    return std::max(1, static_cast<int>(std::floor((width + spacing) / (minimumColumn + spacing))));
}

TileArrangement::Placed TileArrangement::place(const std::vector<QSizeF>& tiles, double width) {
    Placed placed;
    const int count = columns(width);
    // A width of 450 holds 4 columns of (450 - 30) / 4 = 105. Below 92 the single column stays 92
    // and runs past the width.
    const double column = std::max(minimumColumn, (width - spacing * (count - 1)) / count);
    double y = padding;
    for (std::size_t start = 0; start < tiles.size(); start += static_cast<std::size_t>(count)) {
        const std::size_t end = std::min(tiles.size(), start + static_cast<std::size_t>(count));
        double rowHeight = 0;
        for (std::size_t i = start; i < end; ++i) {
            rowHeight = std::max(rowHeight, tiles[i].height());
        }
        for (std::size_t i = start; i < end; ++i) {
            const double cell = static_cast<double>(i - start) * (column + spacing);
            // A tile wider than its column is narrowed to it but keeps its height. One 60 wide in
            // a column of 105 starts 22.5 in.
            const double tileWidth = std::min(tiles[i].width(), column);
            placed.frames.emplace_back(cell + (column - tileWidth) / 2,
                                       y + (rowHeight - tiles[i].height()) / 2, tileWidth, tiles[i].height());
        }
        // Gaps go between rows only. Without tiles the height is just the padding, 8.
        y += rowHeight + (end < tiles.size() ? spacing : 0);
    }
    placed.height = y + padding;
    return placed;
}

std::vector<QLayoutItem*> TileGridLayout::shown() const {
    std::vector<QLayoutItem*> visible;
    std::ranges::copy_if(items(), std::back_inserter(visible),
                         [](QLayoutItem* item) { return !item->isEmpty(); });
    return visible;
}

std::vector<QSizeF> TileGridLayout::sizes(const std::vector<QLayoutItem*>& items) {
    std::vector<QSizeF> out;
    out.reserve(items.size());
    for (const QLayoutItem* item : items) {
        out.emplace_back(item->sizeHint());
    }
    return out;
}

int TileGridLayout::heightForWidth(int width) const {
    // Rounded up, so that a fraction of a point never cuts the last row.
    return static_cast<int>(std::ceil(TileArrangement::place(sizes(shown()), width).height));
}

QSize TileGridLayout::sizeHint() const {
    // Four columns: what a settings pane holds.
    const double width = 4 * TileArrangement::minimumColumn + 3 * TileArrangement::spacing;
    // 4 * 92 + 3 * 10 = 398, the narrowest width that columns() splits in four.
    return QSize(static_cast<int>(width), heightForWidth(static_cast<int>(width)));
}

QSize TileGridLayout::minimumSize() const {
    // Never squeezed below the rows the tiles need at the width they have (before a width, the hint's).
    const int width = geometry().width() > 0 ? geometry().width() : sizeHint().width();
    return QSize(static_cast<int>(TileArrangement::minimumColumn), heightForWidth(width));
}

void TileGridLayout::setGeometry(const QRect& bounds) {
    // Stores the rectangle that minimumSize() reads back through geometry().
    QLayout::setGeometry(bounds);
    const std::vector<QLayoutItem*> visible = shown();
    const auto placed = TileArrangement::place(sizes(visible), bounds.width());
    for (std::size_t i = 0; i < visible.size(); ++i) {
        // Frames come in the order of `visible`, one for each, and start from 0, 0, so they are
        // moved to the layout's corner.
        visible[i]->setGeometry(placed.frames[i].translated(bounds.topLeft()).toRect());
    }
}

} // namespace velmorin
