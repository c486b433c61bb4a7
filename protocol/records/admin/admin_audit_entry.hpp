#pragma once
// One line of the server's audit log. It has no identity: the log is addressed by position, and
// entries with equal fields are equal.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct AdminAuditEntry {
    int64_t at = 0;
    // A screen name, or "cli" for the server's own command line.
    OutsideWords actor;
    // A word of the server's, shown as found.
    std::string action;
    // The member number the action concerned.
    std::optional<int64_t> target;
    OutsideWords detail;

    static constexpr auto fields() {
        return Fields{
            field("at", &AdminAuditEntry::at),         field("actor", &AdminAuditEntry::actor),
            field("action", &AdminAuditEntry::action), field("target", &AdminAuditEntry::target),
            field("detail", &AdminAuditEntry::detail),
        };
    }
};

} // namespace velmorin
