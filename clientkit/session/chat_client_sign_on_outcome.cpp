// The server's answer to a sign-on (welcome, refusal) and its errors: the part of applying server
// messages that makes and ends a session.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/saved_passwords.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <memory>
#include <variant>

namespace velmorin {
template <> void ChatClient::apply(const server::Welcome& welcome) {
    const std::string welcomed = welcomedAccount(welcome.number);
    const std::vector<std::string> capabilities = Capability::serverWords(welcome.capabilities);
    // A server may welcome a session that has begun again, as often as it likes. For the same account
    // and the same offer the welcome only brings the values it carries up to date: what the session set
    // going (its stores' hooks, loops, requests, the keychain, encryption) runs on as it is.
    const bool renewing = state_ == State::signedOn && values_.lastAccount == welcomed &&
                          values_.serverCapabilities == capabilities &&
                          serverProtocolVersion_ == welcome.protocolVersion.value_or(1);
    serverProtocolVersion_ = welcome.protocolVersion.value_or(1);
    apps_->setApps(welcome.apps.value_or(std::vector<AppInfo>{}));
    account_->setMyWarning(0);
    account_->setMyIcon(std::nullopt);
    operators_->setIsOperator(welcome.capabilities.has_value() &&
                              Capability::isOperator(*welcome.capabilities));
    assign(values_.serverCapabilities, capabilities, &ChatClient::serverCapabilitiesChanged);
    if (!renewing) {
        if (serverSupports(Capability::media)) {
            send(client::GetWardrobe{});
        }
        connectStores(welcome.number);
    }
    forgetPreviousAccount(welcomed);
    account_->setScreenName(utf8Of(welcome.name));
    conversations_->setImAccount(unicode::lowercased(utf8Of(welcome.name)) + "@" +
                                 (credentials_ ? credentials_->host : std::string()));
    conversations_->addRecentLines();
    account_->setAccountNumber(std::optional<int64_t>(welcome.number));
    account_->setMyAvatar(welcome.avatar);
    assign(values_.motd, welcome.motd, &ChatClient::motdChanged);
    assign(values_.serverVersion, welcome.server, &ChatClient::serverVersionChanged);
    defaults_.set("avatar", welcome.avatar);
    if (credentials_) {
        credentials_->name = utf8Of(welcome.name);
    }
    if (renewing) {
        return;
    }

    const State previous = state_;
    const bool reconnected = previous == State::reconnecting;
    Log::session().info(std::string(reconnected ? "reconnected" : "signed on") + " as " + welcome.name +
                        " (#" + std::to_string(welcome.number) + ") to " + welcome.server + ", protocol v" +
                        std::to_string(serverProtocolVersion_));
    if (credentials_) {
        credentials_->avatar.reset();
        credentials_->code.reset();
    }
    setCodeRequest(std::nullopt);
    if (credentials_) {
        if (!reconnected) {
            // The password belongs to the name typed with it. A welcome for another account than the one
            // typed (by name in any spelling, or by member number) has the keyring touch only the typed one.
            const OwnKeyring own = ownKeyringAccounts();
            if (own.onlyTyped()) {
                Log::session().info("welcomed as " + welcome.name + " after signing on as " +
                                    credentials_->typedName +
                                    ": the keyring keeps the password under the name typed");
            }
            const std::string typed = Keychain::account(credentials_->typedName, credentials_->host);
            if (credentials_->savePassword) {
                SavedPasswords::record(defaults_, typed);
                inKeyring(
                    "Your password couldn't be saved in your keyring.",
                    [password = credentials_->password, own] { Keychain::save(password, own.typed()); },
                    "sign-on");
            } else {
                forgetSavedPassword(own, typed, "Your saved password couldn't be removed from your keyring.",
                                    "sign-on");
            }
        }
    }

    // What went wrong with the connection that was lost (a line too long) was about that connection:
    // back on by itself, the client no longer shows it.
    if (reconnected && values_.lastError) {
        setLastError(std::nullopt);
    }
    // Before the windows see the new session, so that no sheet comes up for a challenge that is over.
    apps().dropRunOutChallenges();
    setState(State::signedOn);
    connectionSignedOn();
    assign(values_.reconnectReason, std::optional<std::string>(), &ChatClient::reconnectReasonChanged);
    assign(values_.nextReconnectAt, std::optional<Timers::Duration>(), &ChatClient::nextReconnectAtChanged);
    startSession(previous);
}

std::string ChatClient::welcomedAccount(int64_t number) const {
    if (!credentials_) {
        return std::to_string(number);
    }
    return std::to_string(number) + "@" + unicode::lowercased(credentials_->host) + " typed as " +
           Keychain::account(credentials_->typedName, credentials_->host);
}

void ChatClient::forgetSavedPassword(const OwnKeyring& own, const std::string& typed, Sentence failure,
                                     std::string_view kind) {
    const bool recorded = SavedPasswords::recorded(defaults_, typed);
    auto removed = std::make_shared<bool>(false);
    inKeyring(
        std::move(failure),
        [own, recorded, removed] {
            // A keyring that can't be asked what it lists holds nothing this client is known to have
            // saved; one that can be is asked to remove what it holds, a missing item being no fault.
            if (!recorded) {
                try {
                    Keychain::accounts();
                } catch (const KeychainUnavailable& unavailable) {
                    Log::session().info(std::string("no saved password on record to remove; keyring: ") +
                                        unavailable.what());
                    return;
                }
            }
            for (const std::string& account : own.mine()) {
                Keychain::remove(account);
                Keychain::deleteDeviceToken(account);
            }
            *removed = true;
        },
        kind,
        [this, typed, removed] {
            if (*removed) {
                SavedPasswords::forget(defaults_, typed);
            }
        });
}

void ChatClient::forgetPreviousAccount(const std::string& account) {
    const std::string previous = std::exchange(values_.lastAccount, account);
    if (previous.empty() || previous == account) {
        return;
    }
    // Nothing the last account saw is the new account's to see.
    endLifetime(Lifetime::account);
    emit accountReplaced();
}

template <> void ChatClient::apply(const server::SignOnFailed& failed) {
    Log::session().error(
        "sign-on refused: " + (failed.code ? failed.code->rawValue : std::string("no code")) + " (" +
        failed.reason + ")");
    const bool asksForCode =
        failed.code && (*failed.code == ErrorCode::codeNeeded || *failed.code == ErrorCode::badCode);
    if (!asksForCode || !credentials_) {
        signOff();
        setLastError(Sentence::outside(failed.reason));
        return;
    }
    const Credentials credentials = *credentials_;
    if (credentials.deviceToken && !credentials.code) {
        // The remembered device was not enough: its token is no good any more.
        inKeyring(std::nullopt, [own = ownKeyringAccounts()] {
            for (const std::string& account : own.mine()) {
                Keychain::deleteDeviceToken(account);
            }
        });
    }
    signOff();
    setCodeRequest(CodeRequest{.name = credentials.name,
                               .host = credentials.host,
                               .message = failed.reason,
                               .wrong = *failed.code == ErrorCode::badCode});
}

template <> void ChatClient::apply(const server::Error& error) {
    Log::session().info("server error " + (error.code ? error.code->rawValue : std::string("without code")) +
                        ": " + error.message);
    if (error.code && *error.code == ErrorCode::serverShuttingDown) {
        serverIsRestarting_ = true;
        return;
    }
    if (error.code && (*error.code == ErrorCode::operatorNotice || *error.code == ErrorCode::announcement)) {
        operators_->setOperatorNotice(utf8Of(error.message));
        environment_.services.sounds->play(SoundEvent::alert);
        return;
    }
    if (ReconnectPolicy::stopsReconnecting(error.code)) {
        signOff();
    }
    setLastError(Sentence::outside(error.message));
}

} // namespace velmorin

namespace velmorin {
namespace {

constexpr double recoveryNudgeSeconds = 2'592'000;

} // namespace

template <> void ChatClient::apply(const server::RememberedDeviceMessage& message) {
    if (!credentials_) {
        return;
    }
    credentials_->deviceToken = message.token;
    if (!credentials_->savePassword) {
        // Without a saved password the token lives only as long as this run.
        return;
    }
    inKeyring(
        std::nullopt,
        [token = message.token, own = ownKeyringAccounts()] {
            for (const std::string& account : own.mine()) {
                Keychain::saveDeviceToken(token, account);
            }
        },
        "remembered device");
}

template <> void ChatClient::apply(const server::RecoveryNeeded&) {
    std::optional<double> dismissed;
    if (account_->state().accountNumber) {
        dismissed = defaults_.number(Account::recoveryNudgeKey(*account_->state().accountNumber));
    }
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    account_->setRecoveryNeeded(!dismissed || now - *dismissed > recoveryNudgeSeconds);
}

} // namespace velmorin
