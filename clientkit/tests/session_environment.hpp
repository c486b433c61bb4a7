#pragma once
// What a test's session runs on: the test's settings and timers, a fixed reconnect spread and nothing
// playing. The desktop's own watcher of what is playing reads every process of the computer when the
// session is made and every five seconds of the session's clock, which tests advance by hours.
#include "clientkit/nowplaying/now_playing.hpp"
#include "clientkit/session/chat_client.hpp"

#include <memory>

namespace velmorin::testing {

inline ChatClient::Environment sessionEnvironment(UserDefaults& defaults, Timers& timers) {
    return {.defaults = &defaults,
            .timers = &timers,
            .random = [] { return 0.5; },
            .nowPlaying = std::make_shared<NowPlaying>(defaults, std::make_unique<MusicPlayers>(),
                                                       std::make_unique<RunningApps>(), timers)};
}

} // namespace velmorin::testing
