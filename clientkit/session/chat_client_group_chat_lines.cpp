// The lines of the group chats whose history is loaded: merged by sequence number without repeats,
// offered to the chat logs, counted as unread until seen, and marked read while the window shows.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/records/group_chat_lines.hpp"

namespace velmorin {

ChatLine ChatClient::chatLine(const GroupChatMessage& record) { return GroupChatLines::line(record); }

void ChatClient::loadGroupChatHistory(const std::string& id) {
    if (!groupChatLines_.contains(id)) {
        Conversations lines = groupChatLines_;
        lines[id];
        setGroupChatLines(lines);
    }
    send(client::GetGroupChatHistory{.chat = id});
}

void ChatClient::logGroupChat(const std::string& id, const std::vector<GroupChatMessage>& records) {
    const auto chat = groupChats_.find(id);
    if (chat == groupChats_.end()) {
        return;
    }
    std::vector<ChatLine> lines;
    lines.reserve(records.size());
    for (const GroupChatMessage& record : records) {
        lines.push_back(chatLine(record));
    }
    environment_.services.transcripts->recordGroupChat(lines, screenName_, id, chat->second.title(screenName_));
}

void ChatClient::mergeGroupChatLines(const std::string& id, const std::vector<GroupChatMessage>& records) {
    Conversations lines = groupChatLines_;
    lines[id] = GroupChatLines::merged(std::move(lines[id]), records);
    setGroupChatLines(lines);
}

void ChatClient::receivedGroupChatLine(const GroupChatMessage& record) {
    const std::string& id = record.chat;
    logGroupChat(id, {record});
    // Both numbers absent counts as the member's own line.
    const bool news = record.kind == GroupChatMessage::message && record.fromNumber != accountNumber_;
    if (news) {
        if (const auto typers = groupChatTypers_.find(id); typers != groupChatTypers_.end()) {
            GroupChatTypers changed = groupChatTypers_;
            changed[id].erase(record.from);
            setGroupChatTypers(changed);
        }
    }
    if (groupChats_.contains(id)) {
        GroupChats chats = groupChats_;
        chats[id].lastAt = record.at;
        setGroupChats(chats);
    }
    if (groupChatLines_.contains(id)) {
        mergeGroupChatLines(id, {record});
    }
    if (!news) {
        return;
    }
    environment_.services.sounds->play(SoundEvent::groupMessage);
    if (visibleGroupChats_.contains(id)) {
        markGroupChatRead(id);
        return;
    }
    if (const auto known = groupChats_.find(id); known != groupChats_.end()) {
        GroupChats chats = groupChats_;
        chats[id].unread = known->second.unread.value_or(0) + 1;
        setGroupChats(chats);
        if (chats[id].muted.value_or(false)) {
            return;
        }
    }
    if (openGroupChatWindow_) {
        openGroupChatWindow_(id);
    }
}

void ChatClient::markGroupChatRead(const std::string& id) {
    const auto lines = groupChatLines_.find(id);
    if (!visibleGroupChats_.contains(id) || lines == groupChatLines_.end()) {
        return;
    }
    const std::optional<int64_t> newest = GroupChatLines::newestSeq(lines->second);
    if (!newest) {
        return;
    }
    if (const auto chat = groupChats_.find(id); chat != groupChats_.end() && chat->second.unread.value_or(0) > 0) {
        GroupChats chats = groupChats_;
        chats[id].unread = 0;
        setGroupChats(chats);
    }
    send(client::MarkGroupChatRead{.chat = id, .through = *newest});
}

} // namespace velmorin
