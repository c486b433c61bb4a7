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

// Where `merged` would put the one record of `records` when that is all it would do (a new line
// numbered after every numbered line): the row before the lines still lacking a number. None when
// the merge is anything else.
std::optional<std::size_t> appendedAt(const std::vector<ChatLine>& existing,
                                      const std::vector<GroupChatMessage>& records);

// How the lines after a merge differ from those before, by line id: the same rows with some changed
// and perhaps new ones at the end, or anything else (read afresh).
struct Difference {
    enum class Kind { none, rows, replaced };
    Kind kind = Kind::none;
    std::optional<int> changedFirst;
    std::optional<int> changedLast;
    std::optional<int> appendedFirst;
};
Difference difference(const std::vector<ChatLine>& before, const std::vector<ChatLine>& after);

// The highest sequence number among the lines; none when no line has one.
std::optional<int64_t> newestSeq(const std::vector<ChatLine>& lines);

} // namespace velmorin::GroupChatLines
