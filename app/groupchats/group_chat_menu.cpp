/*
 * Builds the menu of one group chat from the entries that GroupChatRules::menu returns, so labels,
 * order and dividers are decided there and only the effects are chosen here. Open, invite and
 * rename run the host's handlers, while mute and leave call the model.
 */
#include "app/groupchats/group_chat_menu.hpp"

#include "app/widgets/controls/command_menu.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "clientkit/session/models/group_chats.hpp"

#include <QAction>
#include <QMenu>

namespace velmorin::GroupChatMenu {

void fill(QMenu& menu, GroupChats& chats, const GroupChat& chat, GroupChatRules::OpenItem open,
          Handlers handlers) {
    menu.clear();
    // Copied out of the chat, because the actions run after fill has returned, when the reference
    // may no longer hold.
    const std::string id = chat.id;
    const bool muted = chat.muted.value_or(false);
    for (const GroupChatRules::MenuEntry& entry : GroupChatRules::menu(chat, open)) {
        if (!entry.command) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(PlainText::command(entry.label));
        std::function<void()> run;
        switch (*entry.command) {
        case GroupChatRules::MenuCommand::open:
            run = handlers.open;
            break;
        case GroupChatRules::MenuCommand::invite:
            run = handlers.invite;
            break;
        case GroupChatRules::MenuCommand::rename:
            run = handlers.rename;
            break;
        case GroupChatRules::MenuCommand::mute:
            run = [&chats, id, muted] { chats.muteGroupChat(id, !muted); };
            break;
        case GroupChatRules::MenuCommand::leave:
            run = [&chats, id] { chats.leaveGroupChat(id); };
            break;
        }
        if (entry.destructive) {
            CommandMenu::markDestructive(*action);
        }
        // A handler may be left empty by the host, and calling an empty std::function throws.
        QObject::connect(action, &QAction::triggered, &menu, [run] {
            if (run) {
                run();
            }
        });
    }
}

} // namespace velmorin::GroupChatMenu
