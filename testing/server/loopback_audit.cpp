// The loopback server's audit log.
#include "testing/server/loopback_audit.hpp"

#include "protocol/records/outside_bytes.hpp"

#include <algorithm>

namespace velmorin::testing {
namespace {

// Turns admin actions into log entries and hands the log back newest first. A target that parses
// as a member number, such as "#42" or "42", is filed as that number; any other target joins the
// text and reason in the detail. Entries are only appended to the caller's vector, so its order is
// the order of filing and the reader reverses it.
std::optional<int64_t> memberNumber(const std::optional<std::string>& target) {
    if (!target) {
        return std::nullopt;
    }
    std::string_view digits = *target;
    if (digits.starts_with('#')) {
        digits.remove_prefix(1);
    }
    // Any 18-digit number fits in int64_t, so std::stoll below can't overflow. A lone "#" ends up
    // here as an empty string.
    if (digits.empty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoll(std::string(digits));
}

} // namespace

void appendAudit(std::vector<AdminAuditEntry>& log, int64_t at, const std::string& actor,
                 const AdminAction& action) {
    const std::optional<int64_t> number = memberNumber(action.target);
    std::string detail;
    const std::optional<std::string> parts[] = {number ? std::nullopt : action.target, utf8Of(action.text),
                                                utf8Of(action.reason)};
    for (const std::optional<std::string>& part : parts) {
        if (part && !part->empty()) {
            // Absent and empty parts leave no separator behind: target "bob", no text and reason
            // "spam" give "bob · spam".
            detail += (detail.empty() ? "" : " \u00B7 ") + *part;
        }
    }
    log.push_back(
        AdminAuditEntry{.at = at, .actor = actor, .action = action.kind, .target = number, .detail = detail});
}

std::vector<AdminAuditEntry> newestAudit(const std::vector<AdminAuditEntry>& log,
                                         std::optional<int64_t> limit) {
    std::vector<AdminAuditEntry> newest(log.rbegin(), log.rend());
    // A missing or negative limit returns the whole log; 0 returns an empty list.
    if (limit && *limit >= 0 && newest.size() > static_cast<std::size_t>(*limit)) {
        newest.resize(static_cast<std::size_t>(*limit));
    }
    return newest;
}

void appendAudit(std::vector<AdminAuditEntry>& log, AdminAuditEntry entry) {
    log.push_back(std::move(entry));
}

} // namespace velmorin::testing
