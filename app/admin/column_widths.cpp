#include "app/admin/column_widths.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace velmorin::ColumnWidths {

bool fits(const std::vector<Column>& columns, int available) {
    const int least = std::accumulate(columns.begin(), columns.end(), 0,
                                      [](int sum, const Column& c) { return sum + c.least; });
    return least <= available;
}

std::vector<int> fit(const std::vector<Column>& columns, int available) {
    std::vector<int> widths;
    int spare = available;
    for (const Column& column : columns) {
        widths.push_back(column.least);
        spare -= column.least;
    }
    // The fixed columns first, toward the widths they like.
    for (std::size_t index = 0; index < columns.size() && spare > 0; ++index) {
        if (!columns[index].stretched) {
            const int grown = std::min(spare, std::max(0, columns[index].preferred - widths[index]));
            widths[index] += grown;
            spare -= grown;
        }
    }
    // What is left levels the stretched columns: each as wide as the others, or its least where that
    // is wider, the first ones taking a pixel more.
    std::vector<std::size_t> stretched;
    for (std::size_t index = 0; index < columns.size(); ++index) {
        if (columns[index].stretched) {
            stretched.push_back(index);
        }
    }
    std::sort(stretched.begin(), stretched.end(),
              [&](std::size_t a, std::size_t b) { return widths[a] > widths[b]; });
    int pool = spare;
    std::size_t level = 0;
    for (const std::size_t index : stretched) {
        pool += widths[index];
    }
    // The widest columns that stand above the even share keep their least widths.
    while (level < stretched.size() && pool > 0 &&
           widths[stretched[level]] * static_cast<int>(stretched.size() - level) > pool) {
        pool -= widths[stretched[level]];
        ++level;
    }
    if (spare > 0 && level < stretched.size()) {
        std::vector<std::size_t> even(stretched.begin() + static_cast<std::ptrdiff_t>(level),
                                      stretched.end());
        std::sort(even.begin(), even.end());
        const int count = static_cast<int>(even.size());
        for (int at = 0; at < count; ++at) {
            widths[even[static_cast<std::size_t>(at)]] = pool / count + (at < pool % count ? 1 : 0);
        }
    }
    return widths;
}

} // namespace velmorin::ColumnWidths
