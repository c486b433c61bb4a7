#include "app/admin/audit_pane.hpp"

#include "app/widgets/text/failure_line.hpp"
#include "app/admin/admin_loader.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/audit_pane_rules.hpp"
#include "app/widgets/time_texts.hpp"

#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmorin {

AdminAuditPane::AdminAuditPane(AdminModels models, QWidget* parent)
    : QWidget(parent), loader_(new AdminLoader(models.operators, models.timers, this)) {
    setObjectName("auditPane");
    QVBoxLayout* outer = AdminLook::paneColumn(*this, [this] { load(); });
    stack_ = new QStackedLayout;
    outer->addLayout(stack_, 1);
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
    stack_->addWidget(table_);
    failed_ = AdminLook::failure();
    stack_->addWidget(failed_);
    load();
}

AdminAuditPane::~AdminAuditPane() = default;

void AdminAuditPane::load() {
    loader_->load(AdminAuditRules::query(), [this](const Answer<AdminData>& answer) { answered(answer); });
}

void AdminAuditPane::answered(const Answer<AdminData>& answer) {
    if (const auto* data = std::get_if<AdminData>(&answer)) {
        entries_ = data->audit.value_or(std::vector<AdminAuditEntry>{});
        failure_.reset();
        stack_->setCurrentWidget(table_);
    } else {
        // Not an empty log: the operator is told why nothing is listed.
        entries_.clear();
        failure_ = std::get<Refusal>(answer).text;
        FailureLine::show(*failed_, failure_, FailureLine::Visibility::kept);
        stack_->setCurrentWidget(failed_);
    }
    fill();
}

void AdminAuditPane::fill() {
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(entries_.size()));
    for (int row = 0; row < static_cast<int>(entries_.size()); ++row) {
        const AdminAuditEntry& entry = entries_[static_cast<std::size_t>(row)];
        table_->setItem(row, 0, AdminTables::cell(TimeTexts::dateTime(entry.at).toStdString()));
        table_->setItem(row, 1, AdminTables::cell(AdminAuditRules::who(entry)));
        table_->setItem(row, 2, AdminTables::cell(entry.action));
        table_->setItem(row, 3, AdminTables::cell(AdminAuditRules::member(entry)));
        table_->setItem(row, 4, AdminTables::cell(entry.detail));
    }
    AdminTables::fitRows(table_);
}

} // namespace velmorin
