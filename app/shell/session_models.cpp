#include "app/shell/session_models.hpp"

#include "clientkit/session/chat_client.hpp"
#include "clientkit/platform/timers.hpp"

#include <chrono>

namespace velmorin::SessionModels {

IMWindow::Models imWindow(ChatClient& client) {
    return {.conversations = client.conversations(),
            .buddyList = client.buddyList(),
            .account = client.account(),
            .operators = client.operators(),
            .apps = client.apps(),
            .encryption = client.encryption(),
            .server = LinkWarning::sessionServer(client)};
}

// The scene ticks on the system's timers and reads the wall clock.
RoomWindow::Models roomWindow(ChatClient& client) {
    // Kept to the end of the process: the windows made from it may close after main() returns.
    static SystemTimers& timers = *new SystemTimers;
    return {.rooms = client.rooms(),
            .buddyList = client.buddyList(),
            .account = client.account(),
            .session = client,
            .clock = SceneView::Clock{.timers = timers, .now = [] { return std::chrono::system_clock::now(); }}};
}

DirectoryWindow::Models directoryWindow(ChatClient& client) { return {.rooms = client.rooms(), .session = client}; }

} // namespace velmorin::SessionModels
