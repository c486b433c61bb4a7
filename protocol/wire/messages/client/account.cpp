/*
 * Trims a typed sign-in code for sending and prints account messages for tests with their secret
 * fields hidden. Each PrintTo overload hands its case name, the message and the paths to hide to
 * one shared printer. Those paths spell the wire keys given in fields(), so a key renamed there
 * must be renamed here too.
 */
#include "protocol/wire/messages/client/account.hpp"

#include "protocol/unicode/blanks.hpp"
#include "protocol/wire/coding/redacted_print.hpp"

namespace velmorin::client {

std::optional<std::string> signInCode(std::string_view typed) {
    std::string code = unicode::trimmedBlanks(typed);
    // Tested after trimming, so three spaces count as no code, just as empty text does.
    if (code.empty()) {
        return std::nullopt;
    }
    return code;
}

// Only auth is hidden; the endpoint and p256dh stay readable in a failed test.
void PrintTo(const AddPushSubscription& message, std::ostream* out) {
    coding::printRedacted("addPushSubscription", message, {"/auth"}, out);
}
void PrintTo(const AddAPNsToken& message, std::ostream* out) {
    coding::printRedacted("addAPNsToken", message, {"/token"}, out);
}
void PrintTo(const RemoveAPNsToken& message, std::ostream* out) {
    coding::printRedacted("removeAPNsToken", message, {"/token"}, out);
}
// The code path is listed even though that field may be empty.
void PrintTo(const ChangePassword& message, std::ostream* out) {
    coding::printRedacted("changePassword", message, {"/password", "/newPassword", "/code"}, out);
}
void PrintTo(const MakeRecoveryCode& message, std::ostream* out) {
    coding::printRedacted("makeRecoveryCode", message, {"/password", "/code"}, out);
}
void PrintTo(const MakeClassicPassword& message, std::ostream* out) {
    coding::printRedacted("makeClassicPassword", message, {"/password", "/code"}, out);
}
void PrintTo(const DeleteAccount& message, std::ostream* out) {
    coding::printRedacted("deleteAccount", message, {"/password", "/code"}, out);
}
void PrintTo(const StartTwoFactor& message, std::ostream* out) {
    coding::printRedacted("startTwoFactor", message, {"/password"}, out);
}
void PrintTo(const ConfirmTwoFactor& message, std::ostream* out) {
    coding::printRedacted("confirmTwoFactor", message, {"/code"}, out);
}
void PrintTo(const TurnOffTwoFactor& message, std::ostream* out) {
    coding::printRedacted("turnOffTwoFactor", message, {"/password", "/code"}, out);
}

} // namespace velmorin::client
