/*
 * Builds admin actions whose optional fields depend on the arguments, decides which actions need a
 * password and prints them with the password masked. None of the builders fills `password`;
 * needsPassword() looks only at the kind and resolution, so it can be asked before one is set.
 */
#include "protocol/records/admin/admin_action.hpp"

#include "protocol/records/admin/trimmed_text.hpp"
#include "protocol/records/coding/json_coding.hpp"

#include <algorithm>
#include <ostream>

namespace velmorin {
namespace {

template <std::size_t N> bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view candidate) {
        return unicode::canonicallyEqual(word, candidate);
    });
}

} // namespace

bool AdminAction::needsPassword() const {
    if (isOneOf(kind, passwordKinds)) {
        return true;
    }
    if (!unicode::canonicallyEqual(kind, AdminActionKind::resolveReport)) {
        return false;
    }
    // An absent resolution becomes empty text, which matches neither listed word, so no password
    // is needed.
    return isOneOf(resolution.value_or(std::string()), passwordResolutions);
}

AdminAction AdminAction::resolveReport(int64_t reportID, std::string resolution, int64_t days,
                                       std::string note, std::string warning) {
    // Compared before `resolution` is moved from below. With 3 days, "suspend" carries 3.0 and
    // "warn" carries no days.
    const bool suspends = resolution == ReportResolution::suspend;
    return AdminAction{
        .kind = std::string(AdminActionKind::resolveReport),
        .reportID = reportID,
        .resolution = std::move(resolution),
        .days = suspends ? std::optional<double>(static_cast<double>(days)) : std::nullopt,
        .reason = std::move(note),
        .text = std::move(warning),
    };
}

AdminAction AdminAction::mediaApproval(std::string mode, int64_t newMemberDays) {
    // Must be read before `mode` is moved into `text`.
    const bool reported = mode == ApprovalMode::reported;
    return AdminAction{
        .kind = std::string(AdminActionKind::mediaApproval),
        .days = reported ? std::optional<double>(static_cast<double>(newMemberDays)) : std::nullopt,
        .text = std::move(mode),
    };
}

std::optional<AdminAction> AdminAction::hostReply(std::string memberName, std::string_view reply) {
    std::string trimmed = trimmedWhiteSpace(reply);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return AdminAction{
        .kind = std::string(AdminActionKind::hostReply),
        .target = std::move(memberName),
        .text = std::move(trimmed),
    };
}

void PrintTo(const AdminAction& action, std::ostream* out) {
    // Masking works on a copy, leaving the caller's password intact. Even an empty password prints
    // as redacted, since presence is what counts.
    AdminAction shown = action;
    if (shown.password) {
        shown.password = "<redacted>";
    }
    // Encoded before anything is streamed, so a failure leaves no partial output.
    std::string fields;
    try {
        fields = encodeRecord(shown).dump();
    } catch (const EncodeError&) {
        // A text that is not UTF-8 cannot be written as JSON.
        fields = "{a text is not UTF-8}";
    }
    *out << "AdminAction" << fields;
}

} // namespace velmorin
