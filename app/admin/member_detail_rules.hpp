#pragma once
// The member detail's rules: the rows of facts, the actions each button sends, which buttons show and
// are enabled, the steppers' titles, and the input sheets for a notice, a rename and a suspension.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_member.hpp"
#include "protocol/records/rooms/member_invite.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::MemberDetailRules {

struct Row {
    std::string label;
    // The pane's words with the member's outside text among them.
    Sentence value;

    bool operator==(const Row&) const = default;
};

// "Member since" to "Formerly", an optional row only when it applies.
std::vector<Row> rows(const AdminMember& member);

// What the pane's fields hold when an action is built.
struct Inputs {
    std::string reason;
    int64_t days = 7;
    std::string noticeText;
    OutsideWords newName;
    int64_t allowance = MemberInvite::monthlyAllowance;
};

enum class Act {
    notice,
    kick,
    suspend,
    ban,
    unban,
    rename,
    resetPassword,
    clearWarning,
    testNotification,
    setAllowance,
    defaultAllowance,
};

// The action on this member: the number in decimal as its target, the reason as typed (also empty)
// on every act but the two allowance ones.
AdminAction action(Act act, const AdminMember& member, const Inputs& inputs);

bool isOwnAccount(const AdminMember& member, std::optional<int64_t> accountNumber);

struct Buttons {
    // "Send Notice…", "Sign Off", "Suspend…" and "Ban" or "Lift Ban/Suspension".
    bool firstRowEnabled = true;
    bool signOffEnabled = true;
    // Beside a grey "Sign Off": why.
    std::string signOffWhy;
    // "Lift Ban/Suspension" in place of "Ban".
    bool offersLift = false;
    bool clearWarning = false;
    bool testNotification = false;
    bool testNotificationEnabled = false;
    std::string testNotificationHelp;
    bool allowanceRow = false;
    bool backToDefault = false;
    // "That's you. …"
    bool ownNote = false;

    bool operator==(const Buttons&) const = default;
};
Buttons buttons(const AdminMember& member, std::optional<int64_t> accountNumber);

inline constexpr std::string_view ownNote =
    "That's you. Kicks, suspensions, and bans don't apply to yourself.";

// "3 invites a month", "1 invite a month".
std::string allowanceTitle(int64_t allowance);
// "For 7 days", "For 1 day".
std::string daysTitle(int64_t days);
// "Back to 3".
std::string backToDefaultTitle();
// Where the allowance stepper starts for this member.
int64_t startingAllowance(const AdminMember& member);

enum class Ask { notice, rename, suspend };
std::string_view rawValue(Ask ask);
// Nothing for any other text.
std::optional<Ask> askFrom(std::string_view raw);

struct AskSheet {
    Sentence title;
    std::optional<std::string> note;
    std::string confirm;

    bool operator==(const AskSheet&) const = default;
};
AskSheet askSheet(Ask ask, const AdminMember& member);
// Why a sheet's confirm button is grey. Empty means no characters at all: spaces count as filled.
std::optional<std::string_view> confirmNotYet(Ask ask, const Inputs& inputs);
inline bool confirmEnabled(Ask ask, const Inputs& inputs) {
    return !confirmNotYet(ask, inputs);
}
inline constexpr std::string_view noNoticeText = "Type the notice to send.";
inline constexpr std::string_view noNewNameText = "Type the new screen name.";
// The act a sheet's confirm button sends.
Act confirmAct(Ask ask);

} // namespace velmorin::MemberDetailRules
