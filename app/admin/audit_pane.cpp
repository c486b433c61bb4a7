#include "app/admin/audit_pane.hpp"

#include "app/admin/admin_tables.hpp"
#include "app/admin/audit_pane_rules.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <QHeaderView>
#include <QTableWidget>

namespace velmorin {

AdminAuditPane::AdminAuditPane(AdminModels models, QWidget* parent)
    : AdminLoadingPane({.name = "auditPane"}, models, parent) {
    table_ = AdminTables::table({QStringLiteral("When"), QStringLiteral("Who"), QStringLiteral("Action"),
                                 QStringLiteral("Member"), QStringLiteral("Details")},
                                "audit");
    // Nothing is chosen: the log is only read.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    header->setMinimumSectionSize(70);
    AdminTables::fixColumns(table_, {{0, 150}, {1, 110}, {2, 120}, {3, 70}});
    setBody(table_);
    load();
}

AdminAuditPane::~AdminAuditPane() = default;

AdminQuery AdminAuditPane::request() const {
    return AdminAuditRules::query();
}

void AdminAuditPane::refill() {
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(entries().size()));
    for (int row = 0; row < static_cast<int>(entries().size()); ++row) {
        const AdminAuditEntry& entry = entries()[static_cast<std::size_t>(row)];
        table_->setItem(row, 0, AdminTables::cell(TimeTexts::dateTime(entry.at).toStdString()));
        table_->setItem(row, 1, AdminTables::cell(AdminAuditRules::who(entry)));
        table_->setItem(row, 2, AdminTables::cell(entry.action));
        table_->setItem(row, 3, AdminTables::cell(AdminAuditRules::member(entry)));
        table_->setItem(row, 4, AdminTables::cell(entry.detail));
    }
    AdminTables::fitRows(table_);
}

} // namespace velmorin
