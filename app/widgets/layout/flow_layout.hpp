#pragma once
// Children side by side, left to right, wrapping to a new row when the next would pass the width,
// like words in a paragraph (interest chips, a format bar). A hidden child takes no room. A child wider
// than the row that asks for its hint at most (QSizePolicy::Maximum: a chip of a long interest) is as
// wide as the row, down to its least size, so that it never widens its window; any other keeps its
// hint. Measuring and placing share one arrangement function.
#include "app/widgets/layout/item_list_layout.hpp"

#include <QSizeF>

#include <optional>

#include <vector>

namespace velmorin {

struct FlowArrangement {
    struct Row {
        std::vector<int> indices;
        double width = 0;
        double height = 0;

        bool operator==(const Row&) const = default;
    };

    // The rows for children of these ideal sizes in a width (infinity: no width, one row). A row's first
    // child always goes in, however wide; a later one starts a new row only when the row would grow
    // strictly wider than the width.
    // A separator (flagged in `separators`) never starts or ends a row: at a row's edge it stands
    // between nothing, and is left out of the rows.
    static std::vector<Row> arrange(const std::vector<QSizeF>& sizes, double width, double spacing,
                                    const std::vector<bool>& separators = {});
    // The widest row, and the rows' heights with a spacing between each two; 0 × 0 for no rows.
    static QSizeF measure(const std::vector<Row>& rows, double spacing);
};

class FlowLayout : public ItemListLayout {
    Q_OBJECT

public:
    explicit FlowLayout(double spacing, QWidget* parent = nullptr);

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Without a width: all in one row.
    QSize sizeHint() const override;
    // The widest child, one that may shrink at its least size: narrower, a child would be cut. Its
    // height is that of the rows at the width last given, so a window's least size holds them all.
    QSize minimumSize() const override;
    void setGeometry(const QRect& bounds) override;

private:
    // Each child's size in a row this wide (infinity: as it asks to be).
    std::vector<QSizeF> sizesWithin(double width) const;
    // Which children are separators (a vertical line between groups).
    std::vector<bool> separators() const;
    std::vector<FlowArrangement::Row> rowsWithin(double width) const;

    double spacing_;
    // The width the layout was last placed in.
    std::optional<int> heldWidth_;
};

} // namespace velmorin
