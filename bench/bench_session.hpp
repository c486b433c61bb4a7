#pragma once
// A session without sockets for the benchmarks that open windows: in-memory settings, timers that run
// only when told, the outside-networks store and the window registry.
#include "app/frame/window_registry.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"

#include <memory>

namespace velmorin {

struct BenchSession {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::unique_ptr<ChatClient> client =
        std::make_unique<ChatClient>(ChatClient::Environment{.defaults = defaults.get(), .timers = &timers});
    Networks networks{*defaults, NetworkServices{}};
    std::unique_ptr<WindowRegistry> windows = std::make_unique<WindowRegistry>(*client, *defaults, networks);
};

} // namespace velmorin
