#pragma once
// Client messages of group chats. Every `chat` field carries the chat's GroupChat id.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/text/text_style.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::client {

// Part of the set, but this client learns its chats from the server's pushes and never asks.
struct GetGroupChats {
    static constexpr auto fields() { return Fields{}; }
};

// Without `name` the chat has no name of its own.
struct CreateGroupChat {
    std::optional<std::string> name;
    std::vector<std::string> members;

    static constexpr auto fields() {
        return Fields{field("name", &CreateGroupChat::name), field("members", &CreateGroupChat::members)};
    }
};

struct InviteToGroupChat {
    std::string chat;
    std::string name;

    static constexpr auto fields() {
        return Fields{field("chat", &InviteToGroupChat::chat), field("name", &InviteToGroupChat::name)};
    }
};

struct AnswerGroupChatInvite {
    std::string chat;
    bool accept = false;

    static constexpr auto fields() {
        return Fields{field("chat", &AnswerGroupChatInvite::chat),
                      field("accept", &AnswerGroupChatInvite::accept)};
    }
};

struct LeaveGroupChat {
    std::string chat;

    static constexpr auto fields() { return Fields{field("chat", &LeaveGroupChat::chat)}; }
};

// An empty `name` removes the chat's name; the key is still written.
struct RenameGroupChat {
    std::string chat;
    std::string name;

    static constexpr auto fields() {
        return Fields{field("chat", &RenameGroupChat::chat), field("name", &RenameGroupChat::name)};
    }
};

struct MuteGroupChat {
    std::string chat;
    bool muted = false;

    static constexpr auto fields() {
        return Fields{field("chat", &MuteGroupChat::chat), field("muted", &MuteGroupChat::muted)};
    }
};

struct SendToGroupChat {
    std::string chat;
    std::string text;
    std::optional<TextStyle> style;

    static constexpr auto fields() {
        return Fields{field("chat", &SendToGroupChat::chat), field("text", &SendToGroupChat::text),
                      field("style", &SendToGroupChat::style)};
    }
};

struct GroupChatTyping {
    std::string chat;
    bool isTyping = false;

    static constexpr auto fields() {
        return Fields{field("chat", &GroupChatTyping::chat), field("isTyping", &GroupChatTyping::isTyping)};
    }
};

// The client leaves `before` and `limit` out and lets the server choose the recent lines.
struct GetGroupChatHistory {
    std::string chat;
    std::optional<int64_t> before;
    std::optional<int64_t> limit;

    static constexpr auto fields() {
        return Fields{field("chat", &GetGroupChatHistory::chat),
                      field("before", &GetGroupChatHistory::before),
                      field("limit", &GetGroupChatHistory::limit)};
    }
};

// `through` is a line's sequence number, not a time.
struct MarkGroupChatRead {
    std::string chat;
    int64_t through = 0;

    static constexpr auto fields() {
        return Fields{field("chat", &MarkGroupChatRead::chat), field("through", &MarkGroupChatRead::through)};
    }
};

// clang-format off
using GroupChatCases = CaseList<
    Case<"getGroupChats", GetGroupChats>,
    Case<"createGroupChat", CreateGroupChat>,
    Case<"inviteToGroupChat", InviteToGroupChat>,
    Case<"answerGroupChatInvite", AnswerGroupChatInvite>,
    Case<"leaveGroupChat", LeaveGroupChat>,
    Case<"renameGroupChat", RenameGroupChat>,
    Case<"muteGroupChat", MuteGroupChat>,
    Case<"sendToGroupChat", SendToGroupChat>,
    Case<"groupChatTyping", GroupChatTyping>,
    Case<"getGroupChatHistory", GetGroupChatHistory>,
    Case<"markGroupChatRead", MarkGroupChatRead>>;
// clang-format on

} // namespace velmorin::client
