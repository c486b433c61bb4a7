#pragma once
// The loopback server's audit log: each operator action it carries out leaves one entry, in order.
#include "protocol/records/admin/admin_audit_entry.hpp"

#include <vector>

namespace velmorin::testing {

void appendAudit(std::vector<AdminAuditEntry>& log, AdminAuditEntry entry);

} // namespace velmorin::testing
