// What the group-chat model announces: by chat id and row range, with a whole signal only for whole
// replacements, so that a window redraws what changed and nothing else.
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/tests/request_fixture.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::RequestTest;

GroupChatMessage record(std::string id, int64_t seq, std::string from = "Bob", std::string kind = "message") {
    return GroupChatMessage{.id = std::move(id),
                            .seq = seq,
                            .chat = "g1",
                            .kind = std::move(kind),
                            .from = std::move(from),
                            .fromNumber = 2002,
                            .text = "hi",
                            .at = 1'700'000'000'000 + seq};
}

GroupChat chat(std::string id, std::string name = "Friends") {
    return GroupChat{.id = std::move(id),
                     .name = std::move(name),
                     .members = {{.name = "Ada", .number = 1001, .avatar = "🦊"},
                                 {.name = "bob", .number = 2002, .avatar = "🐙"}}};
}

// Every announcement as one readable word, in order.
class Announcements : public QObject {
public:
    explicit Announcements(GroupChats& chats) {
        const auto keyed = [this](const char* word) {
            return [this, word](const std::string& key) { seen.push_back(std::string(word) + " " + key); };
        };
        const auto rows = [this](const char* word) {
            return [this, word](const std::string& key, int first, int last) {
                seen.push_back(std::string(word) + " " + key + " " + std::to_string(first) + "-" +
                               std::to_string(last));
            };
        };
        connect(&chats, &GroupChats::groupChatsChanged, this, [this] { seen.emplace_back("chats"); });
        connect(&chats, &GroupChats::groupChatLinesChanged, this, [this] { seen.emplace_back("lines"); });
        connect(&chats, &GroupChats::groupChatTypersChanged, this, [this] { seen.emplace_back("typers"); });
        connect(&chats, &GroupChats::groupChatInvitesChanged, this, [this] { seen.emplace_back("invites"); });
        connect(&chats, &GroupChats::groupChatInviteChanged, this, keyed("invite"));
        connect(&chats, &GroupChats::groupChatAdded, this, keyed("added"));
        connect(&chats, &GroupChats::groupChatChanged, this, keyed("changed"));
        connect(&chats, &GroupChats::groupChatRemoved, this, keyed("removed"));
        connect(&chats, &GroupChats::linesReplaced, this, keyed("replaced"));
        connect(&chats, &GroupChats::typersChanged, this, keyed("typing"));
        connect(&chats, &GroupChats::linesAppended, this, rows("appended"));
        connect(&chats, &GroupChats::linesChanged, this, rows("rowsChanged"));
        connect(&chats, &GroupChats::linesInserted, this, rows("inserted"));
    }

    std::vector<std::string> take() { return std::exchange(seen, {}); }

    std::vector<std::string> seen;
};

using Words = std::vector<std::string>;

class GroupChatChangesTest : public RequestTest {
protected:
    void deliver(const std::vector<ServerMessage>& messages) {
        for (const ServerMessage& message : messages) {
            server.send(member, message);
        }
        roundTrip();
    }
    void deliver(const ServerMessage& message) { deliver(std::vector<ServerMessage>{message}); }

    GroupChats& chats() { return client->groupChats(); }
};

TEST_F(GroupChatChangesTest, ChatsAreAnnouncedByIdAndTheFullListWhole) {
    Announcements seen(chats());
    deliver(server::GroupChats{.list = {chat("g1")}, .invitations = {chat("g9")}});
    EXPECT_EQ(seen.take(), (Words{"chats", "invites"}));

    deliver(std::vector<ServerMessage>{
        server::GroupChatState{.chat = chat("g2")},
        server::GroupChatState{.chat = chat("g1", "Renamed")},
        // The same record again changes nothing.
        server::GroupChatState{.chat = chat("g1", "Renamed")},
        server::GroupChatState{.chat = chat("g9")},
    });
    EXPECT_EQ(seen.take(), (Words{"added g2", "changed g1", "added g9", "invite g9"}));

    // News raises the unread count and moves the time of one chat only.
    deliver(server::GroupChatMessageMessage{.message = record("m1", 1)});
    EXPECT_EQ(seen.take(), (Words{"changed g1"}));
    EXPECT_EQ(chats().groupChats().at("g1").unread, 1);
    EXPECT_EQ(chats().groupChats().at("g1").lastAt, 1'700'000'000'001);

    deliver(server::GroupChatLeft{.chat = "g2"});
    EXPECT_EQ(seen.take(), (Words{"removed g2"}));
}

TEST_F(GroupChatChangesTest, LinesAreAnnouncedAsRowsOfOneChat) {
    deliver(server::GroupChats{.list = {chat("g1"), chat("g2")}});
    Announcements seen(chats());
    chats().windowShown("g1", true);
    chats().loadGroupChatHistory("g1");
    EXPECT_EQ(seen.take(), (Words{"replaced g1"}));

    deliver(server::GroupChatHistory{.chat = "g1", .messages = {record("m1", 1), record("m2", 2)}});
    EXPECT_EQ(seen.take(), (Words{"appended g1 0-1"}));
    deliver(server::GroupChatMessageMessage{.message = record("m3", 3)});
    EXPECT_EQ(seen.take(), (Words{"changed g1", "appended g1 2-2"}));

    // The member's own line: appended, then its answer changes that row alone.
    chats().sendToGroupChat("g1", "mine", {});
    EXPECT_EQ(seen.take(), (Words{"appended g1 3-3"}));
    answer(server::Sent{.id = "m9", .at = 1'700'000'000'009}, tagOf<client::SendToGroupChat>());
    EXPECT_EQ(seen.take(), (Words{"rowsChanged g1 3-3"}));

    // Its number comes back with the history: the same row, now numbered.
    GroupChatMessage own = record("m9", 4, "Ada");
    own.fromNumber = client->account().accountNumber();
    deliver(server::GroupChatHistory{.chat = "g1", .messages = {own}});
    EXPECT_EQ(seen.take(), (Words{"rowsChanged g1 3-3"}));
    ASSERT_EQ(chats().linesOf("g1").size(), 4U);
    EXPECT_EQ(chats().linesOf("g1")[3].seq, 4);

    // An older line found later is its row put in front of the others, which keep theirs.
    deliver(server::GroupChatHistory{.chat = "g1", .messages = {record("m0", 0)}});
    EXPECT_EQ(seen.take(), (Words{"inserted g1 0-0"}));
    ASSERT_EQ(chats().linesOf("g1").size(), 5U);
    EXPECT_EQ(chats().linesOf("g1")[0].seq, 0);
    // More than one among them at once: the chat is read afresh.
    deliver(server::GroupChatHistory{.chat = "g1", .messages = {record("m-2", -2), record("m-1", -1)}});
    EXPECT_EQ(seen.take(), (Words{"replaced g1"}));

    deliver(server::GroupChatLeft{.chat = "g1"});
    EXPECT_EQ(seen.take(), (Words{"removed g1", "replaced g1"}));
    EXPECT_TRUE(chats().linesOf("g1").empty());
}

// A flood keeps the newest lines in memory, the member's line awaiting its answer among them, and a
// page of history reaching back past them merges in order without repeats, still bounded.
TEST_F(GroupChatChangesTest, AFloodKeepsTheNewestLinesAndOlderPagesMergeBelowThem) {
    deliver(server::GroupChats{.list = {chat("g1")}});
    chats().windowShown("g1", true);
    chats().loadGroupChatHistory("g1");
    chats().sendToGroupChat("g1", "mine", {});
    constexpr int64_t sent = KeptLines::keptLines + 2 * KeptLines::trimmedLines + 10;
    std::vector<GroupChatMessage> records;
    std::vector<ServerMessage> flood;
    for (int64_t seq = 1; seq <= sent; ++seq) {
        records.push_back(record("m" + std::to_string(seq), seq));
        flood.push_back(server::GroupChatMessageMessage{.message = records.back()});
    }
    deliver(flood);

    const auto expectNewest = [&](std::size_t atLeast) {
        const std::vector<ChatLine>& lines = chats().linesOf("g1");
        ASSERT_GE(lines.size(), atLeast);
        ASSERT_LT(lines.size(), KeptLines::keptLines + KeptLines::trimmedLines);
        EXPECT_EQ(lines.back().text, "mine");
        const std::size_t numbered = lines.size() - 1;
        for (std::size_t row = 0; row < numbered; ++row) {
            ASSERT_EQ(lines[row].seq, sent - static_cast<int64_t>(numbered) + static_cast<int64_t>(row) + 1)
                << row;
        }
    };
    expectNewest(KeptLines::keptLines);

    // The answer still finds the member's line after the rows moved.
    answer(server::Sent{.id = "mine-1", .at = 1'700'000'100'000}, tagOf<client::SendToGroupChat>());
    EXPECT_TRUE(chats().linesOf("g1").back().serverID.has_value());

    // The whole history again: the lines kept are not repeated, the older ones go again.
    deliver(server::GroupChatHistory{.chat = "g1", .messages = records});
    expectNewest(KeptLines::keptLines);
    EXPECT_EQ(chats().linesOf("g1").size(), KeptLines::keptLines);
    // A short older page fits below the kept lines.
    const std::size_t before = chats().linesOf("g1").size();
    const std::vector<GroupChatMessage> page(records.end() - static_cast<std::ptrdiff_t>(before - 1) - 20,
                                             records.end());
    deliver(server::GroupChatHistory{.chat = "g1", .messages = page});
    EXPECT_EQ(chats().linesOf("g1").size(), before + 20);
    expectNewest(before + 20);
}

TEST_F(GroupChatChangesTest, TypersFollowMessagesLeavingAndTheConnection) {
    GroupChat friends = chat("g1");
    friends.members.push_back({.name = "Cy", .number = 3003});
    friends.members.push_back({.name = "Dee", .number = 4004});
    deliver(server::GroupChats{.list = {friends}});
    Announcements seen(chats());
    // Members' flags count, in their spelling; someone from outside the chat announces nothing.
    deliver(std::vector<ServerMessage>{
        server::GroupChatTyping{.chat = "g1", .from = "Bob", .isTyping = true},
        server::GroupChatTyping{.chat = "g1", .from = "Bob", .isTyping = true},
        server::GroupChatTyping{.chat = "g1", .from = "Eve", .isTyping = true},
        server::GroupChatTyping{.chat = "g1", .from = "Cy", .isTyping = true},
    });
    EXPECT_EQ(seen.take(), (Words{"typing g1", "typing g1"}));
    EXPECT_EQ(chats().typersOf("g1"), (std::set<std::string>{"Bob", "Cy"}));

    // A line of Bob's ends his typing; Cy leaving ends hers, though a "left" line is no news.
    deliver(std::vector<ServerMessage>{
        server::GroupChatMessageMessage{.message = record("m1", 1)},
        server::GroupChatMessageMessage{.message = record("m2", 2, "Cy", "left")},
    });
    EXPECT_TRUE(chats().typersOf("g1").empty());

    deliver(server::GroupChatTyping{.chat = "g1", .from = "Dee", .isTyping = true});
    seen.take();
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return chats().typersOf("g1").empty(); }));
    EXPECT_EQ(seen.take(), (Words{"typers"}));
}

TEST_F(GroupChatChangesTest, TitleLeavesOutTheMember) {
    EXPECT_EQ(chats().title(chat("g1", "")), "bob");
    EXPECT_EQ(chats().title(chat("g1", "Crew")), "Crew");
    GroupChat alone{.id = "g3", .members = {{.name = "ADA", .number = 1001}}};
    EXPECT_EQ(chats().title(alone), "Just you");
}

} // namespace
} // namespace velmorin
