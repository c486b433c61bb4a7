#pragma once
// A group chat's lines as the session shows them: one line per server record, kept in sequence order
// with nothing shown twice.
#include "clientkit/session/records/chat_line.hpp"
#include "protocol/records/chats/group_chat_message.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace velmorin::GroupChatLines {

// The line shown for a record: a "message" as said, every other kind as a system line about `from`.
ChatLine line(const GroupChatMessage& record);

// The server ids of a chat's lines, so that a record already shown is told in one look-up.
using LineIDs = std::unordered_set<std::string>;
LineIDs idsOf(const std::vector<ChatLine>& lines);

// How the lines changed in a merge: the same rows with some changed and perhaps new ones at the end,
// one new line among them and nothing else (a line that came late), or anything else (read afresh).
struct Difference {
    enum class Kind { none, rows, inserted, replaced };
    Kind kind = Kind::none;
    std::optional<int> changedFirst;
    std::optional<int> changedLast;
    std::optional<int> appendedFirst;
    // The row of the one line put among the others.
    std::optional<int> insertedAt;
};

// Merges the records into `lines`, which are in sequence order with the lines still lacking a number
// last, keeping that order; `ids` are the lines' server ids and are kept up. A record whose id is
// shown adds nothing, but gives its number to the member's line still waiting under that id, which
// moves into place; a new record whose number is already shown (under another id, or repeated within
// the page) is shown once. Each record costs a search by its number and the move of the lines after
// its place, never a copy or a sort of the chat.
Difference merge(std::vector<ChatLine>& lines, LineIDs& ids, const std::vector<GroupChatMessage>& records);

// The highest sequence number among the lines; none when no line has one.
std::optional<int64_t> newestSeq(const std::vector<ChatLine>& lines);

} // namespace velmorin::GroupChatLines
