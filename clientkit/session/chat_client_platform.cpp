/*
 * Wires the computer's sleep, network path and now-playing watchers to a chat session, so that
 * waking, a path change or a new activity becomes a call on it. Missing sleep and network watchers
 * are stored in the environment itself, which must therefore be the one the caller keeps.
 * Push-token messages go out only while signed on, with a token held, to a server that supports
 * them.
 */
#include "clientkit/session/chat_client_platform.hpp"

#include "clientkit/nowplaying/now_playing.hpp"
#include "clientkit/platform/network_path.hpp"
#include "clientkit/platform/sleep_wake.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/wire/capability.hpp"

#include <QPointer>

namespace velmorin {

void followPlatformEvents(ChatClient& session, ChatClientEnvironment& environment) {
    if (!environment.sleepWake) {
        environment.sleepWake = SleepWake::system();
    }
    if (!environment.networkPath) {
        environment.networkPath = NetworkPath::system();
    }
    // The session is the context: the watchers may outlive it in a caller's hands.
    QObject::connect(environment.sleepWake.get(), &SleepWake::didWake, &session,
                     [&session] { session.systemDidWake(); });
    QObject::connect(
        environment.networkPath.get(), &NetworkPath::updated, &session,
        [&session, path = environment.networkPath.get()](NetworkPath::Reachability reachability) {
            session.networkPathChanged(path->isSatisfied(), NetworkPath::word(reachability));
        });
    // This is a plain callback, not a Qt connection that ends with its context, so the guard makes
    // a change arriving after the session is destroyed do nothing. The now-playing watcher must
    // already be set, as no default is made for it.
    environment.nowPlaying->onChange =
        [guard = QPointer<ChatClient>(&session)](const std::optional<Activity>& activity) {
            if (guard) {
                guard->setActivity(activity);
            }
        };
}

std::optional<Activity> playingHere(const ChatClientEnvironment& environment) {
    return environment.nowPlaying ? environment.nowPlaying->current() : std::nullopt;
}

void ChatClient::sendAPNsToken() {
    if (state_ != State::signedOn || !serverSupports(Capability::apns) || !values_.apnsToken) {
        return;
    }
    send(client::AddAPNsToken::forToken(values_.apnsToken->token, values_.apnsToken->sandbox));
}

void withdrawAPNsToken(ChatClient& session) {
    if (session.state() == ChatClient::State::signedOn && session.apnsToken() &&
        session.serverSupports(Capability::apns)) {
        session.send(client::RemoveAPNsToken{.token = session.apnsToken()->token});
    }
}

} // namespace velmorin
