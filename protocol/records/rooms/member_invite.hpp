#pragma once
// One invite code the member made for someone else to sign up with.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct MemberInvite {
    std::string code;
    int64_t createdAt = 0;
    // Absent: it works until used.
    std::optional<int64_t> expiresAt;
    // An open set of words; others are held as they came.
    OutsideWords status;
    std::optional<OutsideWords> usedBy;
    std::optional<std::string> link;

    static constexpr std::string_view available = "available";
    static constexpr std::string_view used = "used";
    static constexpr std::string_view cancelled = "cancelled";
    static constexpr std::string_view expired = "expired";

    static constexpr int64_t monthlyAllowance = 3;
    static constexpr int64_t lifetimeDays = 30;

    const std::string& id() const { return code; }

    static constexpr auto fields() {
        return Fields{
            field("code", &MemberInvite::code),           field("createdAt", &MemberInvite::createdAt),
            field("expiresAt", &MemberInvite::expiresAt), field("status", &MemberInvite::status),
            field("usedBy", &MemberInvite::usedBy),       field("link", &MemberInvite::link)};
    }
};

} // namespace velmorin
