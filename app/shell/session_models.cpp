#include "app/shell/session_models.hpp"

#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "protocol/wire/capability.hpp"

namespace velmorin::SessionModels {

IMWindow::Models imWindow(ChatClient& client) {
    return {.conversations = client.conversations(),
            .buddyList = client.buddyList(),
            .account = client.account(),
            .operators = client.operators(),
            .apps = client.apps(),
            .encryption = client.encryption(),
            .server = LinkWarning::sessionServer(client),
            .offersChallenges = [&client] { return client.serverSupports(Capability::challenges); }};
}

GroupChatWindow::Models groupChatWindow(ChatClient& client) {
    return {.groupChats = client.groupChats(),
            .buddyList = client.buddyList(),
            .account = client.account(),
            .server = LinkWarning::sessionServer(client)};
}

} // namespace velmorin::SessionModels
