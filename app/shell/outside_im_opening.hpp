#pragma once
// How an outside network's IM opens its window: through the session's one bound on the windows the
// member didn't open, as a Velmorin IM does, listed while it waits by the sender's name and the
// network, and a buddy of that account taking a buddy's place.
namespace velmorin {

class Conversations;
class Networks;
class SessionControls;
class WindowRegistry;

void openOutsideIMsThroughTheBound(SessionControls& session, Conversations& conversations, Networks& networks,
                                   WindowRegistry& windows);

} // namespace velmorin
