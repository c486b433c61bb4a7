/*
 * Loads the audit log into a five-column table. The pane fills in the steps its base class leaves
 * open: request() names the query, take() keeps the rows of an answer, and refill() puts the kept
 * rows into the table.
 */
#include "app/admin/audit_pane.hpp"

#include "app/admin/audit_pane_rules.hpp"
#include "app/widgets/time/time_texts.hpp"

namespace velmorin {

AdminAuditPane::AdminAuditPane(AdminModels models, QWidget* parent)
    : AdminLoadingPane({.name = "auditPane"}, models, parent) {
    using ColumnWidths::dragged;
    // Nothing is chosen: the log is only read.
    table_ = new AdminColumns<AdminAuditEntry>(
        {.name = "audit", .least = 70},
        {{"When", dragged(150),
          [](const AdminAuditEntry& entry, int) { return TimeTexts::dateTime(entry.at).toStdString(); }},
         {"Who", dragged(110), [](const AdminAuditEntry& entry, int) { return AdminAuditRules::who(entry); }},
         {"Action", dragged(120), [](const AdminAuditEntry& entry, int) { return entry.action; }},
         {"Member", ColumnWidths::fixed(70),
          [](const AdminAuditEntry& entry, int) { return AdminAuditRules::member(entry); }},
         {"Details", ColumnWidths::rest(),
          [](const AdminAuditEntry& entry, int) { return AdminCell(entry.detail); }}});
    setBody(table_->widget());
    // Comes last because refill() dereferences table_, so the table has to exist before an answer
    // can be shown.
    load();
}

AdminAuditPane::~AdminAuditPane() = default;

AdminQuery AdminAuditPane::request() const {
    return AdminAuditRules::query();
}

void AdminAuditPane::refill() {
    table_->fill(entries());
}

} // namespace velmorin
