#pragma once
// One thing an operator does from the admin panel. Some actions are confirmed with the operator's own
// password, which then travels in `password`: nothing in this file or the record mechanism prints it.
#include "protocol/records/admin/approval_mode.hpp"
#include "protocol/records/coding/record.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

// The action words this client sends, by the pane that sends them. An open set: the server refuses
// the words it does not know.
namespace AdminActionKind {
inline constexpr std::string_view resolveReport = "resolveReport";

inline constexpr std::string_view kick = "kick";
inline constexpr std::string_view ban = "ban";
inline constexpr std::string_view unban = "unban";
inline constexpr std::string_view suspend = "suspend";
inline constexpr std::string_view clearWarning = "clearWarning";
inline constexpr std::string_view resetPassword = "resetPassword";
inline constexpr std::string_view testNotification = "testNotification";
inline constexpr std::string_view setInviteAllowance = "setInviteAllowance";
inline constexpr std::string_view rename = "rename";
inline constexpr std::string_view notice = "notice";

inline constexpr std::string_view hideRoom = "hideRoom";
inline constexpr std::string_view showRoom = "showRoom";
inline constexpr std::string_view pinRoom = "pinRoom";
inline constexpr std::string_view unpinRoom = "unpinRoom";
inline constexpr std::string_view moveRoom = "moveRoom";
inline constexpr std::string_view transferRoom = "transferRoom";
inline constexpr std::string_view deleteRoom = "deleteRoom";
inline constexpr std::string_view setCategories = "setCategories";

inline constexpr std::string_view approveMedia = "approveMedia";
inline constexpr std::string_view rejectMedia = "rejectMedia";
inline constexpr std::string_view addStarterProp = "addStarterProp";
inline constexpr std::string_view removeStarterProp = "removeStarterProp";

inline constexpr std::string_view approveShare = "approveShare";
inline constexpr std::string_view rejectShare = "rejectShare";
inline constexpr std::string_view takeDownShare = "takeDownShare";
inline constexpr std::string_view galleryApproval = "galleryApproval";

inline constexpr std::string_view createInvites = "createInvites";
inline constexpr std::string_view revokeInvite = "revokeInvite";

inline constexpr std::string_view mediaApproval = "mediaApproval";
inline constexpr std::string_view setMotd = "setMotd";
inline constexpr std::string_view setMinimumAge = "setMinimumAge";
inline constexpr std::string_view setRules = "setRules";
inline constexpr std::string_view setHostWelcome = "setHostWelcome";
inline constexpr std::string_view announce = "announce";

inline constexpr std::string_view hostReply = "hostReply";
} // namespace AdminActionKind

// How a report is resolved, in the order the reports pane offers them.
namespace ReportResolution {
inline constexpr std::string_view dismiss = "dismiss";
inline constexpr std::string_view warn = "warn";
inline constexpr std::string_view kick = "kick";
inline constexpr std::string_view suspend = "suspend";
inline constexpr std::string_view ban = "ban";
inline constexpr std::array all{dismiss, warn, kick, suspend, ban};
} // namespace ReportResolution

struct AdminAction {
    std::string kind;
    // A member number in decimal digits, a screen name, a room name or a gallery share, per kind.
    std::optional<std::string> target;
    std::optional<int64_t> reportID;
    std::optional<std::string> resolution;
    // Always filled from a whole number by this client, but any number is carried.
    std::optional<double> days;
    std::optional<OutsideWords> reason;
    std::optional<OutsideWords> text;
    std::optional<int64_t> count;
    std::optional<int64_t> uses;
    // The operator's own password, present only after the password step.
    std::optional<std::string> password;
    std::optional<OutsideWords> welcome;

    // Kinds confirmed with the operator's password whatever else the action holds.
    static constexpr std::array passwordKinds{
        AdminActionKind::ban,
        AdminActionKind::suspend,
        AdminActionKind::resetPassword,
        AdminActionKind::unban,
        AdminActionKind::rename,
        AdminActionKind::mediaApproval,
        AdminActionKind::galleryApproval,
    };
    // Resolutions that make "resolveReport" need the password.
    static constexpr std::array passwordResolutions{ReportResolution::ban, ReportResolution::suspend};

    // Words compare case-sensitively, as canonically equivalent texts.
    bool needsPassword() const;

    // Resolving a report: "days" is kept only for a suspension; the note and the warning travel even
    // when empty.
    static AdminAction resolveReport(int64_t reportID, std::string resolution, int64_t days, std::string note,
                                     std::string warning);
    // The picture approval policy; the new-member period travels only with "reported".
    static AdminAction mediaApproval(std::string mode, int64_t newMemberDays);
    // An answer in the operators' inbox, trimmed of white space and line breaks at both ends; nothing
    // when only those remain.
    static std::optional<AdminAction> hostReply(std::string memberName, std::string_view reply);

    static constexpr auto fields() {
        return Fields{
            field("kind", &AdminAction::kind),         field("target", &AdminAction::target),
            field("reportID", &AdminAction::reportID), field("resolution", &AdminAction::resolution),
            field("days", &AdminAction::days),         field("reason", &AdminAction::reason),
            field("text", &AdminAction::text),         field("count", &AdminAction::count),
            field("uses", &AdminAction::uses),         field("password", &AdminAction::password),
            field("welcome", &AdminAction::welcome),
        };
    }
};

// Test frameworks print a value through PrintTo when it has one (and dump its raw bytes when it has
// not, which would show a short password). This one writes every field but the password, which shows
// only as present or absent.
void PrintTo(const AdminAction& action, std::ostream* out);

} // namespace velmorin
