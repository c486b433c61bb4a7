// What a welcome sets going once the member is signed on, what a reconnect sends again, and entering a
// room.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/chat_client_platform.hpp"
#include "clientkit/session/server_pages.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <QPointer>
#include <QUrl>

namespace velmorin {

// The rest of a welcome, after the member's identity and the keychain, in its fixed order.
void ChatClient::startSession(State previous) {
    const bool reconnected = previous == State::reconnecting;
    if (!reconnected) {
        environment_.services.sounds->play(SoundEvent::signOn);
        conversations_->reopenIMs();
        if (onFirstSignOn_) {
            const FirstSignOnHook hook = onFirstSignOn_;
            hook();
            setOnFirstSignOn({});
        }
        environment_.services.networks->velmorinDidSignOn();
    } else {
        resumeAfterReconnect();
    }
    send(client::ListRooms{});
    if (serverSupports(Capability::imHistory)) {
        if (conversations_->state().newestIMAt) {
            startIMHistoryCatchUp();
        } else if (!reconnected && conversations_->state().loadsRecentIMs) {
            loadRecentIMs();
        }
    }
    if (values_.inBackground) {
        reportBackground();
    }
    if (serverSupports(Capability::twoFactor)) {
        send(client::GetTwoFactor{});
    } else {
        account_->setTwoFactor(std::nullopt);
    }
    sendAPNsToken();
    startE2E(!reconnected);
    // What this computer is playing now wins over the activity last set.
    auto activity = playingHere(environment_);
    if (!activity) {
        activity = account_->state().myActivity;
    }
    if (activity && serverSupports(Capability::activity)) {
        account_->setMyActivity(activity);
        send(client::SetActivity{.activity = activity});
    }
    startLoops();
    account_->watchForIdle();
}

// The hooks the appearance and locker stores use while this session lasts.
void ChatClient::connectStores(int64_t memberNumber) {
    QPointer<ChatClient> self(this);
    std::function<void(const Appearance&)> sendAppearance;
    if (serverSupports(Capability::appearance)) {
        sendAppearance = [self](const Appearance& appearance) {
            if (self) {
                self->send(client::SetAppearance{.appearance = appearance});
            }
        };
    }
    environment_.services.appearance->connected(std::move(sendAppearance));

    LockerLink::RequestHook lockerRequest;
    if (serverSupports(Capability::locker)) {
        lockerRequest = [self](const ClientMessage& message, ReplyHandler onReply, LostHandler onLost) {
            if (self) {
                self->request(message, std::move(onReply), std::move(onLost));
            } else if (onLost) {
                onLost();
            }
        };
    }
    std::optional<std::string> page;
    std::optional<LockerAccount> account;
    if (credentials_) {
        if (const auto url = serverPage(credentials_->host, "/gallery")) {
            page = url->toString(QUrl::FullyEncoded).toStdString();
        }
        account = LockerAccount{.host = credentials_->host, .number = memberNumber};
    }
    environment_.services.locker->connected(std::move(lockerRequest), serverSupports(Capability::gallery),
                                            page, account);
}

void ChatClient::resumeAfterReconnect() {
    if (account_->state().myStatus == Status::away) {
        send(client::SetStatus{.status = Status::away, .message = account_->state().myAwayMessage});
    } else if (account_->state().isIdle) {
        send(client::SetStatus{.status = Status::idle});
    }
    rooms_->rejoin();
}

void ChatClient::loadRecentIMs() {
    QPointer<ChatClient> self(this);
    // The first page only: its `more` is not followed.
    request(
        client::GetIMHistory{},
        [self](const ServerMessage& reply) {
            const auto* history = std::get_if<server::ImHistory>(&reply);
            if (history == nullptr) {
                // A refusal is the dispatcher's to show.
                return std::holds_alternative<server::Error>(reply) ? Reply::shared : Reply::unexpected;
            }
            if (self) {
                self->catchUp(history->messages, false, history->reads);
            }
            return Reply::taken;
        },
        // The next sign-on catches up from the newest IM seen.
        nothingWaits());
}

void ChatClient::reportBackground() {
    if (state_ != State::signedOn ||
        !(serverSupports(Capability::devices) || serverSupports(Capability::push))) {
        return;
    }
    send(client::SetBackground{.background = values_.inBackground});
    if (values_.inBackground) {
        values_.reportedBackground = true;
    }
}

} // namespace velmorin
