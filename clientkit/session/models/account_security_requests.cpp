// The account's security: password and screen name, recovery codes, the classic-client password,
// deleting the account, sign-in codes with their remembered devices, and the member's other devices.
// What the session signs on with follows a confirmed change at once (chat_client_credentials.cpp).
#include "clientkit/logging/log.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <variant>

namespace velmorin {

// The account number is part of the key, so a dismissal holds for one account: number 42 gives
// "recovery.nudgeDismissed.42", and number 43 has an entry of its own.
std::string Account::recoveryNudgeKey(int64_t accountNumber) {
    return "recovery.nudgeDismissed." + std::to_string(accountNumber);
}

// The hook handed to completing for server::Ok passes the new password to the session. The hook
// captures it by value, because the answer comes after this call has returned and the caller's
// string may be gone by then.
void Account::changePassword(const std::string& current, const std::string& replacement,
                             const std::optional<std::string>& code, RefusalDone done) {
    session_.request(
        client::ChangePassword{.password = current, .newPassword = replacement, .code = typedCode(code)},
        completing<server::Ok>(done, false,
                               [this, replacement] { session_.rememberNewPassword(replacement); }),
        lostHandler(done));
}

// The name goes through trimmedBlanks before it is sent, so blanks typed around it don't become
// part of the request.
void Account::changeScreenName(const std::string& name, RefusalDone done) {
    session_.request(client::Rename{.name = unicode::trimmedBlanks(name)},
                     completing<server::Renamed>(done, true), lostHandler(done));
}

// The callback gets either the code or a RecoveryProblem, which is why the answer is handled here
// by hand. It is called without a test for being empty, so callers must pass a real one.
void Account::makeRecoveryCode(const std::string& password, const std::optional<std::string>& code,
                               RecoveryCodeDone done) {
    session_.request(
        client::MakeRecoveryCode{.password = password, .code = typedCode(code)},
        [done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                done(RecoveryProblem{.text = refusalSaid(*error)});
                return Reply::taken;
            }
            if (const auto* made = std::get_if<server::RecoveryCode>(&reply)) {
                done(made->code);
                return Reply::taken;
            }
            // Neither a refusal nor a code: done isn't called on this path, and the session is
            // told that the reply didn't fit the request.
            return Reply::unexpected;
        },
        [done] { done(RecoveryProblem{.text = Sentence::words(ChatClient::lostConnectionReason)}); });
}

// The nudge goes away at once, whether or not the account number is known. Without a number there
// is no key to remember the dismissal under, so it holds in the model's state alone.
void Account::dismissRecoveryNudge() {
    setRecoveryNeeded(false);
    if (state_.accountNumber) {
        session_.rememberRecoveryNudgeDismissed(*state_.accountNumber);
    }
}

// Takes no callback: the handler leaves whatever comes to the dispatcher, and nobody is told here
// when the connection is lost first.
void Account::getClassicPassword() {
    // The answer, a refusal included, is for the dispatcher.
    session_.request(
        client::GetClassicPassword{}, [](const ServerMessage&) { return Reply::shared; },
        ChatClient::nothingWaits());
}

void Account::makeClassicPassword(const std::string& password, const std::optional<std::string>& code,
                                  RefusalDone done) {
    session_.request(client::MakeClassicPassword{.password = password, .code = typedCode(code)},
                     completing<server::ClassicPassword>(done, true), lostHandler(done));
}

// Unlike makeClassicPassword, this asks for neither password nor code, and it reports to no
// callback.
void Account::revokeClassicPassword() {
    // The answer, a refusal included, is for the dispatcher.
    session_.request(
        client::RevokeClassicPassword{}, [](const ServerMessage&) { return Reply::shared; },
        ChatClient::nothingWaits());
}

// The account's local traces go and the session signs off in the hook for server::Ok, so a refused
// request leaves the member signed on with everything in place and reaches the caller through
// done.
void Account::deleteAccount(const std::string& password, const std::optional<std::string>& code,
                            RefusalDone done) {
    session_.request(client::DeleteAccount{.password = password, .code = typedCode(code)},
                     completing<server::Ok>(done, false,
                                            [this] {
                                                session_.forgetDeletedAccount();
                                                Log::session().info("account deleted");
                                                session_.signOff();
                                                // Set after signOff, so anything signing off does to
                                                // lastError comes before this text and can't replace
                                                // it. The same channel that shows errors carries
                                                // this notice.
                                                session_.setLastError(
                                                    Sentence::words(std::string(accountDeletedText)));
                                            }),
                     lostHandler(done));
}

// Sent without a callback. A server lacking the capability gets no request, and the caller isn't
// told. This check is made here and in forgetDevice; the start, confirm and turn-off requests go
// out without it.
void Account::loadTwoFactor() {
    if (session_.serverSupports(Capability::twoFactor)) {
        session_.send(client::GetTwoFactor{});
    }
}

// First of two steps: it brings back the secret and link to set up with, and a code passed to
// confirmTwoFactor then completes it.
void Account::startTwoFactor(const std::string& password, TwoFactorSetupDone done) {
    session_.request(client::StartTwoFactor{.password = password},
                     answerOrRefusal<server::TwoFactorSetup, TwoFactorSetup>(
                         done,
                         [](const server::TwoFactorSetup& setup) {
                             // Copied into the client's own type, so callers don't depend on the
                             // wire message.
                             return TwoFactorSetup{.secret = setup.secret, .link = setup.link};
                         }),
                     lostAnswer(done));
}

void Account::confirmTwoFactor(const std::string& code, RefusalDone done) {
    session_.request(
        client::ConfirmTwoFactor{.code = unicode::trimmedBlanks(code)},
        completing<server::TwoFactor>(done, true, [] { Log::session().info("sign-in codes turned on"); }),
        lostHandler(done));
}

// The code is a plain string here, not an optional one as in changePassword: turning codes off
// takes the password and a code together.
void Account::turnOffTwoFactor(const std::string& password, const std::string& code, RefusalDone done) {
    session_.request(client::TurnOffTwoFactor{.password = password, .code = unicode::trimmedBlanks(code)},
                     completing<server::TwoFactor>(done, true,
                                                   [this] {
                                                       Log::session().info("sign-in codes turned off");
                                                       // Dropped in the hook for the server's confirmation,
                                                       // so a refused attempt keeps the token this device
                                                       // has.
                                                       session_.forgetDeviceToken();
                                                   }),
                     lostHandler(done));
}

// Fire and forget: with no capability nothing is sent, and in neither case does the caller hear of
// it.
void Account::forgetDevice(const std::string& id) {
    if (session_.serverSupports(Capability::twoFactor)) {
        session_.send(client::ForgetDevice{.id = id});
    }
}

// Goes out whatever the server supports, and just the device's id is used from the record.
void Account::signOffDevice(const Device& device) {
    session_.send(client::SignOffDevice{.device = device.id});
}

} // namespace velmorin
