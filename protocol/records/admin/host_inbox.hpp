#pragma once
// The operators' inbox: members write to the service's own account, and any operator answers.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

// One message between a member and the hosts. A message whose id is already held for the same member
// is that same message.
struct HostMessage {
    int64_t id = 0;
    bool fromMember = false;
    OutsideWords text;
    int64_t at = 0;
    // The operator who wrote a message from the hosts; absent when the service sent it by itself.
    std::optional<OutsideWords> by;

    static constexpr auto fields() {
        return Fields{
            field("id", &HostMessage::id),     field("fromMember", &HostMessage::fromMember),
            field("text", &HostMessage::text), field("at", &HostMessage::at),
            field("by", &HostMessage::by),
        };
    }
};

// One entry of the inbox: a member and the newest message of their conversation.
struct HostConversation {
    OutsideWords name;
    int64_t number = 0;
    std::string avatar;
    HostMessage last;
    // The member's latest message waits for an answer.
    bool unanswered = false;

    int64_t id() const { return number; }

    static constexpr auto fields() {
        return Fields{
            field("name", &HostConversation::name),
            field("number", &HostConversation::number),
            field("avatar", &HostConversation::avatar),
            field("last", &HostConversation::last),
            field("unanswered", &HostConversation::unanswered),
        };
    }
};

} // namespace velmorin
