// The member's own presence as the server gets it: away message, custom status, invisibility and who
// may still see the member, the avatar, the presence the server reports back, and the idle watch that
// turns the member idle after a while without keyboard or mouse input and back again.
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/idle_source.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <algorithm>
#include <chrono>

namespace velmorin {
namespace {

// Must stay below backFromIdleSeconds: a single key press right after one check is about 20
// seconds old at the next, still under 30, so it ends the idle spell. With a longer period than 30
// seconds such input could be missed. It also means idleness is noticed up to 20 seconds late.
constexpr std::chrono::milliseconds idleCheckPeriod{20'000};
// Used when no number is stored. A stored 0 switches idling off.
constexpr int64_t defaultIdleMinutes = 10;
// Input this recent ends an idle spell.
constexpr int64_t backFromIdleSeconds = 30;

} // namespace

// No message means the member is back online; an empty one still means away. State, server and the
// other networks are all given the same shortened text.
void Account::setAway(const std::optional<std::string>& message) {
    std::optional<std::string> text;
    if (message) {
        // Cut by grapheme, so a character made of several code points isn't split at the limit.
        text = unicode::graphemePrefix(*message, awayMessageLimit);
    }
    // Idle ends before the new status is set: idleCheck would otherwise still find an idle spell
    // to close at its next run.
    setIsIdle(false);
    setMyStatus(message ? Status::away : Status::online);
    setMyAwayMessage(text);
    session_.send(client::SetStatus{.status = state_.myStatus, .message = text});
    networks_->setAway(text);
    networks_->setIdle(std::nullopt);
}

void Account::setCustomStatus(const std::optional<CustomStatus>& status) {
    setMyCustomStatus(status);
    session_.send(client::SetCustomStatus{.status = status});
}

// On a server without the capability the state stays untouched too, so the client doesn't show an
// invisibility that the server was never asked for.
void Account::requestInvisible(bool invisible) {
    if (!session_.serverSupports(Capability::invisible)) {
        return;
    }
    setInvisible(invisible);
    session_.send(client::SetInvisible{.invisible = invisible});
}

bool Account::isVisibleTo(const std::string& name) const {
    return std::any_of(state_.visibleTo.begin(), state_.visibleTo.end(), [&](const BuddySummary& entry) {
        return unicode::caseInsensitiveEqual(utf8Of(entry.name), name);
    });
}

// The list isn't changed ahead of the answer, unlike the avatar or the away message. The callback
// may be empty.
void Account::setVisibleTo(const std::string& name, bool visible, RefusalDone done) {
    session_.request(
        client::SetVisibleTo{.name = name, .visible = visible},
        [this, done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                if (done) {
                    done(refusalSaid(*error));
                }
                return Reply::taken;
            }
            if (const auto* invisibility = std::get_if<server::Invisibility>(&reply)) {
                // Applied before done runs, so the caller already finds the server's new list in
                // isVisibleTo.
                apply(*invisibility);
                if (done) {
                    done(std::nullopt);
                }
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        lostHandler(done));
}

void Account::setAvatar(const std::string& avatar) {
    setMyAvatar(avatar);
    defaults_.set("avatar", avatar);
    // The member's own figure changes at once in every room, without waiting for the server.
    const std::string me = unicode::lowercased(state_.screenName);
    session_.rooms().changeRooms([&](JoinedRooms& rooms) {
        bool changed = false;
        for (auto& [key, room] : rooms) {
            // Occupants are looked up by lowercased name: the screen name "Ann" is found under
            // "ann".
            if (const auto occupant = room.occupants.find(me); occupant != room.occupants.end()) {
                occupant->second.avatar = avatar;
                changed = true;
            }
        }
        // Tells changeRooms whether anything differs; a member who is in no room reports no
        // change.
        return changed;
    });
    session_.send(client::SetAvatar{.avatar = avatar});
}

void Account::apply(const server::MyPresence& message) {
    applyMyPresence(message.presence);
}

// Takes over just the step into or out of away, and sends the server nothing back. An echo of the
// member's own away message matches the state and stops early, so the networks aren't told twice.
void Account::applyMyPresence(const Presence& presence) {
    if (presence.status == Status::away) {
        if (state_.myStatus == Status::away && state_.myAwayMessage == presence.awayMessage) {
            return;
        }
        setMyStatus(Status::away);
        setMyAwayMessage(utf8Of(presence.awayMessage));
        networks_->setAway(utf8Of(presence.awayMessage));
        return;
    }
    // Idle or online reported while the member isn't away changes nothing: idleness is decided by
    // idleCheck on this client.
    if (state_.myStatus != Status::away) {
        return;
    }
    setMyStatus(Status::online);
    setMyAwayMessage(std::nullopt);
    networks_->setAway(std::nullopt);
}

// Calling this again replaces the timer and starts the period afresh. Each tick then starts the
// next one.
void Account::watchForIdle() {
    idleWatch_ = timers_.make();
    idleWatch_->start(idleCheckPeriod, [this] { idleWatchTick(); });
}

void Account::stopIdleWatch() {
    idleWatch_.reset();
}

void Account::idleWatchTick() {
    // Started again before the check, so a check that tears the connection down ends the watch.
    idleWatch_->start(idleCheckPeriod, [this] { idleWatchTick(); });
    // Has to come last: the check may lead to stopIdleWatch, after which idleWatch_ is null.
    idleCheck();
}

// A source that was handed in wins; otherwise the system's is made at first use and kept for later
// checks.
IdleSource& Account::idleSource() {
    if (idle_ != nullptr) {
        return *idle_;
    }
    if (!systemIdle_) {
        systemIdle_ = IdleSource::system();
    }
    return *systemIdle_;
}

void Account::idleCheck() {
    if (session_.state() != ChatClient::State::signedOn) {
        return;
    }
    const int64_t minutes = defaults_.integer(idleMinutesKey).value_or(defaultIdleMinutes);
    // Where the idle time cannot be known the member counts as present.
    const auto sinceInput = idleSource().sinceLastInput().value_or(std::chrono::milliseconds(0));
    // Rounded down: 599,900 milliseconds count as 599 seconds, which is short of the default 600.
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceInput).count();

    // Only an online member turns idle, so an away message isn't overwritten. myStatus stays
    // online during the spell; isIdle alone marks it.
    if (state_.myStatus == Status::online && minutes > 0 && !state_.isIdle && seconds >= minutes * 60) {
        setIsIdle(true);
        Log::session().info("idle after " + std::to_string(seconds / 60) + " minutes");
        session_.send(client::SetStatus{.status = Status::idle});
        // The spell is dated from the last input, not from this check: noticed after 610 seconds,
        // it began 610 seconds ago.
        networks_->setIdle(QDateTime::currentDateTimeUtc().addMSecs(-sinceInput.count()));
        return;
    }
    // The two limits differ on purpose of state: 300 seconds without input neither starts a spell
    // under the default nor ends one. Leaving online or setting the minutes to 0 ends it whatever
    // the input.
    if (state_.isIdle &&
        (seconds < backFromIdleSeconds || state_.myStatus != Status::online || minutes == 0)) {
        setIsIdle(false);
        // With any other status there is nothing to correct, and sending online would overwrite it
        // at the server.
        if (state_.myStatus == Status::online) {
            session_.send(client::SetStatus{.status = Status::online});
        }
        networks_->setIdle(std::nullopt);
    }
}

} // namespace velmorin
