// The server's answer to a sign-on (welcome, refusal) and its errors: the part of applying server
// messages that makes and ends a session.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <variant>

namespace velmorin {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// The keychain may be locked or missing; the session goes on without it.
template <class Action>
void withKeychain(Action action) {
    try {
        action();
    } catch (const KeychainUnavailable& error) {
        Log::session().error(std::string("keychain unavailable: ") + error.what());
    }
}

} // namespace

void ChatClient::handle(const ServerMessage& message) {
    std::visit(Overloaded{
                   [this](const server::Welcome& welcome) { applyWelcome(welcome); },
                   [this](const server::SignOnFailed& failed) { applySignOnFailed(failed); },
                   [this](const server::Error& error) { applyError(error); },
                   // TODO: the dispatcher of the remaining server messages.
                   [](const auto&) {},
               },
               message);
}

void ChatClient::applyWelcome(const server::Welcome& welcome) {
    serverProtocolVersion_ = welcome.protocolVersion.value_or(1);
    assign(isOperator_, welcome.capabilities.has_value() && Capability::isOperator(*welcome.capabilities),
           &ChatClient::isOperatorChanged);
    assign(serverCapabilities_, Capability::serverWords(welcome.capabilities), &ChatClient::serverCapabilitiesChanged);
    assign(screenName_, welcome.name, &ChatClient::screenNameChanged);
    assign(accountNumber_, std::optional<int64_t>(welcome.number), &ChatClient::accountNumberChanged);
    assign(myAvatar_, welcome.avatar, &ChatClient::myAvatarChanged);
    assign(motd_, welcome.motd, &ChatClient::motdChanged);
    assign(serverVersion_, welcome.server, &ChatClient::serverVersionChanged);

    const State previous = state_;
    const bool reconnected = previous == State::reconnecting;
    Log::session().info(std::string(reconnected ? "reconnected" : "signed on") + " as " + welcome.name + " (#" +
                        std::to_string(welcome.number) + ") to " + welcome.server + ", protocol v" +
                        std::to_string(serverProtocolVersion_));
    defaults_.set("avatar", welcome.avatar);
    if (credentials_) {
        credentials_->avatar.reset();
        credentials_->code.reset();
        credentials_->name = welcome.name;
        if (!reconnected) {
            const std::string account = Keychain::account(welcome.name, credentials_->host);
            const std::string numberAccount = Keychain::account(std::to_string(welcome.number), credentials_->host);
            withKeychain([&] {
                if (credentials_->savePassword) {
                    Keychain::save(credentials_->password, account);
                } else {
                    Keychain::remove(account);
                    Keychain::deleteDeviceToken(account);
                    Keychain::deleteDeviceToken(numberAccount);
                }
            });
        }
    }

    setState(State::signedOn);
    reconnectAttempt_ = 0;
    assign(reconnectReason_, std::optional<std::string>(), &ChatClient::reconnectReasonChanged);
    assign(nextReconnectAt_, std::optional<QDateTime>(), &ChatClient::nextReconnectAtChanged);
    if (!reconnected) {
        environment_.services.sounds->play(SoundEvent::signOn);
        environment_.services.networks->velmorinDidSignOn();
    }
    if (myActivity_ && serverSupports(Capability::activity)) {
        send(client::SetActivity{.activity = myActivity_});
    }
    startLoops();
}

void ChatClient::applySignOnFailed(const server::SignOnFailed& failed) {
    Log::session().error("sign-on refused: " + (failed.code ? failed.code->rawValue : std::string("no code")) + " (" +
                         failed.reason + ")");
    // TODO: a refusal asking for a sign-in code becomes a codeRequest once the session records hold it.
    signOff();
    setLastError(failed.reason);
}

void ChatClient::applyError(const server::Error& error) {
    Log::session().info("server error " + (error.code ? error.code->rawValue : std::string("without code")) + ": " +
                        error.message);
    if (error.code && *error.code == ErrorCode::serverShuttingDown) {
        serverIsRestarting_ = true;
        return;
    }
    // TODO: operator notices and announcements go to operatorNotice once the session holds it.
    if (ReconnectPolicy::stopsReconnecting(error.code)) {
        signOff();
    }
    setLastError(error.message);
}

} // namespace velmorin
