#pragma once
// Server messages of group chats. Every `chat` text carries the chat's GroupChat id.
#include "protocol/records/chats/group_chat.hpp"
#include "protocol/records/chats/group_chat_message.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

// The chats the member is in and the invitations not yet answered; each list replaces the client's.
struct GroupChats {
    std::vector<GroupChat> list;
    std::vector<GroupChat> invitations;

    static constexpr auto fields() {
        return Fields{field("list", &GroupChats::list), field("invitations", &GroupChats::invitations)};
    }
};

// Named apart from the rule ("GroupChatMessage"), which would take the name of the line record.
struct GroupChatState {
    GroupChat chat;

    static constexpr auto fields() { return Fields{field("chat", &GroupChatState::chat)}; }
};

struct GroupChatMessageMessage {
    GroupChatMessage message;

    static constexpr auto fields() { return Fields{field("message", &GroupChatMessageMessage::message)}; }
};

struct GroupChatInvite {
    GroupChat chat;
    OutsideWords from;

    static constexpr auto fields() {
        return Fields{field("chat", &GroupChatInvite::chat), field("from", &GroupChatInvite::from)};
    }
};

struct GroupChatLeft {
    std::string chat;

    static constexpr auto fields() { return Fields{field("chat", &GroupChatLeft::chat)}; }
};

// `more` is carried but this client never asks for older lines.
struct GroupChatHistory {
    std::string chat;
    std::vector<GroupChatMessage> messages;
    bool more = false;

    static constexpr auto fields() {
        return Fields{field("chat", &GroupChatHistory::chat), field("messages", &GroupChatHistory::messages),
                      field("more", &GroupChatHistory::more)};
    }
};

struct GroupChatTyping {
    std::string chat;
    OutsideWords from;
    bool isTyping = false;

    static constexpr auto fields() {
        return Fields{field("chat", &GroupChatTyping::chat), field("from", &GroupChatTyping::from),
                      field("isTyping", &GroupChatTyping::isTyping)};
    }
};

// clang-format off
using GroupChatCases = CaseList<
    Case<"groupChats", GroupChats>,
    Case<"groupChat", GroupChatState>,
    Case<"groupChatMessage", GroupChatMessageMessage, Within<"groupChat", "message.chat">>,
    Case<"groupChatInvite", GroupChatInvite>,
    Case<"groupChatLeft", GroupChatLeft>,
    Case<"groupChatHistory", GroupChatHistory>,
    Case<"groupChatTyping", GroupChatTyping>>;
// clang-format on

} // namespace velmorin::server
