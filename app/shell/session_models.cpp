#include "app/shell/session_models.hpp"

#include "clientkit/platform/timers.hpp"
#include "clientkit/session/chat_client.hpp"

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

AdminModels admin(ChatClient& client) {
    // The panes' waits for the server's answers run on the system's clock.
    static SystemTimers timers;
    return {.operators = client.operators(), .account = client.account(), .session = client, .timers = timers};
}

} // namespace velmorin::SessionModels
