#pragma once
// The loopback server's audit log: one entry for every admin action it carried out, oldest first.
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_audit_entry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin::testing {

// Files the action by `actor` at `at`. A target of decimal digits (with or without "#") is the member
// number; any other target, the text and the reason make up the detail. The password never does.
void appendAudit(std::vector<AdminAuditEntry>& log, int64_t at, const std::string& actor,
                 const AdminAction& action);
// The newest entries first, at most `limit` of them.
std::vector<AdminAuditEntry> newestAudit(const std::vector<AdminAuditEntry>& log,
                                         std::optional<int64_t> limit);
// Files an entry the action's own handler made.
void appendAudit(std::vector<AdminAuditEntry>& log, AdminAuditEntry entry);

} // namespace velmorin::testing
