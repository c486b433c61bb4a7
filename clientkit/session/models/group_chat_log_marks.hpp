#pragma once
// Which group-chat lines go to the chat logs, and the mark that keeps a history sent again from being
// logged twice. Each chat's stored mark ("the highest sequence number logged") is read once, when the
// chat is first seen in this run, and only a history is held against it: a line that comes on its own
// is news and is logged, whatever its number, unless this run logged it already; a history's line is
// logged when its number is above that mark, or it has none, and this run hasn't logged it. A history
// whose newest line is below the mark shows the mark was never the server's (a hostile number), and
// the mark counts for nothing from then on: the history is logged again rather than lost.
// The marks are kept here and written to the settings by `save`, which the holder calls once a turn
// and at the end: a burst costs one settings save a turn, not one a line. A line is handed to the
// logs before its mark is saved, so a kill in between costs a line logged twice, never a line lost.
// A run that lasts for days meets as many chats as the server names: the newest are kept, and a chat
// let go writes its mark first, so that its next sight reads it back as the trusted one.
#include "protocol/records/chats/group_chat_message.hpp"

#include "protocol/keeping/kept.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class UserDefaults;

class GroupChatLogMarks {
public:
    explicit GroupChatLogMarks(UserDefaults& defaults) : defaults_(defaults) {}

    enum class Arrival { alone, history };
    // The records to log now, in the order to log them (a history's by sequence number), each taken as
    // logged from now on; empty while group chats aren't logged.
    std::vector<GroupChatMessage> toLog(const std::string& me, const std::string& chat,
                                        const std::vector<GroupChatMessage>& records, Arrival arrival);
    // Whether a mark changed since the last save.
    bool unsaved() const;
    // Writes the marks that changed.
    void save();
    // The member left the chat: its mark goes from memory and from the settings.
    void forget(const std::string& me, const std::string& chat);

    // How many lines of each chat are remembered as logged in this run: twice a history's length, so
    // that a history sent again finds each of its lines that came alone.
    static constexpr std::size_t rememberedLines = 2'000;

private:
    struct Chat {
        // The stored mark as read at the chat's first sight here, or 0 once a history disowned it.
        int64_t trusted = 0;
        // The highest number logged, which is stored, and the number the settings hold.
        int64_t highest = 0;
        int64_t stored = 0;
        Keeping::KeptSet<std::string> logged{rememberedLines};
    };
    Chat& chat(const std::string& key);
    // Takes the record as logged in this run; false when it already was.
    static bool firstTime(Chat& chat, const GroupChatMessage& record);
    // Writes the chat's mark when it changed.
    void save(const std::string& key, Chat& chat);

    UserDefaults& defaults_;
    // By settings key, so that each of the member's accounts keeps its own.
    Keeping::KeptMap<std::string, Chat> chats_;
};

} // namespace velmorin
