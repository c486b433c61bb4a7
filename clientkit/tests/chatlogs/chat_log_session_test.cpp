// A real session on the loopback server writing through the file-backed chat logs: what the settings
// switch on is logged, catch-up passes write nothing twice, and renames move folders.
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <filesystem>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;

class ChatLogSession : public ChatLogTest {
protected:
    void SetUp() override {
        ChatLogTest::SetUp();
        defaults->set(Transcripts::Keys::rooms, false);
        server.addAccount("Ada", "lovelace");
        bob = server.addAccount("Bob", "babbage").number;
        ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers, .random = [] { return 0.5; }};
        environment.services.transcripts = files;
        client = std::make_unique<ChatClient>(std::move(environment));
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return client->state() == ChatClient::State::signedOn; }, 15'000));
        settle(*client, server);
    }
    void TearDown() override { client.reset(); }

    void deliver(const std::vector<ServerMessage>& messages) {
        for (const ServerMessage& message : messages) {
            server.send("Ada", message);
        }
        settle(*client, server);
        files->flush();
    }

    // Milliseconds of a local time today-ish, on a fixed day.
    static int64_t ms(int hour, int minute, int second) {
        return roundedMilliseconds(localTime(2026, 3, 7, hour, minute, second));
    }
    std::vector<std::string> logged(const std::string& relative) { return fileLines(path(relative)); }

    LoopbackServer server;
    int64_t bob = 0;
    ManualTimers timers;
    std::shared_ptr<FileTranscripts> files = std::make_shared<FileTranscripts>(*defaults);
    std::unique_ptr<ChatClient> client;
};

TEST_F(ChatLogSession, IMsAreLoggedOnceThroughLiveOfflineAndHistoryPasses) {
    const std::string day = "Ada/Bob/2026-03-07.txt";
    deliver({server::Im{.from = "Bob", .text = "hello", .id = "m1", .at = ms(9, 0, 0), .fromNumber = bob}});
    deliver({server::OfflineMessages{.list = {OfflineMessage{.id = "m1", .from = "Bob", .text = "hello", .at = ms(9, 0, 0)},
                                              OfflineMessage{.id = "m2", .from = "Bob", .text = "while away", .at = ms(9, 1, 0)}}}});
    server.setStalled(true);
    deliver({server::ImHistory{
        .messages = {HistoryIM{.id = "m2", .at = ms(9, 1, 0), .from = "Bob", .fromNumber = bob, .to = "Ada", .text = "while away"},
                     HistoryIM{.id = "m3", .at = ms(9, 2, 0), .from = "Bob", .fromNumber = bob, .to = "Ada", .text = "from history"}},
        .more = false}});
    const auto lines = logged(day);
    ASSERT_EQ(lines.size(), 4U) << fileText(path(day));
    EXPECT_EQ(lines[1], "[09:00:00] Bob: hello");
    EXPECT_EQ(lines[2], "[09:01:00] Bob: while away  (sent while you were offline)");
    EXPECT_EQ(lines[3], "[09:02:00] Bob: from history");
}

TEST_F(ChatLogSession, GroupChatsAndRenamesFollowTheSwitchesAndMoveFolders) {
    GroupChat chat{.id = "g1", .name = "Friends"};
    deliver({server::GroupChats{.list = {chat}}});
    const auto message = [&](int64_t seq, std::string text) {
        return GroupChatMessage{.id = "r" + std::to_string(seq), .seq = seq, .chat = "g1", .kind = "message", .from = "Bob",
                                .fromNumber = bob, .text = std::move(text), .at = ms(10, 0, static_cast<int>(seq))};
    };
    deliver({server::GroupChatMessageMessage{.message = message(1, "one")},
             server::GroupChatHistory{.chat = "g1", .messages = {message(1, "one"), message(2, "two")}}});
    EXPECT_EQ(logged("Ada/Group Chats/Friends [g1]/2026-03-07.txt").size(), 3U);
    EXPECT_EQ(defaults->integer(Transcripts::Keys::groupChatSeq("Ada", "g1")), 2);

    chat.name = "Best Friends";
    deliver({server::GroupChatState{.chat = chat}});
    EXPECT_TRUE(fs::exists(path("Ada/Group Chats/Best Friends [g1]/2026-03-07.txt")));

    deliver({server::Im{.from = "Bob", .text = "hi", .id = "m1", .at = ms(9, 0, 0), .fromNumber = bob}});
    deliver({server::Renamed{.number = bob, .from = "Bob", .to = "Robert"}});
    EXPECT_TRUE(fs::exists(path("Ada/Robert/2026-03-07.txt")));
    EXPECT_FALSE(fs::exists(path("Ada/Bob")));

    // Rooms are off: nothing of them is written.
    EXPECT_FALSE(fs::exists(path("Ada/Rooms")));
}

} // namespace
} // namespace velmorin::testing
