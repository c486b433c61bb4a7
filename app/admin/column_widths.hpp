#pragma once
// How a table that never scrolls sideways shares its width among its columns, measured in the face it
// is drawn in now: every column its least (its title, its buttons), the fixed ones up to the width they
// like, what is left shared among the stretched ones.
#include <vector>

namespace velmorin::ColumnWidths {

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
