#pragma once
// One member's account as the operators see it.
#include "protocol/records/members/profile.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/records/presence.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct AdminMember {
    int64_t number = 0;
    OutsideWords name;
    std::string avatar;
    Status status = Status::offline;
    int64_t memberSince = 0;
    // Meaningful only while the status is offline.
    std::optional<int64_t> lastSeen;
    std::vector<FormerName> formerNames;
    std::optional<std::string> country;
    // The invite code the member signed up with, and whose it was.
    std::optional<std::string> invite;
    std::optional<OutsideWords> invitedBy;
    bool isOperator = false;
    bool banned = false;
    std::optional<int64_t> suspendedUntil;
    // Given with the ban or suspension; the member is shown it.
    std::optional<OutsideWords> restrictionReason;
    int64_t reportsAbout = 0;
    int64_t openReportsAbout = 0;
    int64_t reportsFiled = 0;
    // Listed in the White Pages.
    bool listed = false;
    // Present only when an operator set a custom allowance; otherwise MemberInvite::monthlyAllowance applies.
    std::optional<int64_t> inviteAllowance;
    std::optional<int64_t> invitesThisMonth;
    std::optional<std::vector<std::string>> invited;
    std::optional<int64_t> pushDevices;
    // In percent.
    std::optional<int64_t> warning;
    std::optional<bool> invisible;

    int64_t id() const { return number; }

    static constexpr auto fields() {
        return Fields{
            field("number", &AdminMember::number),
            field("name", &AdminMember::name),
            field("avatar", &AdminMember::avatar),
            field("status", &AdminMember::status),
            field("memberSince", &AdminMember::memberSince),
            field("lastSeen", &AdminMember::lastSeen),
            field("formerNames", &AdminMember::formerNames),
            field("country", &AdminMember::country),
            field("invite", &AdminMember::invite),
            field("invitedBy", &AdminMember::invitedBy),
            field("isOperator", &AdminMember::isOperator),
            field("banned", &AdminMember::banned),
            field("suspendedUntil", &AdminMember::suspendedUntil),
            field("restrictionReason", &AdminMember::restrictionReason),
            field("reportsAbout", &AdminMember::reportsAbout),
            field("openReportsAbout", &AdminMember::openReportsAbout),
            field("reportsFiled", &AdminMember::reportsFiled),
            field("listed", &AdminMember::listed),
            field("inviteAllowance", &AdminMember::inviteAllowance),
            field("invitesThisMonth", &AdminMember::invitesThisMonth),
            field("invited", &AdminMember::invited),
            field("pushDevices", &AdminMember::pushDevices),
            field("warning", &AdminMember::warning),
            field("invisible", &AdminMember::invisible),
        };
    }
};

} // namespace velmorin
