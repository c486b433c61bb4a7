// The account's security: password and screen name, recovery codes, the classic-client password,
// deleting the account, sign-in codes with their remembered devices, and the member's other devices.
// What the session signs on with (the password, the remembered-device token) follows a confirmed
// change at once, in the credentials and in the keychain.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/request_support.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <QDateTime>

namespace velmorin {
namespace {

// Names the defaults entry that deleteAccount clears, and only when the name stored there belongs
// to the deleted account.
constexpr std::string_view rememberedNameKey = "screenName";

// The common answer shape: a refusal goes to the caller; `success` is the case that means it worked,
// and `passOn` says whether the dispatcher applies it as well.
template <class Success>
ChatClient::ReplyHandler completing(ChatClient::RefusalDone done, bool passOn, std::function<void()> onSuccess = {}) {
    // True from this handler means the reply is used up, false leaves it to the dispatcher. A
    // refusal is used up even when passOn is set, and so is never applied twice. With passOn, done
    // runs before the dispatcher has applied the message, so the caller must not expect the stored
    // state to have changed yet.
    return [done = std::move(done), passOn, onSuccess = std::move(onSuccess)](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            if (done) {
                done(error->message);
            }
            return true;
        }
        if (std::holds_alternative<Success>(reply)) {
            // Runs before done, so the caller hears of the success once the session's own
            // follow-up is finished.
            if (onSuccess) {
                onSuccess();
            }
            if (done) {
                done(std::nullopt);
            }
            return !passOn;
        }
        // Neither a refusal nor the expected answer: done is not called here, and the message is
        // left unclaimed.
        return false;
    };
}

} // namespace

// Keyed by account number, so that a dismissal holds for one account and survives a change of
// screen name: account 42 gives "recovery.nudgeDismissed.42".
std::string ChatClient::recoveryNudgeKey(int64_t accountNumber) {
    return "recovery.nudgeDismissed." + std::to_string(accountNumber);
}

// Nothing local changes until the server answers Ok. A refusal or a lost connection leaves the old
// password in credentials_ and in the keychain, so both still match what the server accepts.
void ChatClient::changePassword(const std::string& current, const std::string& replacement,
                                const std::optional<std::string>& code, RefusalDone done) {
    request(client::ChangePassword{.password = current, .newPassword = replacement, .code = typedCode(code)},
            completing<server::Ok>(done, false,
                                   [this, replacement] {
                                       // The credentials may be gone by the time the answer comes.
                                       // Returning here skips only the local update; completing
                                       // still reports the success to the caller.
                                       if (!credentials_) {
                                           return;
                                       }
                                       // Reconnects sign on with the new password from now on.
                                       credentials_->password = replacement;
                                       if (credentials_->savePassword) {
                                           // The keychain entry is named after the screen name in
                                           // the account state and the host, not after the name
                                           // typed at sign-on.
                                           const std::string account = Keychain::account(account_->state().screenName, credentials_->host);
                                           Keychain::attempt([&] { Keychain::save(replacement, account); });
                                       }
                                       Log::session().info("password changed");
                                   }),
            lostHandler(done));
}

// The stored screen name is not touched here: Renamed is passed on, and the dispatcher applies it
// after done has run.
void ChatClient::changeScreenName(const std::string& name, RefusalDone done) {
    request(client::Rename{.name = unicode::trimmedBlanks(name)}, completing<server::Renamed>(done, true), lostHandler(done));
}

// The single done carries all three outcomes: the code, the server's refusal and a lost
// connection. It is called without a check for an empty one, so callers must supply it.
void ChatClient::makeRecoveryCode(const std::string& password, const std::optional<std::string>& code,
                                  RecoveryCodeDone done) {
    request(
        client::MakeRecoveryCode{.password = password, .code = typedCode(code)},
        [done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                done(RecoveryProblem{.text = error->message});
                return true;
            }
            if (const auto* made = std::get_if<server::RecoveryCode>(&reply)) {
                done(made->code);
                // Used up here, so the code reaches the caller alone and not the dispatcher.
                return true;
            }
            return false;
        },
        [done] { done(RecoveryProblem{.text = std::string(lostConnectionReason)}); });
}

// The nudge goes away at once even when the account number is unknown, but then nothing is stored
// to remember the dismissal.
void ChatClient::dismissRecoveryNudge() {
    account_->setRecoveryNeeded(false);
    if (account_->state().accountNumber) {
        // Stored as seconds with a fraction: 1500 ms after the epoch becomes 1.5.
        defaults_.set(recoveryNudgeKey(*account_->state().accountNumber),
                      static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    }
}

void ChatClient::getClassicPassword() {
    // The answer, a refusal included, is for the dispatcher.
    request(client::GetClassicPassword{}, [](const ServerMessage&) { return false; });
}

void ChatClient::makeClassicPassword(const std::string& password, const std::optional<std::string>& code,
                                     RefusalDone done) {
    // On success the answer goes two ways: the caller learns that it worked, and the dispatcher
    // gets the message with the password in it.
    request(client::MakeClassicPassword{.password = password, .code = typedCode(code)},
            completing<server::ClassicPassword>(done, true), lostHandler(done));
}

// The answer, a refusal included, is left to the dispatcher. There is no lost handler, so without
// a connection the call ends silently.
void ChatClient::revokeClassicPassword() {
    request(client::RevokeClassicPassword{}, [](const ServerMessage&) { return false; });
}

// Local traces are removed only after the server has confirmed with Ok; a refused deletion leaves
// the keychain and the remembered name as they were.
void ChatClient::deleteAccount(const std::string& password, const std::optional<std::string>& code, RefusalDone done) {
    request(client::DeleteAccount{.password = password, .code = typedCode(code)},
            completing<server::Ok>(done, false,
                                   [this] {
                                       if (credentials_) {
                                           // The screen name, the host and the account number are
                                           // all read before signOff() below ends the session they
                                           // belong to.
                                           const std::string account = Keychain::account(account_->state().screenName, credentials_->host);
                                           Keychain::attempt([&] {
                                               Keychain::remove(account);
                                               Keychain::deleteDeviceToken(account);
                                               // A device token can be stored under the screen name
                                               // or under the account number written as text, so
                                               // both entries are removed.
                                               if (account_->state().accountNumber) {
                                                   Keychain::deleteDeviceToken(Keychain::account(
                                                       std::to_string(*account_->state().accountNumber), credentials_->host));
                                               }
                                           });
                                       }
                                       // Another account's remembered name stays. The comparison
                                       // ignores case, so a stored "mira" is cleared when "Mira"
                                       // is deleted.
                                       if (const auto remembered = defaults_.string(rememberedNameKey);
                                           remembered && unicode::caseInsensitiveEqual(*remembered, account_->state().screenName)) {
                                           defaults_.remove(rememberedNameKey);
                                       }
                                       Log::session().info("account deleted");
                                       signOff();
                                       // Set after signOff(), so the member is left with the
                                       // reason the session ended.
                                       setLastError(std::string(accountDeletedText));
                                   }),
            lostHandler(done));
}

// Asks only a server that announces the capability. The message carries no request id, so its
// answer comes through the dispatcher rather than through a handler.
void ChatClient::loadTwoFactor() {
    if (serverSupports(Capability::twoFactor)) {
        send(client::GetTwoFactor{});
    }
}

void ChatClient::startTwoFactor(const std::string& password, TwoFactorSetupDone done) {
    request(client::StartTwoFactor{.password = password},
            answerOrRefusal<server::TwoFactorSetup, TwoFactorSetup>(
                done, [](const server::TwoFactorSetup& setup) {
                    // The caller gets its own type with just the secret and the link, and so does
                    // not depend on the wire message.
                    return TwoFactorSetup{.secret = setup.secret, .link = setup.link};
                }),
            lostAnswer(done));
}

// Blanks around a typed or pasted code are cut, so " 123456 " is sent as "123456". The TwoFactor
// answer also goes on to the dispatcher.
void ChatClient::confirmTwoFactor(const std::string& code, RefusalDone done) {
    request(client::ConfirmTwoFactor{.code = unicode::trimmedBlanks(code)},
            completing<server::TwoFactor>(done, true, [] { Log::session().info("sign-in codes turned on"); }),
            lostHandler(done));
}

void ChatClient::turnOffTwoFactor(const std::string& password, const std::string& code, RefusalDone done) {
    request(client::TurnOffTwoFactor{.password = password, .code = unicode::trimmedBlanks(code)},
            completing<server::TwoFactor>(done, true,
                                          [this] {
                                              Log::session().info("sign-in codes turned off");
                                              // Without credentials there is no host to name the
                                              // keychain entries with, so the local clean-up is
                                              // skipped; the caller is still told of the success.
                                              if (!credentials_) {
                                                  return;
                                              }
                                              // The next sign-on must not present a token the server forgot.
                                              credentials_->deviceToken.reset();
                                              const std::string host = credentials_->host;
                                              // Resetting the copy in memory covers reconnects;
                                              // the stored token must go too, because signOn reads
                                              // it back from the keychain. That lookup uses the
                                              // name given at sign-on, so the entries for both the
                                              // screen name and the account number are cleared.
                                              Keychain::attempt([&] {
                                                  Keychain::deleteDeviceToken(Keychain::account(account_->state().screenName, host));
                                                  if (account_->state().accountNumber) {
                                                      Keychain::deleteDeviceToken(
                                                          Keychain::account(std::to_string(*account_->state().accountNumber), host));
                                                  }
                                              });
                                          }),
            lostHandler(done));
}

// Sent without a handler: the caller gets no result, and a server without the capability is not
// asked.
void ChatClient::forgetDevice(const std::string& id) {
    if (serverSupports(Capability::twoFactor)) {
        send(client::ForgetDevice{.id = id});
    }
}

void ChatClient::signOffDevice(const Device& device) { send(client::SignOffDevice{.device = device.id}); }

} // namespace velmorin
