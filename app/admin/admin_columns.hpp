#pragma once
// An operators' pane's table, declared as its columns: each column's title, the rule its width follows
// (`ColumnWidths::Rule`) and what its cell shows for a row. The table is built from the declaration in
// one place for every pane: its header, its widths in every face and at every width of the pane, its
// rows at each fill, and the row the operator chooses, told to the pane as the row it shows.
#include "app/admin/column_widths.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/text/own_words.hpp"
#include "protocol/records/outside_words.hpp"

#include <QObject>
#include <QTableWidget>

#include <cstddef>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAbstractItemDelegate;

namespace velmorin {

// What a cell holds: an item (its text, tooltip and roles) in an ink of the palette's, and a widget of
// its own over it (a link, a code to select, a row's buttons).
struct AdminCell {
    // A cell of plain text.
    AdminCell(const std::string& text);  // NOLINT(google-explicit-constructor)
    AdminCell(const OutsideWords& text); // NOLINT(google-explicit-constructor)
    AdminCell(QTableWidgetItem* item, QWidget* widget = nullptr) : item(item), widget(widget) {} // NOLINT
    static AdminCell of(QWidget* widget) { return AdminCell(nullptr, widget); }
    // Plain text in the ink, given again at every change of look once the item is in its table.
    static AdminCell inked(const OutsideWords& text, PaletteRules::Ink ink) {
        AdminCell cell(text);
        cell.ink = ink;
        return cell;
    }
    static AdminCell inked(const std::string& text, PaletteRules::Ink ink) {
        AdminCell cell(text);
        cell.ink = ink;
        return cell;
    }

    QTableWidgetItem* item;
    QWidget* widget;
    std::optional<PaletteRules::Ink> ink;
};

// How the columns share the table's width.
enum class AdminSpread {
    // Each at its rule in the header's own modes; the table scrolls sideways when they don't fit.
    header,
    // The table fits its pane and never scrolls sideways: every column at least its title and its
    // cells' words, measured again in the face of each look and at each width of the pane.
    pane,
};

struct AdminTableShape {
    const char* name;
    AdminSpread spread = AdminSpread::header;
    // No column narrower than this; none: the header's own least.
    int least = 0;
    // A row at most this many lines high (a long text shows its start; its tip and a copy give it
    // whole); none: as high as its cells.
    int lines = 0;
    // Whether a cell's text wraps between words.
    bool wraps = true;
};

// What the table does alike for every kind of row.
class AdminColumnsBase : public QObject {
public:
    struct Column {
        SheetLook::OwnWords title;
        ColumnWidths::Rule width;
        // Draws the column's cells in place of the table's own delegate; the table owns it.
        QAbstractItemDelegate* (*delegate)(QObject* parent) = nullptr;
    };

    QTableWidget* widget() const { return table_; }
    // Marks the row shown for the row at `position` among those filled, quietly (the pane already
    // knows); none, or a row hidden, marks none.
    void showChosen(std::optional<std::size_t> position);

protected:
    // A table that chooses rows tells `chosenAt`; one that doesn't takes no keys of its own.
    AdminColumnsBase(const AdminTableShape& shape, const std::vector<Column>& columns, bool chooses);

    // Empties the table for the rows at these positions, in this order.
    void begin(std::vector<std::size_t> shown);
    void put(int row, int column, AdminCell cell);
    // Fits the widths and the rows to what was put.
    void end();
    virtual void chosenAt(std::size_t position) = 0;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void fitColumns();
    std::vector<ColumnWidths::Column> paneColumns(bool stacked);

    QTableWidget* table_;
    // Asked of the table only while it lives: its events come to the end of its destruction.
    QWidget* viewport_ = nullptr;
    AdminSpread spread_;
    std::vector<ColumnWidths::Rule> rules_;
    std::vector<std::size_t> shown_;
};

template <class Row> class AdminColumns : public AdminColumnsBase {
public:
    struct Column {
        SheetLook::OwnWords title;
        ColumnWidths::Rule width;
        // The cell for a row, `at` its place in the table.
        std::function<AdminCell(const Row& row, int at)> cell;
        QAbstractItemDelegate* (*delegate)(QObject* parent) = nullptr;
    };

    // With `chosen`, a click on a row tells it the row.
    AdminColumns(const AdminTableShape& shape, std::vector<Column> columns,
                 std::function<void(const Row&)> chosen = {})
        : AdminColumnsBase(shape, declared(columns), static_cast<bool>(chosen)), columns_(std::move(columns)),
          chosen_(std::move(chosen)) {}

    // A table row for each row, in order.
    void fill(const std::vector<Row>& rows) {
        std::vector<std::size_t> all(rows.size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        fill(rows, std::move(all));
    }
    // A table row for each of the rows at these positions.
    void fill(const std::vector<Row>& rows, std::vector<std::size_t> shown) {
        rows_ = &rows;
        begin(shown);
        for (std::size_t at = 0; at < shown.size(); ++at) {
            for (std::size_t column = 0; column < columns_.size(); ++column) {
                put(static_cast<int>(at), static_cast<int>(column),
                    columns_[column].cell(rows[shown[at]], static_cast<int>(at)));
            }
        }
        end();
    }
    using AdminColumnsBase::showChosen;
    // Marks the row shown for `chosen`, one of the rows filled; none marks none.
    void showChosen(const Row* chosen) {
        const bool filled = rows_ != nullptr && chosen != nullptr && chosen >= rows_->data() &&
                            chosen < rows_->data() + rows_->size();
        showChosen(filled ? std::optional(static_cast<std::size_t>(chosen - rows_->data())) : std::nullopt);
    }

private:
    static std::vector<AdminColumnsBase::Column> declared(const std::vector<Column>& columns) {
        std::vector<AdminColumnsBase::Column> made;
        for (const Column& column : columns) {
            made.push_back({column.title, column.width, column.delegate});
        }
        return made;
    }

    void chosenAt(std::size_t position) override {
        if (rows_ != nullptr && position < rows_->size()) {
            chosen_((*rows_)[position]);
        }
    }

    std::vector<Column> columns_;
    std::function<void(const Row&)> chosen_;
    // The rows last filled; the pane keeps them, and fills again whenever they change.
    const std::vector<Row>* rows_ = nullptr;
};

} // namespace velmorin
