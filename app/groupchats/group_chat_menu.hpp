#pragma once
// The commands of one group chat, shared by the chat's window and the buddy list's section: open,
// invite, rename, mute or unmute, and leave. The host owns the sheets; the menu only asks for them.
#include "app/groupchats/group_chat_rules.hpp"

#include <functional>

class QMenu;

namespace velmorin {

class GroupChats;

namespace GroupChatMenu {

struct Handlers {
    std::function<void()> open;
    std::function<void()> invite;
    std::function<void()> rename;
};

// Replaces the menu's items with the chat's commands. Mute and leave go straight to the model; the
// mute label changes only when the server's changed chat arrives.
void fill(QMenu& menu, GroupChats& chats, const GroupChat& chat, GroupChatRules::OpenItem open,
          Handlers handlers);

} // namespace GroupChatMenu
} // namespace velmorin
