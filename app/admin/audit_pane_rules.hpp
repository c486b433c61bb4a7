#pragma once
// The Audit Log pane's rules: the query, and what the "Who" and "Member" columns say. Rows are the
// entries by position, so two equal entries are two rows.
#include "protocol/records/admin/admin_audit_entry.hpp"
#include "protocol/records/admin/admin_query.hpp"

#include <string>

namespace velmorin::AdminAuditRules {

AdminQuery query();
// "Command line" for exactly "cli"; any other actor as it came.
OutsideWords who(const AdminAuditEntry& entry);
// "#42", or nothing without a target.
std::string member(const AdminAuditEntry& entry);

} // namespace velmorin::AdminAuditRules
