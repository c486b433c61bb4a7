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

ProfileWindow::Models profileWindow(ChatClient& client) {
    return {.buddyList = client.buddyList(),
            .account = client.account(),
            .operators = client.operators(),
            .conversations = client.conversations(),
            .server = LinkWarning::sessionServer(client)};
}

FindPeopleWindow::Models findPeopleWindow(ChatClient& client) {
    return {.buddyList = client.buddyList(), .account = client.account()};
}

} // namespace velmorin::SessionModels
