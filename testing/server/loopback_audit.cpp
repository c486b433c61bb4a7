#include "testing/server/loopback_audit.hpp"

namespace velmorin::testing {

void appendAudit(std::vector<AdminAuditEntry>& log, AdminAuditEntry entry) { log.push_back(std::move(entry)); }

} // namespace velmorin::testing
