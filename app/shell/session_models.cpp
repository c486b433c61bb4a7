#include "app/shell/session_models.hpp"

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

} // namespace velmorin::SessionModels
