/*
 * Sifts group-chat records down to those not yet logged and tracks the highest number logged per
 * chat. toLog() gets the chat's entry from chat(), holds a history against the trusted mark, then
 * passes what remains through firstTime() and raises the highest number. That number reaches the
 * settings through save(), or when chat() lets an old entry go.
 */
#include "clientkit/session/models/group_chat_log_marks.hpp"

#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_services.hpp"

#include <algorithm>
#include <utility>

namespace velmorin {

GroupChatLogMarks::Chat& GroupChatLogMarks::chat(const std::string& key) {
    if (Chat* known = chats_.find(key)) {
        return *known;
    }
    Chat seen;
    // With nothing stored all three start at 0, so any numbered history line passes; being equal,
    // they leave nothing to save.
    seen.stored = seen.highest = seen.trusted = defaults_.integer(key).value_or(0);
    return chats_.put(key, std::move(seen),
                      [this](const std::string& oldest, Chat& let) { save(oldest, let); });
}

bool GroupChatLogMarks::firstTime(Chat& chat, const GroupChatMessage& record) {
    // As in the chat's window, a number names one line whatever its id; a line without a number is
    // known by its id, and one with neither can't be told from another, so each is logged.
    if (record.id.empty() && record.seq <= 0) {
        return true;
    }
    return chat.logged.insert(record.seq > 0 ? "#" + std::to_string(record.seq) : record.id);
}

std::vector<GroupChatMessage> GroupChatLogMarks::toLog(const std::string& me, const std::string& id,
                                                       const std::vector<GroupChatMessage>& records,
                                                       Arrival arrival) {
    // The empty check also keeps the dereference of newest below valid.
    if (!defaults_.flag(Transcripts::Keys::groupChats).value_or(false) || records.empty()) {
        return {};
    }
    const std::string key = Transcripts::Keys::groupChatSeq(me, id);
    Chat& known = chat(key);
    std::vector<GroupChatMessage> fresh;
    if (arrival == Arrival::history) {
        const auto newest = std::max_element(records.begin(), records.end(),
                                             [](const auto& a, const auto& b) { return a.seq < b.seq; });
        // With a mark of 900 and a history ending at 40, trusted becomes 0 and highest 40.
        if (newest->seq < known.trusted) {
            known.trusted = 0;
            known.highest = newest->seq;
        }
        std::copy_if(
            records.begin(), records.end(), std::back_inserter(fresh),
            [&](const GroupChatMessage& record) { return record.seq <= 0 || record.seq > known.trusted; });
        std::stable_sort(fresh.begin(), fresh.end(),
                         [](const auto& a, const auto& b) { return a.seq < b.seq; });
    } else {
        fresh = records;
    }
    // The test also records each line as logged, so a repeat within one batch goes too.
    std::erase_if(fresh, [&](const GroupChatMessage& record) { return !firstTime(known, record); });
    for (const GroupChatMessage& record : fresh) {
        known.highest = std::max(known.highest, record.seq);
    }
    return fresh;
}

bool GroupChatLogMarks::unsaved() const {
    // Any difference counts, since a history can lower the mark.
    return std::any_of(chats_.begin(), chats_.end(),
                       [](const auto& entry) { return entry.second.highest != entry.second.stored; });
}

void GroupChatLogMarks::save() {
    for (auto& [key, chat] : chats_) {
        save(key, chat);
    }
}

void GroupChatLogMarks::save(const std::string& key, Chat& chat) {
    if (chat.highest != chat.stored) {
        defaults_.set(key, chat.highest);
        chat.stored = chat.highest;
    }
}

void GroupChatLogMarks::forget(const std::string& me, const std::string& id) {
    const std::string key = Transcripts::Keys::groupChatSeq(me, id);
    // Left in memory, a changed mark would be written back by the next save().
    chats_.erase(key);
    defaults_.remove(key);
}

} // namespace velmorin
