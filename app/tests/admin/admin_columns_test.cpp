// A table declared as its columns: the row a click chooses is the row the table shows, whatever order
// or part of the rows it shows; and a table that fits its pane never scrolls sideways, its buttons one
// above the other when side by side they would not fit.
#include "app/admin/admin_columns.hpp"
#include "app/admin/admin_tables.hpp"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {
namespace {

struct Row {
    std::string name;
    int count = 0;
};

TEST(AdminColumns, TheChosenRowIsTheOneTheTableShows) {
    std::optional<std::string> chosen;
    AdminColumns<Row> columns(
        {.name = "rows"},
        {{"Name", ColumnWidths::stretched(), [](const Row& row, int) { return row.name; }},
         {"Count", ColumnWidths::fixed(40), [](const Row& row, int) { return std::to_string(row.count); }}},
        [&](const Row& row) { chosen = row.name; });
    QTableWidget& table = *columns.widget();
    const std::vector<Row> rows{{"first", 1}, {"second", 2}, {"third", 3}};
    // The third row first, the second left out.
    columns.fill(rows, {2, 0});
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(0, 0)->text(), "third");
    EXPECT_EQ(table.item(1, 1)->text(), "1");

    table.selectRow(1);
    EXPECT_EQ(chosen, "first");
    table.selectRow(0);
    EXPECT_EQ(chosen, "third");

    // Marking a row tells no one: the pane chose it.
    chosen.reset();
    columns.showChosen(&rows[0]);
    EXPECT_EQ(chosen, std::nullopt);
    ASSERT_EQ(table.selectedItems().size(), 2);
    EXPECT_EQ(table.selectedItems().front()->row(), 1);
    // A row left out, a row hidden, or none marks none.
    for (const auto& [row, hidden] :
         std::vector<std::pair<const Row*, bool>>{{&rows[1], false}, {&rows[0], true}, {nullptr, false}}) {
        table.setRowHidden(1, hidden);
        columns.showChosen(row);
        EXPECT_TRUE(table.selectedItems().isEmpty()) << (row != nullptr ? row->name : "none");
    }
    EXPECT_EQ(chosen, std::nullopt);
}

// Two buttons side by side in a cell, as a row's actions are.
QWidget* actions() {
    auto* buttons = new QWidget;
    auto* line = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
    line->addWidget(new QPushButton(QStringLiteral("Copy Link")));
    line->addWidget(new QPushButton(QStringLiteral("Revoke")));
    return buttons;
}

TEST(AdminColumns, ATableThatFitsItsPaneNeverScrollsSideways) {
    AdminColumns<Row> columns(
        {.name = "fitted", .spread = AdminSpread::pane},
        {{"Name", ColumnWidths::fixed(160), [](const Row& row, int) { return row.name; }},
         {"Note", ColumnWidths::stretched(), [](const Row&, int) { return std::string("a note"); }},
         {"", ColumnWidths::buttons(60), [](const Row&, int) { return AdminCell::of(actions()); }}});
    QTableWidget& table = *columns.widget();
    const std::vector<Row> rows{{"first"}, {"second"}};
    table.resize(900, 300);
    table.show();
    columns.fill(rows);
    const auto direction = [&] {
        return static_cast<QBoxLayout*>(table.cellWidget(0, 2)->layout())->direction();
    };
    const auto widths = [&] {
        int sum = 0;
        for (int column = 0; column < table.columnCount(); ++column) {
            sum += table.horizontalHeader()->sectionSize(column);
        }
        return sum;
    };
    EXPECT_EQ(direction(), QBoxLayout::LeftToRight);
    EXPECT_EQ(widths(), table.viewport()->width());
    EXPECT_GE(table.horizontalHeader()->sectionSize(2), table.cellWidget(0, 2)->sizeHint().width());

    // A pixel too narrow for the buttons side by side beside the name's and the note's words.
    const int least = AdminTables::leastWidth(table, 0) + AdminTables::leastWidth(table, 1);
    const int sideBySide = table.cellWidget(0, 2)->sizeHint().width() + (table.showGrid() ? 1 : 0);
    table.resize(table.width() - table.viewport()->width() + least + sideBySide - 1, 300);
    EXPECT_EQ(direction(), QBoxLayout::TopToBottom);
    EXPECT_EQ(widths(), table.viewport()->width());

    table.resize(900, 300);
    EXPECT_EQ(direction(), QBoxLayout::LeftToRight);
}

} // namespace
} // namespace velmorin
