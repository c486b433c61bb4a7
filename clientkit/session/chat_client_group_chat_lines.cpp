// The lines of the group chats whose history is loaded: merged by sequence number without repeats,
// offered to the chat logs, counted as unread until seen, and marked read while the window shows.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/records/group_chat_lines.hpp"

namespace velmorin {

// An entry in groupChatLines, even an empty one, marks a chat whose lines are kept here; a chat
// without one only has its messages logged and counted. Changes are made on a copy of the map,
// which then goes to its setter. A new message is logged, ends its sender's typing mark, is
// merged, and then is either marked read or counted as unread. History pages come through the same
// log and merge steps.
ChatLine ChatClient::chatLine(const GroupChatMessage& record) { return GroupChatLines::line(record); }

void ChatClient::loadGroupChatHistory(const std::string& id) {
    if (!values_.groupChatLines.contains(id)) {
        Conversations lines = values_.groupChatLines;
        // Indexing creates the empty entry, without which the answer would be logged but not
        // merged.
        lines[id];
        setGroupChatLines(lines);
    }
    // Asked even when lines are already held, so that a fresh chat list also brings in what was
    // missed.
    send(client::GetGroupChatHistory{.chat = id});
}

void ChatClient::logGroupChat(const std::string& id, const std::vector<GroupChatMessage>& records) {
    const auto chat = values_.groupChats.find(id);
    // The log needs the chat's title, so records of an unlisted chat are skipped.
    if (chat == values_.groupChats.end()) {
        return;
    }
    std::vector<ChatLine> lines;
    lines.reserve(records.size());
    for (const GroupChatMessage& record : records) {
        lines.push_back(chatLine(record));
    }
    environment_.services.transcripts->recordGroupChat(lines, values_.screenName, id, chat->second.title(values_.screenName));
}

void ChatClient::mergeGroupChatLines(const std::string& id, const std::vector<GroupChatMessage>& records) {
    Conversations lines = values_.groupChatLines;
    lines[id] = GroupChatLines::merged(std::move(lines[id]), records);
    setGroupChatLines(lines);
}

void ChatClient::receivedGroupChatLine(const GroupChatMessage& record) {
    const std::string& id = record.chat;
    logGroupChat(id, {record});
    // Both numbers absent counts as the member's own line.
    const bool news = record.kind == GroupChatMessage::message && record.fromNumber != values_.accountNumber;
    if (news) {
        if (const auto typers = values_.groupChatTypers.find(id); typers != values_.groupChatTypers.end()) {
            GroupChatTypers changed = values_.groupChatTypers;
            changed[id].erase(record.from);
            setGroupChatTypers(changed);
        }
    }
    if (values_.groupChats.contains(id)) {
        GroupChats chats = values_.groupChats;
        chats[id].lastAt = record.at;
        setGroupChats(chats);
    }
    if (values_.groupChatLines.contains(id)) {
        // Merged before the read mark below, which takes its number from these lines.
        mergeGroupChatLines(id, {record});
    }
    if (!news) {
        return;
    }
    environment_.services.sounds->play(SoundEvent::groupMessage);
    if (values_.visibleGroupChats.contains(id)) {
        markGroupChatRead(id);
        return;
    }
    if (const auto known = values_.groupChats.find(id); known != values_.groupChats.end()) {
        GroupChats chats = values_.groupChats;
        // An absent count is taken as 0, so the first unseen message makes it 1.
        chats[id].unread = known->second.unread.value_or(0) + 1;
        setGroupChats(chats);
        // Muting only keeps the window from opening; the sound has played and the message is
        // counted by now.
        if (chats[id].muted.value_or(false)) {
            return;
        }
    }
    if (openGroupChatWindow_) {
        openGroupChatWindow_(id);
    }
}

void ChatClient::markGroupChatRead(const std::string& id) {
    const auto lines = values_.groupChatLines.find(id);
    if (!values_.visibleGroupChats.contains(id) || lines == values_.groupChatLines.end()) {
        return;
    }
    const std::optional<int64_t> newest = GroupChatLines::newestSeq(lines->second);
    // With no numbered line there is nothing to read up to, so the count stays and nothing is
    // sent.
    if (!newest) {
        return;
    }
    if (const auto chat = values_.groupChats.find(id); chat != values_.groupChats.end() && chat->second.unread.value_or(0) > 0) {
        GroupChats chats = values_.groupChats;
        chats[id].unread = 0;
        setGroupChats(chats);
    }
    send(client::MarkGroupChatRead{.chat = id, .through = *newest});
}

} // namespace velmorin
