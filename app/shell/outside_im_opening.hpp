#pragma once
// How an outside network's IM opens its window: through the session's one bound on the windows the
// member didn't open, as a Velmorin IM does, listed while it waits by the sender's name and the
// network, and a buddy of that account taking a buddy's place.
namespace velmorin {

class ChatClient;
class Networks;
class WindowRegistry;

void openOutsideIMsThroughTheBound(ChatClient& client, Networks& networks, WindowRegistry& windows);

} // namespace velmorin
