// The member's own presence as the server gets it: away message, custom status, invisibility and who
// may still see the member, the avatar, the application's background state, and the idle watch that
// turns the member idle after a while without keyboard or mouse input and back again.
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/request_support.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <algorithm>

namespace velmorin {
namespace {

constexpr std::chrono::milliseconds idleCheckPeriod{20'000};
constexpr int64_t defaultIdleMinutes = 10;
// Input this recent ends an idle spell.
constexpr int64_t backFromIdleSeconds = 30;

} // namespace

void ChatClient::setAway(const std::optional<std::string>& message) {
    std::optional<std::string> text;
    if (message) {
        text = unicode::graphemePrefix(*message, awayMessageLimit);
    }
    account_->setIsIdle(false);
    account_->setMyStatus(message ? Status::away : Status::online);
    account_->setMyAwayMessage(text);
    send(client::SetStatus{.status = account_->state().myStatus, .message = text});
    environment_.services.networks->setAway(text);
    environment_.services.networks->setIdle(std::nullopt);
}

void ChatClient::setCustomStatus(const std::optional<CustomStatus>& status) {
    account_->setMyCustomStatus(status);
    send(client::SetCustomStatus{.status = status});
}

void ChatClient::requestInvisible(bool invisible) {
    if (!serverSupports(Capability::invisible)) {
        return;
    }
    account_->setInvisible(invisible);
    send(client::SetInvisible{.invisible = invisible});
}

bool ChatClient::isVisibleTo(const std::string& name) const {
    return std::any_of(account_->state().visibleTo.begin(), account_->state().visibleTo.end(),
                       [&](const BuddySummary& entry) { return unicode::caseInsensitiveEqual(entry.name, name); });
}

void ChatClient::setVisibleTo(const std::string& name, bool visible, RefusalDone done) {
    request(
        client::SetVisibleTo{.name = name, .visible = visible},
        [this, done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                if (done) {
                    done(error->message);
                }
                return true;
            }
            if (const auto* invisibility = std::get_if<server::Invisibility>(&reply)) {
                account_->setInvisible(invisibility->invisible);
                account_->setVisibleTo(invisibility->visibleTo);
                if (done) {
                    done(std::nullopt);
                }
                return true;
            }
            return false;
        },
        lostHandler(done));
}

void ChatClient::setAvatar(const std::string& avatar) {
    account_->setMyAvatar(avatar);
    defaults_.set("avatar", avatar);
    // The member's own figure changes at once in every room, without waiting for the server.
    const std::string me = unicode::lowercased(account_->state().screenName);
    rooms_->changeRooms([&](JoinedRooms& rooms) {
        bool changed = false;
        for (auto& [key, room] : rooms) {
            if (const auto occupant = room.occupants.find(me); occupant != room.occupants.end()) {
                occupant->second.avatar = avatar;
                changed = true;
            }
        }
        return changed;
    });
    send(client::SetAvatar{.avatar = avatar});
}

void ChatClient::setBackground(bool background) {
    if (background == values_.inBackground) {
        return;
    }
    setInBackground(background);
    reportBackground();
    if (background) {
        return;
    }
    // Back in front: the member is looking, so find out now whether the connection still lives.
    if (state_ == State::signedOn) {
        checkConnection();
    } else {
        retryNowIfReconnecting();
    }
}

void ChatClient::watchForIdle() {
    idleWatch_ = timers_.make();
    idleWatch_->start(idleCheckPeriod, [this] { idleWatchTick(); });
}

void ChatClient::idleWatchTick() {
    // Started again before the check, so a check that tears the connection down ends the watch.
    idleWatch_->start(idleCheckPeriod, [this] { idleWatchTick(); });
    idleCheck();
}

IdleSource& ChatClient::idleSource() {
    if (environment_.idle != nullptr) {
        return *environment_.idle;
    }
    if (!systemIdle_) {
        systemIdle_ = IdleSource::system();
    }
    return *systemIdle_;
}

void ChatClient::idleCheck() {
    if (state_ != State::signedOn) {
        return;
    }
    const int64_t minutes = defaults_.integer(idleMinutesKey).value_or(defaultIdleMinutes);
    // Where the idle time cannot be known the member counts as present.
    const auto sinceInput = idleSource().sinceLastInput().value_or(std::chrono::milliseconds(0));
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceInput).count();

    if (account_->state().myStatus == Status::online && minutes > 0 && !account_->state().isIdle && seconds >= minutes * 60) {
        account_->setIsIdle(true);
        Log::session().info("idle after " + std::to_string(seconds / 60) + " minutes");
        send(client::SetStatus{.status = Status::idle});
        environment_.services.networks->setIdle(QDateTime::currentDateTimeUtc().addMSecs(-sinceInput.count()));
        return;
    }
    if (account_->state().isIdle && (seconds < backFromIdleSeconds || account_->state().myStatus != Status::online || minutes == 0)) {
        account_->setIsIdle(false);
        if (account_->state().myStatus == Status::online) {
            send(client::SetStatus{.status = Status::online});
        }
        environment_.services.networks->setIdle(std::nullopt);
    }
}

} // namespace velmorin
