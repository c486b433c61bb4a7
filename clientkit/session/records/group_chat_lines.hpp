#pragma once
// A group chat's lines as the session shows them: one line per server record, kept in sequence order
// with nothing shown twice.
#include "clientkit/session/records/chat_line.hpp"
#include "protocol/records/chats/group_chat_message.hpp"

#include <optional>
#include <vector>

namespace velmorin::GroupChatLines {

// The line shown for a record: a "message" as said, every other kind as a system line about `from`.
ChatLine line(const GroupChatMessage& record);

// The existing lines with the records they do not hold yet (by server id) added, sorted stably by
// `seq` with lines still lacking one last. A line shown before the server numbered it takes the
// number of the record that brings its id back.
std::vector<ChatLine> merged(std::vector<ChatLine> existing, const std::vector<GroupChatMessage>& records);

// The highest sequence number among the lines; none when no line has one.
std::optional<int64_t> newestSeq(const std::vector<ChatLine>& lines);

} // namespace velmorin::GroupChatLines
