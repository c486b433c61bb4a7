/*
 * Builds the audit log's query, capped at the shared list limit, and words the actor and the
 * optional target of an entry for the table's cells.
 */
#include "app/admin/audit_pane_rules.hpp"

#include "app/admin/admin_texts.hpp"
#include "app/widgets/text/std_text.hpp"

namespace velmorin::AdminAuditRules {

AdminQuery query() {
    return AdminQuery{.kind = std::string(AdminQueryKind::audit), .limit = AdminQuery::listLimit};
}

OutsideWords who(const AdminAuditEntry& entry) {
    return entry.actor == "cli" ? OutsideWords("Command line") : entry.actor;
}

std::string member(const AdminAuditEntry& entry) {
    return entry.target ? "#" + AdminTexts::decimal(*entry.target) : std::string();
}

} // namespace velmorin::AdminAuditRules
