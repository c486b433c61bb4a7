#pragma once
// The rules of the account and privacy views, as plain functions: what a line says, whether an action
// is enabled, which step a sheet is on. The views read them and draw.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/records/classic_password_info.hpp"
#include "protocol/records/members/blocked_member.hpp"
#include "protocol/records/members/buddy_request.hpp"
#include "protocol/records/members/buddy_summary.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/rooms/member_invite.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::AccountRules {

// The pane.
inline constexpr std::string_view signedOffText = "Sign on to change your privacy and account settings.";
// "Ada  #1001"; the "#" stays without a number.
// The member's own name is as the server sent it: an outside piece of the line.
Sentence signedOnAs(const std::string& screenName, std::optional<int64_t> number);
// The block list as the pane lists it: one row per name compared without regard to case, with the
// first spelling the server gave and its number. An unblock names only a name and lifts every spelling
// of it, so a second row of another spelling would say it lifts less than it does.
std::vector<BlockedMember> blockedRows(const std::vector<BlockedMember>& blocked);
// Why "Unblock" is grey: no name chosen in the list.
std::optional<std::string_view> unblockNotYet(const BlockedMember* chosen);

// Password change and account deletion. Texts are tested as typed, never trimmed.
inline constexpr std::size_t shortestPassword = 6;
inline constexpr std::string_view mismatchText = "The new passwords don't match.";
struct PasswordChange {
    std::string current;
    std::string replacement;
    std::string code;
    bool needsCode = false;
    bool working = false;
};
// Why each sheet's button is grey, the first thing missing; none when it can be pressed. The can…
// forms are the same rules as a yes or no.
std::optional<std::string_view> changePasswordNotYet(const PasswordChange& input);
inline bool canChangePassword(const PasswordChange& input) {
    return !changePasswordNotYet(input);
}
inline constexpr std::string_view workingText = "Waiting for the server\u2026";
inline constexpr std::string_view noPasswordText = "Type your password.";
inline constexpr std::string_view noCurrentPasswordText = "Type your current password.";
inline constexpr std::string_view shortPasswordText = "The new password needs at least 6 characters.";
inline constexpr std::string_view noCodeText = "Type the code from your authenticator.";
inline constexpr std::string_view notUnderstoodText = "Tick \u201CI understand\u201D to delete your account.";
inline constexpr std::string_view sixDigitsText = "Type the 6-digit code from your authenticator.";
// Exact comparison: letter case and every character count.
bool passwordsMatch(const std::string& replacement, const std::string& confirm);
struct Deletion {
    bool understood = false;
    std::string password;
    std::string code;
    bool needsCode = false;
    bool working = false;
};
std::optional<std::string_view> deleteNotYet(const Deletion& input);
inline bool canDelete(const Deletion& input) {
    return !deleteNotYet(input);
}
// A request made with the account password and, while codes are on, a code (recovery code, classic
// password).
std::optional<std::string_view> withPasswordNotYet(const std::string& password, const std::string& code,
                                                   bool needsCode, bool working);
inline bool canMakeWithPassword(const std::string& password, const std::string& code, bool needsCode,
                                bool working) {
    return !withPasswordNotYet(password, code, needsCode, working);
}

// Sign-in codes.
enum class TurnOnStep { password, key, confirmed };
TurnOnStep turnOnStep(bool done, bool hasSetup);
// Exactly six characters with a numeric value; others are not counted.
std::optional<std::string_view> turnOnNotYet(const std::string& code, bool working);
inline bool canTurnOn(const std::string& code, bool working) {
    return !turnOnNotYet(code, working);
}
std::optional<std::string_view> turnOffNotYet(const std::string& password, const std::string& code,
                                              bool working);
inline bool canTurnOff(const std::string& password, const std::string& code, bool working) {
    return !turnOffNotYet(password, code, working);
}
// Only an otpauth link is handed to the desktop: it is the server's text, and any other scheme could
// start anything.
bool opensSetupLink(const std::string& link);
Sentence deviceName(const OutsideWords& name, std::optional<bool> current);
// "Last signed on " and the date, abbreviated, with the short time.
std::string lastSignedOn(int64_t lastUsedMs);

// Reports.
Sentence evidenceToggleText(std::size_t lines, const std::string& source);
// Points of the evidence preview for n lines.
int evidencePreviewHeight(std::size_t lines);
// A block is asked for after an accepted report only with the toggle on and no block in place.
bool blocksAfterReport(bool alsoBlock, bool alreadyBlocked);
// Why "Send Report" is grey: the report is on its way and its answer not in.
std::optional<std::string_view> sendReportNotYet(bool sending);

// Buddy requests and the operators' notice.
std::string buddyRequestText(const BuddyRequest& request);
// "2 more waiting" under the first of three; nothing under a single one.
std::optional<std::string> moreWaiting(std::size_t pending);
// The notice without a leading "A message from the … operators: ".
std::string noticeText(const std::string& text);

// Classic clients.
struct ClassicPlace {
    std::optional<std::string> host;
    std::string screenName;
    // The service's MSN sign-in domain; the host when empty.
    std::string msnDomain;
};
Sentence classicAddress(const ClassicPlace& place, const std::optional<ClassicPasswordInfo>& info);
Sentence otherClassicClients(const ClassicPlace& place, const std::optional<ClassicPasswordInfo>& info);
// The section's status line; nothing before the server has said.
std::optional<Sentence> classicStatus(const ClassicPlace& place,
                                      const std::optional<ClassicPasswordInfo>& info);
Sentence classicInstructions(const ClassicPlace& place, const std::optional<ClassicPasswordInfo>& info,
                             std::optional<int64_t> accountNumber);
// UTF-16 units of the password's first eight graphemes: the part ICQ clients use.
int markedLength(const std::string& password);

// The visible-to list.
// Buddies who could be added: not pending, not the service's account, not listed (ignoring case),
// ordered by their lower-cased names.
std::vector<std::string> visibleToSuggestions(const std::map<std::string, Presence>& buddies,
                                              const std::vector<BuddySummary>& visibleTo,
                                              const std::function<bool(const std::string&)>& isHost);
// The typed name without blanks at its ends; nothing when nothing is left.
std::optional<std::string> typedName(const std::string& name);
// Why "Add" beside a name field is grey: no name typed.
std::optional<std::string_view> addNameNotYet(const std::string& name);

// Invites.
std::string allowanceText(int64_t remaining, int64_t refillsAtMs);
Sentence inviteDetail(const MemberInvite& invite);
bool offersInviteButtons(const MemberInvite& invite);
// Dates in the member's locale: medium date, no time.
std::string mediumDate(int64_t ms);

} // namespace velmorin::AccountRules
