// The marks that keep a group chat's history from being logged twice, over as many chats as a server
// names: the newest chats are held, and a chat let go has written its mark, so that a history sent
// again when it comes back is still logged once.
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/models/group_chat_log_marks.hpp"
#include "clientkit/session/session_services.hpp"
#include "protocol/keeping/kept.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorin {
namespace {

GroupChatMessage line(int64_t seq, const std::string& chat) {
    return GroupChatMessage{
        .id = "m" + std::to_string(seq), .seq = seq, .chat = chat, .from = "Bob", .text = "hi"};
}

std::string chatOf(std::size_t i) {
    return "chat-" + std::to_string(i);
}

TEST(GroupChatLogMarks, AChatLetGoPastTheBoundWritesItsMarkAndIsKnownByItWhenItComesBack) {
    const std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    defaults->set(Transcripts::Keys::groupChats, true);
    GroupChatLogMarks marks(*defaults);
    using Arrival = GroupChatLogMarks::Arrival;
    EXPECT_EQ(marks.toLog("Ada", chatOf(0), {line(5, chatOf(0))}, Arrival::alone).size(), 1U);
    // Without a save, the chat's mark is only in memory until more chats than the bound come after it.
    EXPECT_FALSE(defaults->contains(Transcripts::Keys::groupChatSeq("Ada", chatOf(0))));
    for (std::size_t i = 1; i <= Keeping::kept; ++i) {
        marks.toLog("Ada", chatOf(i), {line(1, chatOf(i))}, Arrival::alone);
    }
    EXPECT_EQ(defaults->integer(Transcripts::Keys::groupChatSeq("Ada", chatOf(0))), 5);

    const std::vector<GroupChatMessage> again = marks.toLog(
        "Ada", chatOf(0), {line(4, chatOf(0)), line(5, chatOf(0)), line(6, chatOf(0))}, Arrival::history);
    ASSERT_EQ(again.size(), 1U) << "a history sent again was logged twice";
    EXPECT_EQ(again.front().seq, 6);
    marks.save();
    EXPECT_EQ(defaults->integer(Transcripts::Keys::groupChatSeq("Ada", chatOf(0))), 6);
    EXPECT_FALSE(marks.unsaved());
}

} // namespace
} // namespace velmorin
