// A real session on the loopback server writing through the file-backed chat logs: what the settings
// switch on is logged, catch-up passes write nothing twice, renames move folders, and a flood of
// strangers' conversations is let go from memory and read back from the files.
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/day_file_names.hpp"
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "clientkit/tests/event_loop_turns.hpp"
#include "clientkit/tests/main_thread_gaps.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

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
        restart();
    }
    void TearDown() override { client.reset(); }

    // The member signs on, or quits and signs on again with the same settings and logs.
    void restart() {
        client.reset();
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.transcripts = files;
        client = std::make_unique<ChatClient>(std::move(environment));
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return client->state() == ChatClient::State::signedOn; }, 15'000));
        settle(*client, server);
    }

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

    // One IM now from each of `senders` strangers, "Stranger 0" first, whose IM windows open (up to the
    // session's bound) as the application opens them; then the turn of the event loop after them.
    Date strangersFlood(int senders) {
        Conversations& talks = client->conversations();
        client->setOpenIMWindow([&talks](const std::string& name, WindowOpening) {
            talks.imWindowOpened(unicode::lowercased(name));
        });
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        std::vector<ServerMessage> ims;
        for (int n = 0; n < senders; ++n) {
            ims.push_back(server::Im{.from = "Stranger " + std::to_string(n),
                                     .text = "hello " + std::to_string(n),
                                     .id = "s" + std::to_string(n),
                                     .at = now});
        }
        deliver(ims);
        QCoreApplication::processEvents();
        return dateFromMilliseconds(now);
    }

    LoopbackServer server;
    int64_t bob = 0;
    ManualTimers timers;
    std::shared_ptr<FileTranscripts> files = std::make_shared<FileTranscripts>(*defaults);
    std::unique_ptr<ChatClient> client;
};

TEST_F(ChatLogSession, IMsAreLoggedOnceThroughLiveOfflineAndHistoryPasses) {
    // Bob's number is known from the first line on: every line is logged with it.
    const std::string day = "Ada/Bob/2026-03-07 #" + std::to_string(bob) + ".txt";
    deliver({server::Im{.from = "Bob", .text = "hello", .id = "m1", .at = ms(9, 0, 0), .fromNumber = bob}});
    deliver({server::OfflineMessages{
        .list = {OfflineMessage{.id = "m1", .from = "Bob", .text = "hello", .at = ms(9, 0, 0)},
                 OfflineMessage{.id = "m2", .from = "Bob", .text = "while away", .at = ms(9, 1, 0)}}}});
    server.setStalled(true);
    deliver({server::ImHistory{.messages = {HistoryIM{.id = "m2",
                                                      .at = ms(9, 1, 0),
                                                      .from = "Bob",
                                                      .fromNumber = bob,
                                                      .to = "Ada",
                                                      .text = "while away"},
                                            HistoryIM{.id = "m3",
                                                      .at = ms(9, 2, 0),
                                                      .from = "Bob",
                                                      .fromNumber = bob,
                                                      .to = "Ada",
                                                      .text = "from history"}},
                               .more = false}});
    const auto lines = logged(day);
    ASSERT_EQ(lines.size(), 4U) << fileText(path(day));
    EXPECT_EQ(lines[1], "[09:00:00] Bob: hello");
    EXPECT_EQ(lines[2], "[09:01:00] Bob: while away  (sent while you were offline)");
    EXPECT_EQ(lines[3], "[09:02:00] Bob: from history");
}

// The member opens the conversation by the key typed in lower case, writes, and Bob answers: both
// lines are in one folder, named as the server spells him once a search gave his name, and the
// browser lists one conversation.
TEST_F(ChatLogSession, AConversationOpenedInAnotherLetterCaseKeepsOneFolder) {
    for (const bool searched : {false, true}) {
        SCOPED_TRACE(searched ? "from a search" : "typed");
        const std::string typed = searched ? "bob" : "BOB";
        if (searched) {
            server.account("Bob")->profile = Profile{};
            bool found = false;
            client->buddyList().searchMembers(
                typed, false, std::nullopt, [&](const Answer<BuddyList::SearchPage>& page) {
                    const auto* results = std::get_if<BuddyList::SearchPage>(&page);
                    found = results != nullptr && !results->members.empty();
                });
            ASSERT_TRUE(QTest::qWaitFor([&] { return found; }, 15'000));
        }
        client->conversations().sendIM(unicode::lowercased(typed), "log me", {});
        deliver({server::Im{
            .from = "Bob", .text = "logged too", .id = "r" + typed, .at = ms(9, 0, 0), .fromNumber = bob}});
        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator(path("Ada"))) {
            if (entry.is_directory()) {
                folders.push_back(entry.path().filename().string());
            }
        }
        ASSERT_EQ(folders.size(), 1U);
        EXPECT_EQ(folders.front(), searched ? "Bob" : "bob");
        std::string both;
        for (const auto& day : fs::directory_iterator(path("Ada/" + folders.front()))) {
            both += fileText(day.path().string());
        }
        EXPECT_NE(both.find("Ada: log me"), std::string::npos) << both;
        EXPECT_NE(both.find("Bob: logged too"), std::string::npos) << both;
        EXPECT_EQ(ChatLogReader::conversations(folder()).size(), 1U);
        fs::remove_all(folder());
    }
}

TEST_F(ChatLogSession, StrangersNobodySeesAreLetGoOnceLoggedAndReadBackWhenOpened) {
    constexpr std::size_t kept = Conversations::keptUnseen;
    // As many strangers a day as are kept, so that a short flood passes the log's bound as well.
    files->limitStrangersADay(kept);
    const int senders = static_cast<int>(kept) + 40;
    const Date at = strangersFlood(senders);
    const Conversations& talks = client->conversations();
    // The windows' conversations and the newest others stay; the newest that waited wait on, by their
    // names, and the oldest are counted.
    EXPECT_EQ(talks.conversations().size(), kept + Conversations::strangersWindows);
    EXPECT_TRUE(talks.conversations().contains("stranger 0"));
    EXPECT_FALSE(talks.conversations().contains("stranger 20"));
    const std::vector<WaitingConversation> waiting = talks.waiting().newestFirst();
    ASSERT_EQ(waiting.size(), kept);
    EXPECT_EQ(talks.waitingDropped(),
              static_cast<uint64_t>(senders) - Conversations::strangersWindows - kept);
    EXPECT_EQ(waiting.back().name, "Stranger 40");
    // The log takes the day's first strangers whole, and none of the others' lines.
    for (int n = 0; n < senders; ++n) {
        const std::string name = "Stranger " + std::to_string(n);
        EXPECT_EQ(fileText(imFile(name, at)).ends_with(name + ": hello " + std::to_string(n) + "\n"),
                  n < static_cast<int>(kept))
            << name;
    }
    EXPECT_EQ(files->strangersLinesUnlogged(), 40U);

    // Opened, a conversation that was let go reads its line back from the log.
    client->conversations().startConversation("stranger 20");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !talks.linesOf("stranger 20").empty(); }, 10'000));
    EXPECT_EQ(talks.linesOf("stranger 20").front().text, "hello 20");
    EXPECT_EQ(talks.linesOf("stranger 20").front().from, "Stranger 20");

    // Renamed while it waits, it waits on under the new name, and its lines follow it there.
    EXPECT_TRUE(talks.waits("stranger 50"));
    deliver({server::Renamed{.number = 4321, .from = "Stranger 50", .to = "Stranger Renamed"}});
    const std::vector<WaitingConversation> after = talks.waiting().newestFirst();
    const auto renamed =
        std::find_if(after.begin(), after.end(), [](const auto& c) { return c.key == "stranger renamed"; });
    ASSERT_NE(renamed, after.end());
    EXPECT_EQ(renamed->name, "Stranger Renamed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return talks.linesOf("stranger renamed").size() == 2; }, 10'000));
    EXPECT_EQ(talks.linesOf("stranger renamed").front().text, "hello 50");
    EXPECT_EQ(talks.linesOf("stranger renamed").back().text, "Stranger 50 is now known as Stranger Renamed.");
}

TEST_F(ChatLogSession, StrangersWhoWroteWhileAwayAreLetGoOnceLoggedAndReadBackWhenOpened) {
    Conversations& talks = client->conversations();
    client->setOpenIMWindow([&talks](const std::string& name, WindowOpening) {
        talks.imWindowOpened(unicode::lowercased(name));
    });
    const int senders = static_cast<int>(Conversations::keptUnseen) + 40;
    // Kept while the member was away: some from before the days a conversation reads back when it opens,
    // some from decades ago and one dated years ahead, as a server's clock may have them.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const int64_t day = 24LL * 60 * 60 * 1000;
    const int64_t ages[] = {0, 200 * day, 400 * day, 30 * 366 * day, -3 * 365 * day};
    server::OfflineMessages flood;
    for (int n = 0; n < senders; ++n) {
        flood.list.push_back(OfflineMessage{.id = "o" + std::to_string(n),
                                            .from = "Stranger " + std::to_string(n),
                                            .text = "away " + std::to_string(n),
                                            .at = now - ages[n % 5],
                                            .fromNumber = 5000 + n});
    }
    deliver({flood});
    QCoreApplication::processEvents();
    EXPECT_EQ(talks.conversations().size(), Conversations::keptUnseen + Conversations::strangersWindows);
    ASSERT_EQ(talks.waiting().newestFirst().size(), Conversations::keptUnseen);
    for (int n = 0; n < senders; ++n) {
        EXPECT_FALSE(talks.holdsPacked("stranger " + std::to_string(n)))
            << "the log gives back a line of any date";
    }

    // Those let go, whatever their line's date, come back whole when opened, also once they no longer wait.
    for (const int n : {20, 21, 22, 23, 24}) {
        SCOPED_TRACE(n);
        const std::string key = "stranger " + std::to_string(n);
        ASSERT_FALSE(talks.conversations().contains(key));
        talks.startConversation(key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !talks.linesOf(key).empty(); }, 10'000));
        const std::vector<ChatLine>& lines = talks.linesOf(key);
        const std::string text = "away " + std::to_string(n);
        ASSERT_EQ(
            std::count_if(lines.begin(), lines.end(), [&](const ChatLine& l) { return l.text == text; }), 1);
        EXPECT_EQ(lines.back().from, "Stranger " + std::to_string(n));
    }
}

// A new sender's first IM, holding a line break of any kind, is logged before the conversation's recent
// lines are read back: it is known among them and shown once, after the line logged before it.
TEST_F(ChatLogSession, AFirstLineHoldingABreakIsShownOnceBesideTheLinesReadBack) {
    defaults->set(Transcripts::Keys::showRecent, true);
    const std::string breaks[] = {"\n", "\r\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"};
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    std::vector<ServerMessage> ims;
    for (std::size_t n = 0; n < std::size(breaks); ++n) {
        const std::string name = "Eve " + std::to_string(n);
        files->record(
            ChatLine::make({.from = name, .text = "earlier", .time = dateFromMilliseconds(now - 2'000)}),
            Transcripts::IM{.me = "Ada", .buddy = name});
        ims.push_back(server::Im{.from = name,
                                 .text = "para one" + breaks[n] + "para two",
                                 .id = "e" + std::to_string(n),
                                 .at = now});
    }
    files->flush();
    deliver(ims);
    const Conversations& talks = client->conversations();
    for (std::size_t n = 0; n < std::size(breaks); ++n) {
        SCOPED_TRACE(n);
        const std::string key = "eve " + std::to_string(n);
        ASSERT_TRUE(QTest::qWaitFor([&] { return talks.linesOf(key).size() >= 2; }, 10'000));
        const std::vector<ChatLine>& lines = talks.linesOf(key);
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0].text, "earlier");
        EXPECT_TRUE(lines[0].fromLog);
        EXPECT_EQ(lines[1].text, "para one" + breaks[n] + "para two");
        EXPECT_FALSE(lines[1].fromLog);
    }
}

// Without IM logs a stranger's conversation past the bound has nowhere to go: it is dropped, and
// stops waiting, counted.
TEST_F(ChatLogSession, WithoutIMLogsStrangersNobodySeesPastTheBoundAreDroppedAndCounted) {
    defaults->set(Transcripts::Keys::ims, false);
    constexpr std::size_t kept = Conversations::keptUnseen;
    const int senders = static_cast<int>(kept) + 40;
    strangersFlood(senders);
    Conversations& talks = client->conversations();
    EXPECT_EQ(talks.conversations().size(), kept + Conversations::strangersWindows);
    for (int n = 0; n < senders; ++n) {
        const std::string key = "stranger " + std::to_string(n);
        EXPECT_FALSE(talks.holdsPacked(key)) << key;
        EXPECT_EQ(talks.conversations().contains(key), n < 15 || n >= 40) << key;
        EXPECT_EQ(talks.waits(key), n >= 40) << key;
    }
    EXPECT_EQ(talks.waitingDropped(), 25U);

    // A dropped one that writes again is a new conversation, and waits again.
    deliver({server::Im{.from = "Stranger 20", .text = "again", .id = "s20b"}});
    ASSERT_EQ(talks.linesOf("stranger 20").size(), 1U);
    EXPECT_EQ(talks.linesOf("stranger 20").front().text, "again");
    EXPECT_TRUE(talks.waits("stranger 20"));
    EXPECT_EQ(talks.waitingDropped(), 26U) << "the oldest waiting gave its place";
    // Nothing was written to a log.
    EXPECT_FALSE(fs::exists(path("Ada/Stranger 20")));
}

TEST_F(ChatLogSession, GroupChatsAndRenamesFollowTheSwitchesAndMoveFolders) {
    GroupChat chat{.id = "g1", .name = "Friends"};
    deliver({server::GroupChats{.list = {chat}}});
    const auto message = [&](int64_t seq, std::string text) {
        return GroupChatMessage{.id = "r" + std::to_string(seq),
                                .seq = seq,
                                .chat = "g1",
                                .kind = "message",
                                .from = "Bob",
                                .fromNumber = bob,
                                .text = std::move(text),
                                .at = ms(10, 0, static_cast<int>(seq))};
    };
    deliver({server::GroupChatMessageMessage{.message = message(1, "one")},
             server::GroupChatHistory{.chat = "g1", .messages = {message(1, "one"), message(2, "two")}}});
    EXPECT_EQ(logged("Ada/Group Chats/Friends [g1]/2026-03-07.txt").size(), 3U);
    timers.advance(GroupChats::logMarksSaveInterval);
    EXPECT_EQ(defaults->integer(Transcripts::Keys::groupChatSeq("Ada", "g1")), 2);

    chat.name = "Best Friends";
    deliver({server::GroupChatState{.chat = chat}});
    EXPECT_TRUE(fs::exists(path("Ada/Group Chats/Best Friends [g1]/2026-03-07.txt")));

    deliver({server::Im{.from = "Bob", .text = "hi", .id = "m1", .at = ms(9, 0, 0), .fromNumber = bob}});
    deliver({server::Renamed{.number = bob, .from = "Bob", .to = "Robert"}});
    EXPECT_TRUE(fs::exists(path("Ada/Robert/2026-03-07 #" + std::to_string(bob) + ".txt")));
    EXPECT_FALSE(fs::exists(path("Ada/Bob")));

    // Rooms are off: nothing of them is written.
    EXPECT_FALSE(fs::exists(path("Ada/Rooms")));
}

// Another account under a buddy's name, as the server names it, in the buddy's conversation: its lines
// go to its own day files, so a conversation read back from the log, a rename and a challenge keep to
// the account each is with. Plain and sealed logs alike.
class ChatLogSessionAccounts : public ChatLogSession, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ChatLogTest::SetUp();
        defaults->set(Transcripts::Keys::rooms, false);
        if (GetParam()) {
            defaults->set(Transcripts::Keys::format, "encrypted");
        }
        server.addAccount("Ada", "lovelace").buddies = {"Hedy"};
        hedy = server.addAccount("Hedy", "lamarr").number;
        restart();
    }
    std::vector<std::string> texts(const std::string& key) const {
        std::vector<std::string> out;
        for (const ChatLine& line : client->conversations().linesOf(key)) {
            out.push_back(utf8Of(line.text));
        }
        return out;
    }
    std::string day(const std::string& name, Date on, std::optional<int64_t> number) const {
        return path("Ada/" + name + "/" + DayFileNames::stem(on, number) + (GetParam() ? ".vlog" : ".txt"));
    }
    int64_t hedy = 0;
};

TEST_P(ChatLogSessionAccounts, AnotherAccountsLinesUnderABuddysNameStayWithThatAccount) {
    constexpr int64_t impostor = 4546;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const Date today = dateFromMilliseconds(now);
    ASSERT_EQ(client->buddyList().number("hedy"), hedy);
    deliver({server::Im{.from = "Hedy", .text = "buddy line", .id = "m1", .at = now, .fromNumber = hedy}});
    deliver({server::Im{
        .from = "Hedy", .text = "impostor line", .id = "m2", .at = now + 1000, .fromNumber = impostor}});
    ASSERT_EQ(client->buddyList().number("hedy"), impostor);
    deliver({server::Im{
        .from = "Hedy", .text = "buddy again", .id = "m3", .at = now + 2000, .fromNumber = hedy}});
    ASSERT_EQ(client->buddyList().number("hedy"), hedy);
    EXPECT_TRUE(fs::exists(day("Hedy", today, impostor)));

    const struct {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    } cases[] = {
        {"the buddy's conversation read back from the log after a restart holds none of the other account's "
         "lines",
         [&] {
             restart();
             client->conversations().startConversation("hedy");
             ASSERT_TRUE(QTest::qWaitFor([&] { return texts("hedy").size() >= 2; }, 10'000));
         },
         [&] {
             const std::vector<std::string> read = texts("hedy");
             EXPECT_NE(std::find(read.begin(), read.end(), "buddy line"), read.end());
             EXPECT_NE(std::find(read.begin(), read.end(), "buddy again"), read.end());
             EXPECT_EQ(std::find(read.begin(), read.end(), "impostor line"), read.end());
         }},
        {"a game challenge from the other account joins its conversation, pointed out, not the buddy's",
         [&] {
             deliver({server::Challenged{.id = "c1",
                                         .from = "Hedy",
                                         .fromNumber = impostor,
                                         .app = "chess",
                                         .game = "blitz",
                                         .gameName = "Blitz",
                                         .expiresAt = now + 60'000}});
         },
         [&] {
             EXPECT_EQ(client->buddyList().number("hedy"), impostor);
             const std::vector<ChatLine>& lines = client->conversations().linesOf("hedy");
             ASSERT_GE(lines.size(), 2U);
             EXPECT_EQ(lines.end()[-2].kind, ChatLine::Kind::warning);
             EXPECT_EQ(lines.back().text, "Hedy challenged you to Blitz.");
             // The buddy writes again: the talk is theirs once more, for the rename.
             deliver({server::Im{
                 .from = "Hedy", .text = "me again", .id = "m4", .at = now + 3000, .fromNumber = hedy}});
             ASSERT_EQ(client->buddyList().number("hedy"), hedy);
         }},
        {"the buddy's rename takes the buddy's lines and leaves the other account's under the name",
         [&] { deliver({server::Renamed{.number = hedy, .from = "Hedy", .to = "Hedy Two"}}); },
         [&] {
             EXPECT_TRUE(fs::exists(day("Hedy Two", today, hedy)));
             EXPECT_FALSE(fs::exists(day("Hedy", today, hedy)));
             EXPECT_TRUE(fs::exists(day("Hedy", today, impostor)));
             EXPECT_FALSE(fs::exists(day("Hedy Two", today, impostor)));
         }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        entry.act();
        entry.check();
    }
}

// The lines an older build logged under the buddy's name, with no number, are the buddy's: another
// account writing under the name neither reads them back nor takes them along on its rename, and the
// buddy's conversation, at the next sign-on, has them.
TEST_P(ChatLogSessionAccounts, TheOlderLogsUnderABuddysNameStayTheBuddys) {
    constexpr int64_t impostor = 4546;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const Date today = dateFromMilliseconds(now);
    files->record(chatLine("Hedy", "from an older build", dateFromMilliseconds(now - 60'000)),
                  Transcripts::IM{.me = "Ada", .buddy = "Hedy"});
    files->flush();
    ASSERT_TRUE(fs::exists(day("Hedy", today, std::nullopt)));

    deliver(
        {server::Im{.from = "Hedy", .text = "impostor line", .id = "m1", .at = now, .fromNumber = impostor}});
    ASSERT_EQ(client->buddyList().number("hedy"), impostor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts("hedy").empty(); }, 10'000));
    settle(*client, server);
    std::vector<std::string> read = texts("hedy");
    EXPECT_NE(std::find(read.begin(), read.end(), "impostor line"), read.end());
    EXPECT_EQ(std::find(read.begin(), read.end(), "from an older build"), read.end());

    deliver({server::Renamed{.number = impostor, .from = "Hedy", .to = "Not Hedy"}});
    EXPECT_TRUE(fs::exists(day("Not Hedy", today, impostor)));
    EXPECT_TRUE(fs::exists(day("Hedy", today, std::nullopt)));
    EXPECT_FALSE(fs::exists(day("Not Hedy", today, std::nullopt)));

    restart();
    deliver({server::Im{
        .from = "Hedy", .text = "the real one", .id = "m2", .at = now + 1000, .fromNumber = hedy}});
    ASSERT_EQ(client->buddyList().number("hedy"), hedy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts("hedy").size() >= 2; }, 10'000));
    read = texts("hedy");
    EXPECT_NE(std::find(read.begin(), read.end(), "from an older build"), read.end());
    EXPECT_EQ(std::find(read.begin(), read.end(), "impostor line"), read.end());
}

INSTANTIATE_TEST_SUITE_P(PlainAndSealed, ChatLogSessionAccounts, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "sealed" : "plain"; });

// Group-chat lines by the server's record, and the log's lines of Friends on the fixed day (its header left
// out).
class GroupChatLogSession : public ChatLogSession {
protected:
    void SetUp() override {
        ChatLogSession::SetUp();
        join();
    }
    void join() { deliver({server::GroupChats{.list = {GroupChat{.id = "g1", .name = "Friends"}}}}); }
    static GroupChatMessage line(int64_t seq, std::string id, std::string text,
                                 std::string kind = "message") {
        return GroupChatMessage{.id = std::move(id),
                                .seq = seq,
                                .chat = "g1",
                                .kind = std::move(kind),
                                .from = "Bob",
                                .text = std::move(text),
                                .at = ms(10, 0, 0)};
    }
    static ServerMessage alone(const GroupChatMessage& record) {
        return server::GroupChatMessageMessage{.message = record};
    }
    static ServerMessage history(std::vector<GroupChatMessage> records) {
        return server::GroupChatHistory{.chat = "g1", .messages = std::move(records)};
    }
    std::vector<std::string> friends() {
        std::vector<std::string> lines = logged("Ada/Group Chats/Friends [g1]/2026-03-07.txt");
        if (!lines.empty()) {
            lines.erase(lines.begin());
        }
        return lines;
    }
    std::optional<int64_t> storedMark() const {
        return defaults->integer(Transcripts::Keys::groupChatSeq("Ada", "g1"));
    }
    // The stored mark once a save waiting for its second is due.
    std::optional<int64_t> mark() {
        timers.advance(GroupChats::logMarksSaveInterval);
        return storedMark();
    }
    // Counts the saves of every chat's mark while it lives.
    struct MarkSaves {
        explicit MarkSaves(UserDefaults& defaults, std::function<void(const QString& key)> also = {}) {
            counting = QObject::connect(&defaults, &UserDefaults::changed, [this, also](const QString& key) {
                if (key.startsWith("transcripts.groupChatSeq.")) {
                    ++count;
                    if (also) {
                        also(key);
                    }
                }
            });
        }
        ~MarkSaves() { QObject::disconnect(counting); }
        int count = 0;
        QMetaObject::Connection counting;
    };
};

// The join's own line comes before the history that leads up to it; a lower number, a line without
// one and a history sent again all come in the same run: each line shown is logged once.
TEST_F(GroupChatLogSession, EveryLineOfThisRunIsLoggedOnceWhateverItsOrder) {
    deliver({alone(line(10, "r10", "Ada", "joined")),
             history({line(1, "r1", "Welcome", "invited"), line(2, "r2", "Welcome to the club!"),
                      line(10, "r10", "Ada", "joined")})});
    EXPECT_EQ(friends(),
              (std::vector<std::string>{"[10:00:00] *** Bob joined", "[10:00:00] *** Bob invited someone",
                                        "[10:00:00] Bob: Welcome to the club!"}));
    EXPECT_EQ(mark(), 10);

    // A number shown before is the same line, whatever its id, as in the window.
    deliver({alone(line(4, "late", "a late four")), alone(line(2, "r2-again", "Welcome to the club!")),
             alone(line(0, "n1", "no number")), alone(line(0, "n1", "no number")),
             history({line(1, "r1", "Welcome", "invited"), line(2, "r2", "Welcome to the club!"),
                      line(4, "late", "a late four"), line(10, "r10", "Ada", "joined"),
                      line(11, "r11", "eleven")})});
    const std::vector<std::string> now = friends();
    ASSERT_EQ(now.size(), 6U) << ::testing::PrintToString(now);
    EXPECT_EQ((std::vector<std::string>(now.begin() + 3, now.end())),
              (std::vector<std::string>{"[10:00:00] Bob: a late four", "[10:00:00] Bob: no number",
                                        "[10:00:00] Bob: eleven"}));
    EXPECT_EQ(mark(), 11);

    // After a restart the history sent again is known by the stored mark; only what is newer is logged.
    restart();
    join();
    deliver(
        {history({line(2, "r2", "Welcome to the club!"), line(4, "late", "a late four"),
                  line(10, "r10", "Ada", "joined"), line(11, "r11", "eleven"), line(12, "r12", "twelve")})});
    EXPECT_EQ(friends().size(), 7U);
    EXPECT_EQ(friends().back(), "[10:00:00] Bob: twelve");
    EXPECT_EQ(mark(), 12);
}

// A number far beyond the chat's lines raises the stored mark, but the next history, whose newest line is
// below it, shows the mark isn't the chat's: that history is logged again rather than the lines missed
// while away lost, and the mark is the history's newest from then on.
TEST_F(GroupChatLogSession, AHugeNumberStopsNoLoggingAcrossARestart) {
    deliver({alone(line(120'001, "a", "before")), alone(line(9'007'199'254'740'991, "huge", "HUGE")),
             alone(line(120'002, "b", "after")), alone(line(5, "low", "low"))});
    EXPECT_EQ(friends().size(), 4U);

    restart();
    join();
    deliver({history(
        {line(120'001, "a", "before"), line(120'002, "b", "after"), line(120'003, "c", "while away")})});
    std::vector<std::string> lines = friends();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[10:00:00] Bob: while away");
    EXPECT_EQ(mark(), 120'003);

    restart();
    join();
    deliver({history(
        {line(120'002, "b", "after"), line(120'003, "c", "while away"), line(120'004, "d", "next")})});
    lines.push_back("[10:00:00] Bob: next");
    EXPECT_EQ(friends(), lines);
}

// A burst into an open chat and one into a chat without a window: the marks are saved at most once a
// second and the open chat is marked read at most once a turn, not once a line; leaving the chat drops
// its mark from the settings.
TEST_F(GroupChatLogSession, ABurstSavesItsMarkOnceASecondAndMarksReadOnceATurn) {
    constexpr int burst = 2'000;
    GroupChats& chats = client->groupChats();
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "no window");
        const int64_t first = open ? 1 : burst + 1;
        const int64_t last = first + burst - 1;
        if (open) {
            chats.windowShown("g1", true);
            chats.loadGroupChatHistory("g1");
            settle(*client, server);
        } else {
            chats.windowShown("g1", false);
        }
        const MarkSaves saves(*defaults);
        server.forgetReceived();
        for (int64_t seq = first; seq < first + burst; ++seq) {
            server.send("Ada",
                        alone(line(seq, "burst" + std::to_string(seq), "line " + std::to_string(seq))));
        }
        // Every line handled: the open chat's window holds the last, the other counts them all unread.
        const auto handled = [&] {
            const std::vector<ChatLine>& lines = chats.linesOf("g1");
            return open ? !lines.empty() && lines.back().seq == last
                        : chats.groupChats().at("g1").unread.value_or(0) == burst;
        };
        EventLoopTurns turns([&] { return !handled(); });
        ASSERT_TRUE(QTest::qWaitFor(handled, 120'000));
        settle(*client, server);
        // No time passed on the session's clock: at most the save at the end of the first turn.
        EXPECT_LE(saves.count, 1);
        EXPECT_EQ(mark(), last);
        EXPECT_GE(saves.count, 1);
        EXPECT_LE(saves.count, 2);
        const auto marks = server.receivedOf<client::MarkGroupChatRead>();
        EXPECT_LE(static_cast<int64_t>(marks.size()), turns.count());
        EXPECT_LT(marks.size(), std::size_t{burst / 4});
        if (open) {
            ASSERT_FALSE(marks.empty());
            EXPECT_EQ(marks.back().through, burst);
        } else {
            EXPECT_TRUE(marks.empty());
        }
    }
    files->flush();
    EXPECT_EQ(friends().size(), std::size_t{2 * burst});

    deliver({server::GroupChatLeft{.chat = "g1"}});
    EXPECT_FALSE(defaults->contains(Transcripts::Keys::groupChatSeq("Ada", "g1")));
    // A save that was waiting for its second brings back no mark of the chat left.
    timers.advance(GroupChats::logMarksSaveInterval);
    EXPECT_FALSE(defaults->contains(Transcripts::Keys::groupChatSeq("Ada", "g1")));
}

// A server trickling one line a turn, a tenth of a second apart: the settings are saved once a second,
// not once a line; each mark saved is of a line already handed to the log, and the mark still waiting
// when the member quits is saved as the session ends.
TEST_F(GroupChatLogSession, ATrickleOfLinesSavesItsMarkOnceASecond) {
    constexpr int trickle = 35;
    std::vector<std::string> unlogged;
    const MarkSaves saves(*defaults, [&](const QString&) {
        files->flush();
        const std::vector<std::string> lines = friends();
        const std::string wanted = "[10:00:00] Bob: line " + std::to_string(storedMark().value_or(0));
        if (std::find(lines.begin(), lines.end(), wanted) == lines.end()) {
            unlogged.push_back(wanted);
        }
    });
    const std::chrono::milliseconds apart{100};
    for (int seq = 1; seq <= trickle; ++seq) {
        deliver({alone(line(seq, "t" + std::to_string(seq), "line " + std::to_string(seq)))});
        timers.advance(apart);
    }
    // 3.5 seconds of lines: the first save, and one for each second after it.
    EXPECT_GE(saves.count, 3);
    EXPECT_LE(saves.count, 4);
    EXPECT_TRUE(unlogged.empty()) << ::testing::PrintToString(unlogged);
    EXPECT_LT(storedMark().value_or(0), trickle);

    // The last lines' mark still waits for its second: the session ending saves it.
    restart();
    EXPECT_EQ(storedMark(), trickle);
    EXPECT_EQ(friends().size(), std::size_t{trickle});
}

// A history catch-up of new lines over a 5 MB day reads the day once, and a conversation that opens
// while it runs never waits for it: the main thread keeps answering throughout.
TEST_F(ChatLogSession, ACatchUpOverALongDayKeepsTheMainThreadAnswering) {
    const int64_t cy = server.addAccount("Cy", "clarke").number;
    const QDate today = QDate::currentDate();
    const auto todayAt = [&](int seconds) {
        return QDateTime(today, QTime(0, 0)).addSecs(seconds).toMSecsSinceEpoch();
    };
    // The day of Bob's account, whose lines the catch-up brings.
    const std::string day =
        "Ada/Bob/" + DayFileNames::stem(dateFromMilliseconds(todayAt(43'200)), bob) + ".txt";
    fs::create_directories(path("Ada/Bob"));
    fs::create_directories(path("Ada/Cy"));
    {
        std::ofstream file(path(day), std::ios::binary);
        file << "Velmorin: Ada and Bob, today\n";
        char stamp[16];
        for (int i = 0; file.tellp() < 5'000'000; ++i) {
            const int second = i % 28'800;
            std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", second / 3600, second / 60 % 60,
                          second % 60);
            file << stamp << "Bob: said before, line " << i << " of a long day\n";
        }
        std::ofstream(path("Ada/Cy/" + today.toString("yyyy-MM-dd").toStdString() + ".txt"), std::ios::binary)
            << "Velmorin: Ada and Cy, today\n[07:00:00] Cy: earlier\n";
    }
    const std::size_t before = logged(day).size();

    MainThreadGaps gaps;

    server.setStalled(true);
    server::ImHistory page{.more = false};
    for (int i = 0; i < 100; ++i) {
        page.messages.push_back(HistoryIM{.id = "h" + std::to_string(i),
                                          .at = todayAt(36'000 + i),
                                          .from = "Bob",
                                          .fromNumber = bob,
                                          .to = "Ada",
                                          .text = "caught up " + std::to_string(i)});
    }
    server.send("Ada", page);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return client->conversations().linesOf("bob").size() >= 100; }, 60'000));
    server.send(
        "Ada",
        server::Im{.from = "Cy", .text = "hello", .id = "c1", .at = todayAt(36'500), .fromNumber = cy});
    // Cy's recent lines are read on the log queue after every catch-up line: once they are shown, the
    // catch-up is on disk.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& lines = client->conversations().linesOf("cy");
            return std::any_of(lines.begin(), lines.end(),
                               [](const ChatLine& line) { return line.text == "earlier"; });
        },
        120'000));
    gaps.stop();
    EXPECT_LT(gaps.longest(), 1'000) << "the main thread went " << gaps.longest() << " ms without answering";

    files->flush();
    const auto lines = logged(day);
    ASSERT_EQ(lines.size(), before + 100);
    EXPECT_EQ(lines.back().substr(11), "Bob: caught up 99");
}

} // namespace
} // namespace velmorin::testing
