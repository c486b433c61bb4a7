/*
 * Turns the invite form's batch and each listed invite into labels, cell texts and the two actions
 * the server is sent. The functions keep no state, so a result depends on the arguments alone.
 */
#include "app/admin/admin_invites_rules.hpp"

#include "app/admin/admin_texts.hpp"
#include "app/widgets/time/time_texts.hpp"

namespace velmorin::AdminInvitesRules {

using AdminTexts::decimal;

std::string countLabel(int64_t count) {
    return AdminTexts::counted(count, "code");
}

std::string usesLabel(int64_t uses) {
    return AdminTexts::counted(uses, "use") + " each";
}

std::string daysLabel(int64_t days) {
    return "in " + AdminTexts::counted(days, "day");
}

AdminAction create(const Batch& batch) {
    // `days` is set only when `batch.expires` holds, so a batch with the expiry off and 14 in the
    // stepper goes out without days. The cast to double is exact for each number up to `maxDays`.
    return AdminAction{.kind = std::string(AdminActionKind::createInvites),
                       .days = batch.expires ? std::optional<double>(static_cast<double>(batch.days))
                                             : std::nullopt,
                       .text = batch.note,
                       .count = batch.count,
                       .uses = batch.uses,
                       .welcome = batch.welcome};
}

AdminAction revoke(const std::string& code) {
    return AdminAction{.kind = std::string(AdminActionKind::revokeInvite), .text = code};
}

bool available(const AdminInvite& invite) {
    return invite.status == "available";
}

std::string usesText(const AdminInvite& invite) {
    return decimal(invite.uses) + "/" + decimal(invite.maxUses);
}

std::string expiresText(const AdminInvite& invite) {
    // An expiry of 0 is none, as a missing one is.
    const bool expires = invite.expiresAt && TimeTexts::isMoment(*invite.expiresAt);
    // `expires` holds only when `expiresAt` has a value, which makes reading it here valid.
    return expires ? TimeTexts::dateTime(*invite.expiresAt).toStdString() : std::string("Never");
}

Sentence quotedWelcome(const AdminInvite& invite) {
    return invite.welcome ? Sentence::of("\u201C%1\u201D", {*invite.welcome}) : Sentence();
}

std::string usedBy(const AdminInvite& invite) {
    std::string names;
    for (const std::string& name : invite.usedBy) {
        // An empty `names` marks the first name, which gets no comma: "ann" and "bob" give "ann,
        // bob", and an invite nobody used gives an empty text.
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

} // namespace velmorin::AdminInvitesRules
