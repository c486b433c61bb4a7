#pragma once
// What the loopback server keeps about a member for its operators beyond the account itself: the ban
// or suspension, the warning level, a custom invite allowance, former names and the other facts the
// Members pane shows, and the operators' notices that wait for the member's next sign-on. Tests fill
// in whatever the server has no way to learn (push devices, the invite used to sign up, a country).
#include "protocol/records/members/profile.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin::testing {

struct LoopbackModeration {
    bool banned = false;
    std::optional<int64_t> suspendedUntil;
    std::optional<std::string> restrictionReason;
    std::optional<int64_t> warning;
    std::optional<int64_t> inviteAllowance;
    std::optional<int64_t> pushDevices;
    std::vector<FormerName> formerNames;
    std::optional<std::string> country;
    std::optional<std::string> invite;
    std::optional<std::string> invitedBy;
    std::optional<std::vector<std::string>> invited;
    // Set when the member's last connection closes.
    std::optional<int64_t> lastSeen;
    // Notices sent while the member was signed off.
    std::vector<std::string> notices;
    int64_t testNotifications = 0;
};

} // namespace velmorin::testing
