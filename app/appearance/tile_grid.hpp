#pragma once
// A grid of tiles with adaptive columns: as many columns of at least 92 points as the width holds,
// 10 points apart, sharing the width; each tile centred in its cell, rows 10 apart, 4 points above and
// below. The colorway tiles and the skin picker's tiles are laid out by it.
#include "app/widgets/layout/item_list_layout.hpp"

#include <QRectF>
#include <QSizeF>

#include <vector>

namespace velmorin {

struct TileArrangement {
    static constexpr double minimumColumn = 92;
    static constexpr double spacing = 10;
    static constexpr double padding = 4;

    // How many columns a width holds; at least one.
    static int columns(double width);
    // Each tile's frame in a width, and the height they take (padding included).
    struct Placed {
        std::vector<QRectF> frames;
        double height = 0;
    };
    static Placed place(const std::vector<QSizeF>& tiles, double width);
};

class TileGridLayout : public ItemListLayout {
    Q_OBJECT

public:
    using ItemListLayout::ItemListLayout;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& bounds) override;

private:
    // Hidden tiles take no cell.
    std::vector<QLayoutItem*> shown() const;
    static std::vector<QSizeF> sizes(const std::vector<QLayoutItem*>& items);
};

} // namespace velmorin
