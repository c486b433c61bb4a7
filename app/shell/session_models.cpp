#include "app/shell/session_models.hpp"

#include "clientkit/platform/timers.hpp"
#include "clientkit/session/chat_client.hpp"

#include <QPointer>

namespace velmorin::SessionModels {

IMWindow::Models imWindow(ChatClient& client) {
    return {.conversations = client.conversations(),
            .buddyList = client.buddyList(),
            .account = client.account(),
            .operators = client.operators(),
            .apps = client.apps(),
            .encryption = client.encryption(),
            .server = server(client)};
}

BuddyListWindow::Models buddyListWindow(ChatClient& client) {
    return {.buddyList = client.buddyList(),
            .account = client.account(),
            .apps = client.apps(),
            .operators = client.operators(),
            .conversations = client.conversations(),
            .uploads = client.uploads()};
}

LinkWarning::ServerSource server(const ChatClient& client) {
    const QPointer<const ChatClient> session(&client);
    return [session]() -> std::optional<std::string> { return session ? session->connectedServer() : std::nullopt; };
}

AdminModels admin(ChatClient& client) {
    // The panes' waits for the server's answers run on the system's clock.
    static SystemTimers timers;
    return {.operators = client.operators(), .account = client.account(), .session = client, .timers = timers};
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
