// A server flooding the session with things under names it makes up, over a real socket: rooms and
// group chats the member never asked for, their own lines "from another device" to new names, new
// names typing, encrypted IMs from new senders while encryption can't run, and groups of new buddies.
// Each keeps only what the one keeping rule keeps, and says how many it let go. And what each message
// costs stays in step with what it touches, not with what the session holds.
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"
#include "clientkit/tests/signed_on_session.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <set>
#include <string>

namespace velmorin {
namespace {

using testing::eventually;
using unicode::lowercased;

// Many times the bound, so that a collection keeping what each message brings can't pass, yet quick
// enough for a sanitized build on two cores; the benches flood for a minute.
constexpr int floodSize = 20'000;
constexpr std::size_t kept = Keeping::kept;

std::string nameOf(int i) {
    return "Flood " + std::to_string(i);
}

// The key of the newest name of a flood.
const std::string newest = unicode::lowercased(nameOf(floodSize - 1));

// The processor time the session's thread has spent: the work a flood costs, whatever else the machine
// runs meanwhile.
std::chrono::nanoseconds processorTime() {
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

// Far above what a flood in step with its size costs on a loaded machine in a sanitized build, far
// below what one costing a pass over what the session holds does.
constexpr std::chrono::seconds costBound{10};

class SessionFloodsTest : public testing::SignedOnSession {
protected:
    // Writes the messages to Ada's connection in one go, as a flooding server would, and waits until
    // the session has applied every one of them: the ping asked after them is answered after them.
    void flood(const std::function<ServerMessage(int)>& message, int count = floodSize) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            const std::string line = LineCodec::encode(message(i));
            bytes.append(line.data(), static_cast<qsizetype>(line.size()));
        }
        server.sendRawToNewest(bytes);
        bool answered = false;
        client->ask(client::Ping{}, [&](const std::optional<ServerMessage>&) { answered = true; });
        ASSERT_TRUE(eventually([&] { return answered; }, 240'000));
        ASSERT_EQ(client->state(), ChatClient::State::signedOn);
    }

    std::set<std::string> loggedRooms() const {
        std::set<std::string> rooms;
        for (const auto& [line, where] : logs->recorded) {
            if (const auto* room = std::get_if<Transcripts::Room>(&where)) {
                rooms.insert(room->room);
            }
        }
        return rooms;
    }
};

// An unasked room is taken as one the member is in; the room the member asked for stays whatever
// comes after it, of the others the newest are kept, and a reconnect rejoins only the member's own.
TEST_F(SessionFloodsTest, RoomsEnteredUnaskedKeepTheNewestAndTheOneAskedFor) {
    server.addRoom("Tea Room");
    client->rooms().join("Tea Room");
    ASSERT_TRUE(eventually([&] { return client->rooms().rooms().contains("tea room"); }));

    flood([](int i) -> ServerMessage {
        return server::RoomState{.room = RoomInfo{.name = nameOf(i), .topic = "unasked"}, .occupants = {}};
    });
    const JoinedRooms& rooms = client->rooms().rooms();
    EXPECT_EQ(rooms.size(), kept + 1);
    EXPECT_TRUE(rooms.contains("tea room")) << "the room the member asked for was let go";
    EXPECT_TRUE(rooms.contains(newest));
    EXPECT_FALSE(rooms.contains("flood 0"));
    EXPECT_EQ(client->rooms().unaskedRoomsLetGo(), floodSize - kept);
    // Save chat rooms makes a folder for the day's first unasked rooms only.
    EXPECT_EQ(loggedRooms().size(), kept + 1);
    EXPECT_TRUE(loggedRooms().contains("Tea Room"));

    // Closing the kept ones after more never there: the newest reasons are kept.
    constexpr int closures = 4 * static_cast<int>(kept);
    flood(
        [](int i) -> ServerMessage {
            return server::RoomClosed{.room = nameOf(floodSize - closures + i), .reason = "gone"};
        },
        closures);
    EXPECT_EQ(rooms.size(), 1U);
    EXPECT_EQ(client->rooms().roomClosed().size(), kept);
    EXPECT_EQ(client->rooms().roomClosed().valueOr(newest, {}), Sentence::said("gone"));

    flood(
        [](int i) -> ServerMessage {
            return server::RoomState{.room = RoomInfo{.name = nameOf(i), .topic = "again"}, .occupants = {}};
        },
        closures);
    const std::size_t joinsBefore = server.receivedOf<client::Join>().size();
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    timers.advance(std::chrono::seconds(1));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    settle();
    std::set<std::string> rejoined;
    const auto joins = server.receivedOf<client::Join>();
    for (std::size_t at = joinsBefore; at < joins.size(); ++at) {
        rejoined.insert(lowercased(joins[at].room));
    }
    std::set<std::string> held;
    for (const auto& [key, room] : client->rooms().rooms()) {
        held.insert(key);
    }
    EXPECT_EQ(rejoined, std::set<std::string>{"tea room"});
    EXPECT_EQ(held, std::set<std::string>{"tea room"}) << "a room not rejoined still shows as joined";
    EXPECT_EQ(client->rooms().roomClosed().valueOr(lowercased(nameOf(closures - 1)), {}),
              Sentence::words(Rooms::signedOffReason));
}

// With Save chat rooms on, the log follows the rooms kept unasked: each newly kept one while the day's
// new folders last, counted past them. One let go closes its log and, kept again, reopens it without
// another folder; no line's time, the server's to choose, starts another day of folders; and one room's
// lines keep to the day's bytes.
TEST_F(SessionFloodsTest, RoomLogsFollowTheRoomsKeptUnasked) {
    server.addRoom("Tea Room");
    client->rooms().join("Tea Room");
    ASSERT_TRUE(eventually([&] { return client->rooms().rooms().contains("tea room"); }));
    constexpr int past = 10;
    constexpr int arrivals = static_cast<int>(kept) + past;
    flood(
        [](int i) -> ServerMessage {
            return server::RoomState{.room = RoomInfo{.name = nameOf(i)}, .occupants = {}};
        },
        arrivals);
    ASSERT_EQ(loggedRooms().size(), kept + 1);
    EXPECT_FALSE(loggedRooms().contains(nameOf(kept)));
    EXPECT_EQ(client->rooms().unaskedRoomsNotLogged(), static_cast<uint64_t>(past));

    const auto linesOf = [&](const std::string& room) {
        return std::count_if(logs->recorded.begin(), logs->recorded.end(), [&](const auto& entry) {
            const auto* where = std::get_if<Transcripts::Room>(&entry.second);
            return where != nullptr && where->room == room;
        });
    };
    const auto say = [](int room, std::optional<int64_t> at = std::nullopt, std::size_t length = 2) {
        return [=](int i) -> ServerMessage {
            return server::Said{.room = nameOf(room),
                                .from = "Grace",
                                .text = std::string(length, 'a' + i % 26),
                                .id = "line " + std::to_string(room) + "/" + std::to_string(i),
                                .at = at};
        };
    };
    const int64_t tomorrow = QDateTime::currentDateTime().addDays(1).toMSecsSinceEpoch();
    struct Case {
        std::string what;
        int room;
        std::optional<int64_t> at;
        long logged;
    };
    const Case cases[] = {
        {"a kept room whose log is followed", past, std::nullopt, 3},
        {"a room let go", 0, std::nullopt, 0},
        {"a kept room past the day's folders", arrivals - 1, std::nullopt, 0},
        {"the same, its lines timed another day", arrivals - 1, tomorrow, 0},
    };
    for (const Case& c : cases) {
        const auto before = linesOf(nameOf(c.room));
        flood(say(c.room, c.at), 3);
        EXPECT_EQ(linesOf(nameOf(c.room)) - before, c.logged) << c.what;
    }

    // Room 0 comes back, letting the oldest kept go: its folder was made today, so its log reopens.
    flood([](int) -> ServerMessage { return server::RoomState{.room = RoomInfo{.name = nameOf(0)}}; }, 1);
    auto before = linesOf(nameOf(0));
    flood(say(0), 3);
    EXPECT_EQ(linesOf(nameOf(0)) - before, 3);
    EXPECT_EQ(client->rooms().unaskedRoomsNotLogged(), static_cast<uint64_t>(past));

    // A megabyte and a half of one kept room's lines: the log takes its day's share and no more.
    constexpr std::size_t length = 4'000;
    constexpr int lines = static_cast<int>(3 * StrangerKeeping::bytesANameADay / (2 * length));
    before = linesOf(nameOf(past + 1));
    flood(say(past + 1, std::nullopt, length), lines);
    const auto logged = linesOf(nameOf(past + 1)) - before;
    EXPECT_GT(logged, 0);
    EXPECT_LE(static_cast<uint64_t>(logged) * length, StrangerKeeping::bytesANameADay);
    // The room the member entered is logged whole.
    before = linesOf("Tea Room");
    flood(
        [](int i) -> ServerMessage {
            return server::Said{.room = "Tea Room",
                                .from = "Grace",
                                .text = std::string(length, 'b'),
                                .id = "tea " + std::to_string(i)};
        },
        lines);
    EXPECT_EQ(linesOf("Tea Room") - before, lines);
}

// A chat the member started stays; of the chats the server tells of unasked, the newest are kept.
TEST_F(SessionFloodsTest, GroupChatsToldOfUnaskedKeepTheNewestAndTheMembersOwn) {
    server.addAccount("Bob", "builder");
    std::optional<std::string> started;
    client->groupChats().createGroupChat("Ours", {"Bob"}, [&](const auto& answer) {
        if (const auto* chat = std::get_if<std::optional<GroupChat>>(&answer); chat && *chat) {
            started = (*chat)->id;
        }
    });
    ASSERT_TRUE(eventually([&] { return started.has_value(); }));

    flood([](int i) -> ServerMessage {
        return server::GroupChatState{.chat =
                                          GroupChat{.id = "flood-" + std::to_string(i), .name = nameOf(i)}};
    });
    const GroupChatsByID& chats = client->groupChats().groupChats();
    EXPECT_EQ(chats.size(), kept + 1);
    EXPECT_TRUE(chats.contains(*started)) << "the chat the member started was let go";
    EXPECT_TRUE(chats.contains("flood-" + std::to_string(floodSize - 1)));
    EXPECT_EQ(client->groupChats().unaskedChatsLetGo(), floodSize - kept);
}

// Lines out of order and numbers repeated under new ids, into a chat whose window holds many lines:
// each finds its place by its number, none copies or sorts the chat, and the order holds.
TEST_F(SessionFloodsTest, GroupChatLinesOutOfOrderCostOneLookUpEach) {
    GroupChat friends{.id = "g1", .name = "Friends", .members = {{.name = "Bob", .number = 2002}}};
    deliver(server::GroupChats{.list = {friends}});
    client->groupChats().setGroupChatLines({{"g1", {}}});
    const auto line = [](int64_t seq, std::string id) -> ServerMessage {
        return server::GroupChatMessageMessage{.message = GroupChatMessage{
                                                   .id = std::move(id),
                                                   .seq = seq,
                                                   .chat = "g1",
                                                   .kind = "message",
                                                   .from = "Bob",
                                                   .fromNumber = 2002,
                                                   .text = "again",
                                                   .at = 1'700'000'000'000 + seq,
                                               }};
    };
    constexpr int held = static_cast<int>(KeptLines::keptLines);
    flood([&](int i) { return line(2 * (i + 1), "m" + std::to_string(i)); }, held);

    const auto before = processorTime();
    // Half fill the gaps from the newest down, half repeat shown numbers under new ids.
    constexpr int lines = 3'000;
    flood(
        [&](int i) {
            return i % 2 == 0 ? line(2 * held - 1 - i, "gap" + std::to_string(i))
                              : line(2 * held - 2 * (i % held), "again" + std::to_string(i));
        },
        lines);
    EXPECT_LT(processorTime() - before, costBound);

    const std::vector<ChatLine>& shown = client->groupChats().linesOf("g1");
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.size(), KeptLines::keptLines + KeptLines::trimmedLines);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                               [](const ChatLine& a, const ChatLine& b) { return *a.seq < *b.seq; }));
    EXPECT_TRUE(std::adjacent_find(shown.begin(), shown.end(),
                                   [](const ChatLine& a, const ChatLine& b) { return a.seq == b.seq; }) ==
                shown.end())
        << "a number repeated under a new id was shown twice";
    EXPECT_EQ(shown.back().seq, 2 * held);
}

// The member's own lines to new names and new names typing: the conversations, read marks and typers
// held stay at the keeping rule's bound.
TEST_F(SessionFloodsTest, OwnLinesToNewNamesAndNewTypersStayBounded) {
    flood([](int i) -> ServerMessage {
        return server::SentIM{.to = nameOf(i), .text = "hi", .id = "s" + std::to_string(i), .at = 1'000 + i};
    });
    const Conversations& talks = client->conversations();
    // Let go at the end of the event-loop turn.
    EXPECT_TRUE(eventually([&] { return talks.conversations().size() <= Conversations::keptUnseen; }));
    EXPECT_TRUE(talks.conversations().contains(newest));
    EXPECT_EQ(talks.markedRead().size(), kept);
    EXPECT_EQ(talks.markedRead().valueOr(newest, 0), 1'000 + floodSize - 1);

    flood([](int i) -> ServerMessage { return server::Typing{.from = nameOf(i), .isTyping = true}; });
    EXPECT_EQ(talks.typing().size(), kept);
    EXPECT_TRUE(talks.typing().contains(newest));
    EXPECT_FALSE(talks.typing().contains("flood 0"));
    EXPECT_LE(talks.conversations().size(), Conversations::keptUnseen + kept + 1)
        << "a conversation whose peer types is kept, so the typers bound it too";
}

// Challenges under new ids, each accepted at once, wait for their tables: the newest are kept, and one
// let go ends with nothing left of it.
TEST_F(SessionFloodsTest, ChallengesAcceptedUnderNewIDsKeepTheNewest) {
    const auto id = [](int n) { return "c" + std::to_string(n); };
    flood([&](int i) -> ServerMessage {
        if (i % 2 == 1) {
            return server::ChallengeUpdate{.id = id(i / 2), .state = ChallengeState::accepted};
        }
        return server::Challenged{.id = id(i / 2),
                                  .from = nameOf(i / 2),
                                  .fromNumber = 5'000 + i / 2,
                                  .app = "chess",
                                  .game = "blitz",
                                  .gameName = "Blitz",
                                  .expiresAt = 1'900'000'000'000};
    });
    const ChallengeGames& games = client->apps().challengeGames();
    EXPECT_EQ(games.size(), kept);
    EXPECT_TRUE(games.contains(id(floodSize / 2 - 1)));
    EXPECT_FALSE(games.contains(id(0)));
    EXPECT_TRUE(client->apps().challengeInvites().empty());
}

// Encrypted IMs stay with the server while encryption can't run; each conversation hears so once,
// and the names told are kept by the same rule.
TEST_F(SessionFloodsTest, EncryptedIMsFromNewSendersWhileEncryptionIsntRunningStayBounded) {
    ASSERT_FALSE(client->encryption().running());
    flood([](int i) -> ServerMessage {
        return server::EncryptedIM{.message = E2EMessage{.id = "e" + std::to_string(i),
                                                         .at = 1'000,
                                                         .from = nameOf(i),
                                                         .fromNumber = 5'000 + i,
                                                         .to = "Ada",
                                                         .toNumber = 1}};
    });
    EXPECT_TRUE(eventually(
        [&] { return client->conversations().conversations().size() <= Conversations::keptUnseen; }));
    const std::vector<ChatLine>& told = client->conversations().linesOf(newest);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].text, "Encrypted messages with " + nameOf(floodSize - 1) +
                                " are waiting until encryption runs on this computer.");
    EXPECT_TRUE(server.receivedOf<client::AckEncrypted>().empty());
}

// Rooms' people lists for new rooms, a room the member is in renamed on and on, and profiles pushed
// under one name with a new number each time (a stranger's and the member's own): each keeps the
// newest, and what the member looks at now stays whole.
TEST_F(SessionFloodsTest, PeopleListsWalksAndProfilesOfNamesTheServerMakesUpStayBounded) {
    flood([](int i) -> ServerMessage {
        return server::RoomPeopleMessage{.room = nameOf(i), .people = RoomPeople{.allowed = {"Bob"}}};
    });
    EXPECT_EQ(client->rooms().roomPeople().size(), kept);
    EXPECT_EQ(client->rooms().roomPeople().valueOr(newest, {}).allowed, std::vector<std::string>{"Bob"});

    server.addRoom("Tea Room");
    client->rooms().join("Tea Room");
    ASSERT_TRUE(eventually([&] { return client->rooms().rooms().contains("tea room"); }));
    flood([](int i) -> ServerMessage {
        return server::RoomRenamed{.from = i == 0 ? "Tea Room" : nameOf(i - 1), .to = nameOf(i)};
    });
    EXPECT_EQ(client->rooms().walkedTo().size(), kept);
    EXPECT_TRUE(client->rooms().rooms().contains(newest));
    EXPECT_EQ(client->rooms().currentRoomKey(lowercased(nameOf(floodSize - 2))), newest);

    flood([](int i) -> ServerMessage {
        return server::ProfileMessage{
            .info = Profile{.name = i % 2 == 0 ? "Mallory" : "Ada", .number = 50'000 + i, .about = "pushed"}};
    });
    const Profiles& profiles = client->buddyList().profiles();
    EXPECT_LE(profiles.size(), 2 * BuddyList::unaskedProfilesKept + 2)
        << "a profile stayed behind under each number the name was given";
    EXPECT_EQ(profiles.at("mallory").number, 50'000 + floodSize - 2);
    EXPECT_EQ(profiles.at("ada").number, 50'000 + floodSize - 1);
    EXPECT_TRUE(profiles.contains(std::to_string(50'000 + floodSize - 1)));
}

// A stranger renamed on and on: their conversation follows to the newest name, and the links from
// the names before it are kept by the keeping rule. Each rename costs what it moves, not a copy of
// every link kept.
TEST_F(SessionFloodsTest, AConversationRenamedOnAndOnKeepsTheNewestLinks) {
    constexpr int64_t number = 9'000;
    deliver(server::Im{.from = nameOf(0), .text = "hi", .id = "r0", .fromNumber = number});
    const auto before = processorTime();
    flood(
        [](int i) -> ServerMessage {
            return server::Renamed{.number = number, .from = nameOf(i), .to = nameOf(i + 1)};
        },
        floodSize - 1);
    EXPECT_LT(processorTime() - before, 2 * costBound);
    const Conversations& talks = client->conversations();
    EXPECT_EQ(talks.renamedKeys().size(), kept);
    EXPECT_EQ(talks.currentKey(lowercased(nameOf(floodSize - 2))), newest);
    EXPECT_EQ(talks.renamedName(newest), nameOf(floodSize - 1));
    EXPECT_TRUE(talks.conversations().contains(newest));
}

// A server changing the groups to a new name each time, with a presence for it: the buddy list holds
// the names grouped now and the server's list, not every name ever grouped.
TEST_F(SessionFloodsTest, GroupsOfEverNewBuddiesLeaveOnlyTheBuddiesGroupedNow) {
    deliver(server::Buddies{.list = {Presence{.name = "Grace", .status = Status::online}}});
    flood(
        [](int i) -> ServerMessage {
            if (i % 2 == 0) {
                return server::BuddyGroups{
                    .list = {BuddyGroup{.name = "Friends", .members = {nameOf(i / 2)}}}};
            }
            return server::PresenceMessage{.buddy =
                                               Presence{.name = nameOf(i / 2), .status = Status::online}};
        },
        2 * floodSize);
    const Buddies& buddies = client->buddyList().buddies();
    EXPECT_EQ(buddies.size(), 2U);
    EXPECT_TRUE(buddies.contains("grace")) << "the server's own list stays";
    EXPECT_TRUE(buddies.contains(newest));
}

} // namespace
} // namespace velmorin
