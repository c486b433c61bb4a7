#pragma once
// How a table's columns take their widths. Each column declares its rule; a table that never scrolls
// sideways shares its width among its columns, measured in the face it is drawn in now: every column
// its least (its title, its buttons), the fixed ones up to the width they like, what is left shared
// among the stretched ones.
#include <vector>

namespace velmorin::ColumnWidths {

// A column's rule, declared with its title.
struct Rule {
    enum class Sizing {
        // At its width (widened to its title), which the operator may drag.
        dragged,
        // At its width, widened to its title; in a table that fits its pane, up to its width.
        fixed,
        // A share of what the fixed columns leave.
        stretched,
        // The last column: what the columns before it leave.
        rest,
        // As wide as its cells' buttons side by side, or one above the other where the row would not
        // fit so; at least its width.
        buttons,
    };
    Sizing sizing = Sizing::dragged;
    int width = 0;
};

constexpr Rule dragged(int width) {
    return {Rule::Sizing::dragged, width};
}
constexpr Rule fixed(int width) {
    return {Rule::Sizing::fixed, width};
}
constexpr Rule stretched() {
    return {Rule::Sizing::stretched, 0};
}
constexpr Rule rest() {
    return {Rule::Sizing::rest, 0};
}
constexpr Rule buttons(int least) {
    return {Rule::Sizing::buttons, least};
}

struct Column {
    int least = 0;
    // A fixed column grows up to this; a stretched one takes its share of what is left.
    int preferred = 0;
    bool stretched = false;
};

// The widths, summing to `available` when the least widths fit it; each its least when they don't.
std::vector<int> fit(const std::vector<Column>& columns, int available);
// Whether the least widths fit `available`.
bool fits(const std::vector<Column>& columns, int available);

} // namespace velmorin::ColumnWidths
