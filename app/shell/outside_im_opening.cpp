/*
 * Sets the three callbacks that carry an outside network's message to a window. The networks
 * report an account and a key, the conversations take the request, and the session's opener asks
 * the registry for the window. The callbacks hold plain references, so the objects passed in must
 * outlive them.
 */
#include "app/shell/outside_im_opening.hpp"

#include "app/frame/window_registry.hpp"
#include "app/shell/main_window_rules.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/session_controls.hpp"

namespace velmorin {

void openOutsideIMsThroughTheBound(SessionControls& session, Conversations& conversations, Networks& networks,
                                   WindowRegistry& windows) {
    // An outside IM window is named by the account's id and the buddy's key; only a message opens it.
    session.setOutsideIMOpener([&windows](const std::string& target, WindowOpening opening) {
        // "aim" has to match the id in the scene table.
        windows.open("aim", target, opening);
    });
    networks.setOpenIM([&conversations, &networks](const QUuid& account, const std::string& key) {
        const NetworkConnection* connection = networks.connection(account);
        // Without a connection there is no display name or service label to list, so nothing
        // opens.
        if (connection == nullptr) {
            return;
        }
        conversations.openUnaskedOutside({.kind = WaitingConversation::Kind::outsideIM,
                                          .key = MainWindowRules::outsideConversation(account, key),
                                          .name = connection->displayName(key),
                                          .network = connection->serviceLabel(),
                                          .buddy = connection->buddies().contains(key)});
    });
    networks.setConversationDropped([&conversations](const QUuid& account, const std::string& key) {
        // The key is built by the same helper as on opening, so both name the same conversation.
        conversations.droppedUnseen({.kind = WaitingConversation::Kind::outsideIM,
                                     .key = MainWindowRules::outsideConversation(account, key)});
    });
}

} // namespace velmorin
