#pragma once
// What the session takes from the computer it runs on: waking from sleep and changes of the network
// path, each from a watcher that may report "not available" and then stays silent; and the
// push-notification token, which this platform never obtains but the session still hands over and
// withdraws when one is set.
namespace velmorin {

class ChatClient;
struct ChatClientEnvironment;

// Makes the system's watchers for those the environment leaves out and connects them to the session.
void followPlatformEvents(ChatClient& session, ChatClientEnvironment& environment);

// Before the goodbye of a signed-on session: takes the held push token back from a server that
// announced "apns".
void withdrawAPNsToken(ChatClient& session);

} // namespace velmorin
