#pragma once
// One invite code as the operators see it, with its limits and who used it.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct AdminInvite {
    std::string code;
    int64_t createdAt = 0;
    int64_t maxUses = 0;
    int64_t uses = 0;
    // Absent: the code never expires.
    std::optional<int64_t> expiresAt;
    // For operators only; newcomers never see it.
    OutsideWords note;
    // An open set of words; only an exact "available" (MemberInvite::available) can still be used.
    OutsideWords status;
    std::vector<std::string> usedBy;
    std::optional<OutsideWords> createdBy;
    // Shown on the code's join page.
    std::optional<OutsideWords> welcome;

    const std::string& id() const { return code; }

    static constexpr auto fields() {
        return Fields{
            field("code", &AdminInvite::code),           field("createdAt", &AdminInvite::createdAt),
            field("maxUses", &AdminInvite::maxUses),     field("uses", &AdminInvite::uses),
            field("expiresAt", &AdminInvite::expiresAt), field("note", &AdminInvite::note),
            field("status", &AdminInvite::status),       field("usedBy", &AdminInvite::usedBy),
            field("createdBy", &AdminInvite::createdBy), field("welcome", &AdminInvite::welcome),
        };
    }
};

} // namespace velmorin
