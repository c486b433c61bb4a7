#pragma once
// What the session takes from the computer it runs on: waking from sleep, changes of the network
// path and what is playing, each from a watcher that may report "not available" and then stays silent; and
// the push-notification token, which this platform never obtains but the session still hands over and
// withdraws when one is set.
#include "protocol/records/presence.hpp"

#include <optional>

namespace velmorin {

class ChatClient;
struct ChatClientEnvironment;

// Makes the system's watchers of sleep and the network path for those the environment leaves out
// and connects them and the now-playing watcher to the session; each change of what is playing becomes the
// member's activity.
void followPlatformEvents(ChatClient& session, ChatClientEnvironment& environment);

// What this computer is playing now, as the watcher last saw it.
std::optional<Activity> playingHere(const ChatClientEnvironment& environment);

// Before the goodbye of a signed-on session: takes the held push token back from a server that
// announced "apns".
void withdrawAPNsToken(ChatClient& session);

} // namespace velmorin
