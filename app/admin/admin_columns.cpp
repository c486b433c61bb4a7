#include "app/admin/admin_columns.hpp"

#include "app/admin/admin_tables.hpp"
#include "app/widgets/text/wrapping_item_delegate.hpp"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QMap>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace velmorin {

using Sizing = ColumnWidths::Rule::Sizing;

AdminCell::AdminCell(const std::string& text) : item(AdminTables::cell(text)), widget(nullptr) {}
AdminCell::AdminCell(const OutsideWords& text) : item(AdminTables::cell(text)), widget(nullptr) {}

namespace {

// Sizes a header's columns to their titles whenever its face changes.
class TitleFit : public QObject {
public:
    TitleFit(QHeaderView& header, std::vector<std::pair<int, int>> widths)
        : QObject(&header), header_(header), widths_(std::move(widths)), least_(header.minimumSectionSize()) {
        header.installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            apply();
        }
        return false;
    }

private:
    void apply() {
        int stretched = least_;
        for (int section = 0; section < header_.count(); ++section) {
            if (header_.sectionResizeMode(section) == QHeaderView::Stretch) {
                stretched = std::max(stretched, header_.sectionSizeHint(section));
            }
        }
        header_.setMinimumSectionSize(stretched);
        for (const auto& [column, width] : widths_) {
            header_.resizeSection(column, std::max(width, header_.sectionSizeHint(column)));
        }
    }

    QHeaderView& header_;
    std::vector<std::pair<int, int>> widths_;
    int least_;
};

// A read-only table in the server's order with no sorting, its cells plain text of a few lines at most.
QTableWidget* readOnlyTable(const QStringList& titles, const QString& name) {
    auto* made = new QTableWidget(0, static_cast<int>(titles.size()));
    made->setObjectName(name);
    made->setHorizontalHeaderLabels(titles);
    made->setEditTriggers(QAbstractItemView::NoEditTriggers);
    made->setSortingEnabled(false);
    made->setWordWrap(true);
    // A cell shows a few lines at most, cut with an ellipsis; its tooltip and a copy give it whole.
    made->setItemDelegate(new WrappingItemDelegate(made, WrappingItemDelegate::nameLines));
    made->verticalHeader()->hide();
    made->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    made->horizontalHeader()->setStretchLastSection(true);
    made->horizontalHeader()->setSectionsClickable(false);
    made->setContextMenuPolicy(Qt::NoContextMenu);
    // The arrows move among the rows; Tab leaves the table for the next control.
    made->setTabKeyNavigation(false);
    // The chosen cells copy as text: a row's cells apart by tabs, rows by line feeds.
    auto* copy = new QAction(made);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QAction::triggered, made, [made] {
        QMap<int, QMap<int, QString>> rows;
        for (const QTableWidgetItem* item : made->selectedItems()) {
            rows[item->row()][item->column()] = item->text();
        }
        QStringList lines;
        for (const QMap<int, QString>& cells : rows) {
            lines.push_back(QStringList(cells.values()).join(QLatin1Char('\t')));
        }
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    made->addAction(copy);
    AdminTables::followColumns(made);
    return made;
}

QStringList titles(const std::vector<AdminColumnsBase::Column>& columns) {
    QStringList made;
    for (const AdminColumnsBase::Column& column : columns) {
        made.push_back(column.title.text());
    }
    return made;
}

// The header's modes for each column's rule, each column at its width widened to its title.
QTableWidget* headerTable(const AdminTableShape& shape,
                          const std::vector<AdminColumnsBase::Column>& columns) {
    QTableWidget* table = readOnlyTable(titles(columns), QString::fromLatin1(shape.name));
    QHeaderView* header = table->horizontalHeader();
    std::vector<std::pair<int, int>> widths;
    for (int at = 0; at < static_cast<int>(columns.size()); ++at) {
        const ColumnWidths::Rule& rule = columns[static_cast<std::size_t>(at)].width;
        if (rule.sizing == Sizing::fixed) {
            header->setSectionResizeMode(at, QHeaderView::Fixed);
        } else if (rule.sizing == Sizing::stretched) {
            header->setSectionResizeMode(at, QHeaderView::Stretch);
        }
        if ((rule.sizing == Sizing::fixed || rule.sizing == Sizing::dragged) && rule.width > 0) {
            widths.emplace_back(at, rule.width);
        }
    }
    header->setStretchLastSection(!columns.empty() && columns.back().width.sizing == Sizing::rest);
    if (shape.least > 0) {
        header->setMinimumSectionSize(shape.least);
    }
    new TitleFit(*header, std::move(widths));
    return table;
}

// Every column fixed, at the widths `ColumnWidths` shares out of the viewport's.
QTableWidget* paneTable(const AdminTableShape& shape, const std::vector<AdminColumnsBase::Column>& columns) {
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()));
    table->setObjectName(QString::fromLatin1(shape.name));
    table->setHorizontalHeaderLabels(titles(columns));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    table->setItemDelegate(new WrappingItemDelegate(table, WrappingItemDelegate::nameLines));
    table->setTextElideMode(Qt::ElideNone);
    table->verticalHeader()->hide();
    table->setSortingEnabled(false);
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(0);
    return table;
}

} // namespace

AdminColumnsBase::AdminColumnsBase(const AdminTableShape& shape, const std::vector<Column>& columns,
                                   bool chooses)
    : table_(shape.spread == AdminSpread::header ? headerTable(shape, columns) : paneTable(shape, columns)),
      spread_(shape.spread) {
    setParent(table_);
    for (const Column& column : columns) {
        rules_.push_back(column.width);
    }
    for (int at = 0; at < static_cast<int>(columns.size()); ++at) {
        if (const auto delegate = columns[static_cast<std::size_t>(at)].delegate) {
            table_->setItemDelegateForColumn(at, delegate(table_));
        }
    }
    table_->setWordWrap(shape.wraps);
    if (spread_ == AdminSpread::pane) {
        // Before the rows follow the face, so that a new face fits the rows before the widths.
        table_->installEventFilter(this);
        viewport_ = table_->viewport();
        viewport_->installEventFilter(this);
        // A cell that wraps makes its row follow its column's width.
        AdminTables::followColumns(table_);
    }
    if (chooses) {
        table_->setSelectionMode(QAbstractItemView::SingleSelection);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        QObject::connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
            const QList<QTableWidgetItem*> chosen = table_->selectedItems();
            const int row = chosen.isEmpty() ? -1 : chosen.front()->row();
            if (row >= 0 && row < static_cast<int>(shown_.size())) {
                chosenAt(shown_[static_cast<std::size_t>(row)]);
            }
        });
    } else {
        // Nothing is chosen: the cells' own widgets (a code to select, a row's buttons) take the keys.
        // The table has no stop of its own, since it hands the keys to its current cell's widget as it
        // takes them and so never shows them; Tab goes through the cells' widgets, and the table scrolls
        // to each.
        table_->setSelectionMode(QAbstractItemView::NoSelection);
        table_->setFocusPolicy(Qt::NoFocus);
    }
    if (shape.lines > 0) {
        AdminTables::limitRows(table_, shape.lines);
    }
}

void AdminColumnsBase::begin(std::vector<std::size_t> shown) {
    shown_ = std::move(shown);
    const QSignalBlocker quiet(table_);
    table_->clearSelection();
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(shown_.size()));
}

void AdminColumnsBase::put(int row, int column, AdminCell cell) {
    if (cell.item != nullptr) {
        table_->setItem(row, column, cell.item);
        if (cell.ink) {
            PaletteRules::mark(*cell.item, *cell.ink);
        }
    }
    if (cell.widget != nullptr) {
        table_->setCellWidget(row, column, cell.widget);
    }
}

void AdminColumnsBase::end() {
    if (spread_ == AdminSpread::pane) {
        fitColumns();
    } else {
        AdminTables::fitRows(table_);
    }
}

void AdminColumnsBase::showChosen(std::optional<std::size_t> position) {
    const QSignalBlocker quiet(table_);
    table_->clearSelection();
    const auto row = position ? std::find(shown_.begin(), shown_.end(), *position) : shown_.end();
    if (row != shown_.end() && !table_->isRowHidden(static_cast<int>(row - shown_.begin()))) {
        table_->selectRow(static_cast<int>(row - shown_.begin()));
    }
}

bool AdminColumnsBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        // Once the cells have taken the new face too.
        QMetaObject::invokeMethod(
            this, [this] { fitColumns(); }, Qt::QueuedConnection);
    } else if (watched == viewport_ && event->type() == QEvent::Resize) {
        fitColumns();
    }
    return QObject::eventFilter(watched, event);
}

// The columns' least widths in the face of now, a column of buttons as wide as its buttons side by
// side, or one above the other.
std::vector<ColumnWidths::Column> AdminColumnsBase::paneColumns(bool stacked) {
    std::vector<ColumnWidths::Column> columns;
    for (int column = 0; column < static_cast<int>(rules_.size()); ++column) {
        const ColumnWidths::Rule& rule = rules_[static_cast<std::size_t>(column)];
        int least = 0;
        if (rule.sizing == Sizing::buttons) {
            least = rule.width;
            for (int row = 0; row < table_->rowCount(); ++row) {
                QWidget* buttons = table_->cellWidget(row, column);
                if (auto* line =
                        buttons != nullptr ? qobject_cast<QBoxLayout*>(buttons->layout()) : nullptr) {
                    line->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
                    // And the cell's grid line beside it.
                    least = std::max(least, buttons->sizeHint().width() + (table_->showGrid() ? 1 : 0));
                }
            }
        } else {
            least = AdminTables::leastWidth(*table_, column);
        }
        const bool grows = rule.sizing == Sizing::fixed || rule.sizing == Sizing::dragged;
        columns.push_back({.least = least,
                           .preferred = grows ? rule.width : 0,
                           .stretched = rule.sizing == Sizing::stretched || rule.sizing == Sizing::rest});
    }
    return columns;
}

void AdminColumnsBase::fitColumns() {
    QHeaderView* header = table_->horizontalHeader();
    const int available = table_->viewport()->width();
    std::vector<ColumnWidths::Column> columns = paneColumns(false);
    if (!ColumnWidths::fits(columns, available)) {
        columns = paneColumns(true);
    }
    const std::vector<int> widths = ColumnWidths::fit(columns, available);
    bool moved = false;
    for (int column = 0; column < header->count(); ++column) {
        moved = moved || header->sectionSize(column) != widths[static_cast<std::size_t>(column)];
        header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    }
    // A column that moved has its rows fitted once its cells are laid out at their new widths.
    if (!moved) {
        AdminTables::fitRows(table_);
    }
}

} // namespace velmorin
