#pragma once
// One group chat as the signed-on member sees it, the people in it, and the service's limits.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

// One person in or invited to a chat; lists of them are keyed by number.
struct GroupChatMember {
    OutsideWords name;
    int64_t number = 0;
    std::string avatar;
    // Absent counts as not online.
    std::optional<bool> online;

    static constexpr auto fields() {
        return Fields{field("name", &GroupChatMember::name), field("number", &GroupChatMember::number),
                      field("avatar", &GroupChatMember::avatar), field("online", &GroupChatMember::online)};
    }
};

struct GroupChat {
    std::string id;
    // Empty when the chat has no name.
    OutsideWords name;
    std::vector<GroupChatMember> members;
    std::optional<std::vector<GroupChatMember>> invited;
    std::optional<int64_t> unread;
    std::optional<bool> muted;
    std::optional<int64_t> lastAt;

    // The server applies these; the records only carry them.
    static constexpr int64_t maximumMembers = 20;
    static constexpr int64_t maximumPerPerson = 50;
    static constexpr int64_t maximumNameLength = 48;
    static constexpr int64_t historyDays = 30;
    static constexpr int64_t historyMessages = 1000;

    // The name as stored when there is one; otherwise the members other than `me` (ignoring case),
    // joined with ", ", or "Just you" when nobody else is in the chat.
    OutsideWords title(const std::optional<std::string>& me) const;

    static constexpr auto fields() {
        return Fields{field("id", &GroupChat::id),           field("name", &GroupChat::name),
                      field("members", &GroupChat::members), field("invited", &GroupChat::invited),
                      field("unread", &GroupChat::unread),   field("muted", &GroupChat::muted),
                      field("lastAt", &GroupChat::lastAt)};
    }
};

} // namespace velmorin
