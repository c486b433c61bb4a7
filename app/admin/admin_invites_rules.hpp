#pragma once
// The Invites pane's rules: the steppers' labels, the batch a "Create" asks for, and what a row of
// the table says.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_invite.hpp"

#include <cstdint>
#include <string>

namespace velmorin::AdminInvitesRules {

// The new batch as the form holds it; the steppers keep each number in its range.
struct Batch {
    int64_t count = 1;
    int64_t uses = 1;
    bool expires = false;
    int64_t days = 14;
    std::string note;
    std::string welcome;
};
inline constexpr int64_t maxCount = 50;
inline constexpr int64_t maxUses = 1000;
inline constexpr int64_t maxDays = 365;

std::string countLabel(int64_t count);
std::string usesLabel(int64_t uses);
std::string daysLabel(int64_t days);
// No days at all while the codes don't expire; the note and welcome go as typed.
AdminAction create(const Batch& batch);
AdminAction revoke(const std::string& code);

bool available(const AdminInvite& invite);
std::string usesText(const AdminInvite& invite);
// "Never", or the medium date and short time.
std::string expiresText(const AdminInvite& invite);
// The welcome between curly quotation marks; empty without one.
Sentence quotedWelcome(const AdminInvite& invite);
std::string usedBy(const AdminInvite& invite);

} // namespace velmorin::AdminInvitesRules
