// The models announce what changed: one conversation's rows, one buddy's key. A window follows those
// and reads nothing else; the whole-collection signals are left for whole replacements.
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/tests/signed_on_session.hpp"

#include <QSignalSpy>

namespace velmorin {
namespace {

using testing::eventually;

// Each test puts spies on the signals of one model, drives that model, and compares what was
// emitted with the short strings built here. The whole-collection spy sits beside the narrow ones,
// so an update that falls back to announcing everything fails the test even when the data is
// right.
class ModelChangeSignals : public testing::SignedOnSession {
protected:
    // "key first-last" per signal.
    static std::vector<std::string> rows(const QSignalSpy& spy) {
        std::vector<std::string> seen;
        for (const QList<QVariant>& call : spy) {
            // The signal needs a string key and two row numbers, in that order. QVariant hands
            // back a default value when the type doesn't fit, so a signal with another first
            // argument would show up here as an empty key, not as an error.
            seen.push_back(call[0].value<std::string>() + " " + std::to_string(call[1].toInt()) + "-" +
                           std::to_string(call[2].toInt()));
        }
        return seen;
    }
    static std::string numbered(const char* stem, std::size_t n) { return stem + std::to_string(n); }
    // Reads the first argument alone, so it serves signals that carry a key and nothing else as
    // well as those with more behind it. The order is that of emission.
    static std::vector<std::string> keys(const QSignalSpy& spy) {
        std::vector<std::string> seen;
        for (const QList<QVariant>& call : spy) {
            seen.push_back(call[0].value<std::string>());
        }
        return seen;
    }
};

TEST_F(ModelChangeSignals, IMsAreRowsOfTheirConversationAndTheAnswerChangesTheSentRow) {
    Conversations& talks = client->conversations();
    QSignalSpy whole(&talks, &Conversations::conversationsChanged);
    QSignalSpy added(&talks, &Conversations::conversationAdded);
    QSignalSpy appended(&talks, &Conversations::linesAppended);
    QSignalSpy changed(&talks, &Conversations::linesChanged);
    // The checks below follow with no wait, so they rely on deliver having run the messages
    // through the models by the time it returns.
    deliver({server::Im{.from = "Grace", .text = "one", .id = "g1", .at = 1'700'000'000'000},
             server::Im{.from = "Grace", .text = "two", .id = "g2", .at = 1'700'000'000'001},
             server::Im{.from = "Bob", .text = "hi", .id = "b1", .at = 1'700'000'000'002}});
    // Grace wrote twice but her conversation is added once. The keys are the names in lower case,
    // which is how the models look up a conversation.
    EXPECT_EQ(keys(added), (std::vector<std::string>{"grace", "bob"}));
    // Rows count from 0 within their own conversation, so Bob's first line is row 0 although two
    // lines came before it. Grace's two lines are announced singly and not joined into 0-1.
    EXPECT_EQ(rows(appended), (std::vector<std::string>{"grace 0-0", "grace 1-1", "bob 0-0"}));

    // The member's own line shows at once; the server's answer changes that row only.
    server.addAccount("Grace", "hopper");
    // The account has to exist before this line goes out, so that the server has someone to
    // deliver to and answers with an identifier.
    talks.sendIM("Grace", "three", {});
    EXPECT_EQ(rows(appended).back(), "grace 2-2");
    // The answer comes over the loopback connection, so it needs the event loop to turn; the
    // appended row above was there without waiting.
    ASSERT_TRUE(eventually([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(rows(changed), std::vector<std::string>{"grace 2-2"});
    // The identifier is filled in on the row already shown. A second row for the same line would
    // have broken the check on 2-2 or left this one empty.
    EXPECT_TRUE(talks.linesOf("grace")[2].serverID.has_value());
    EXPECT_EQ(whole.count(), 0);

    // Sign-off ends no talk of the account; another account's sign-on replaces them whole.
    client->signOff();
    EXPECT_EQ(whole.count(), 0);
    server.addAccount("Bea", "pass");
    client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Bea", .password = "pass"});
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    // One signal stands for the whole exchange of accounts, and Ada's or anyone else's talks must
    // be gone by then: the next check finds no conversation left.
    EXPECT_EQ(whole.count(), 1);
    EXPECT_TRUE(talks.conversations().empty());
}

TEST_F(ModelChangeSignals, ALineChangedOrReplacedNamesItsConversation) {
    Conversations& talks = client->conversations();
    talks.appendLine("grace", ChatLine::system("first"));
    talks.appendLine("grace", ChatLine::system("second"));
    // The spies start after the two lines are in, so they hold only what the changes below emit.
    QSignalSpy changed(&talks, &Conversations::linesChanged);
    QSignalSpy replaced(&talks, &Conversations::linesReplaced);
    QSignalSpy whole(&talks, &Conversations::conversationsChanged);
    const QUuid first = talks.linesOf("grace")[0].id;
    EXPECT_TRUE(talks.changeLine("grace", first, [](ChatLine& line) { line.text = "first, changed"; }));
    // A change reports whether it found its row. An identifier that no line has, and a real one
    // looked for in the wrong conversation, both return false, and the check on the single 0-0
    // shows that neither emitted anything.
    EXPECT_FALSE(talks.changeLine("grace", QUuid::createUuid(), [](ChatLine&) {}));
    EXPECT_FALSE(talks.changeLine("nobody", first, [](ChatLine&) {}));
    EXPECT_EQ(rows(changed), std::vector<std::string>{"grace 0-0"});
    // This hands over the whole vector, and erasing the first line moves the rest up a row. Row
    // numbers a window remembered no longer hold, so the conversation is announced as replaced and
    // not as a range of changed rows.
    talks.changeLines("grace", [](std::vector<ChatLine>& lines) { lines.erase(lines.begin()); });
    EXPECT_EQ(keys(replaced), std::vector<std::string>{"grace"});
    EXPECT_EQ(talks.linesOf("grace").size(), 1U);
    EXPECT_EQ(whole.count(), 0);
}

TEST_F(ModelChangeSignals, AFloodOfOneSendersLinesKeepsItsNewestInMemoryAndLogsEveryOne) {
    Conversations& talks = client->conversations();
    QSignalSpy replaced(&talks, &Conversations::linesReplaced);
    // Enough for exactly two trims: the list may grow by trimmedLines beyond keptLines before a
    // batch goes, and after two batches of that size keptLines + 10 remain, which lies within the
    // bounds checked below.
    constexpr std::size_t sent = Conversations::keptLines + 2 * Conversations::trimmedLines + 10;
    std::vector<ServerMessage> flood;
    for (std::size_t i = 0; i < sent; ++i) {
        // Every line needs its own identifier, since a repeated one is dropped as a duplicate and
        // the counts below would fall short.
        flood.push_back(server::Im{.from = "Mallory",
                                   .text = numbered("line ", i),
                                   .id = numbered("m-", i),
                                   .at = 1'700'000'000'000 + static_cast<int64_t>(i)});
    }
    deliver(flood);
    const std::vector<ChatLine>& kept = talks.linesOf("mallory");
    EXPECT_GE(kept.size(), Conversations::keptLines);
    // The upper bound is strict: reaching keptLines + trimmedLines is already the point at which a
    // batch must have gone.
    EXPECT_LT(kept.size(), Conversations::keptLines + Conversations::trimmedLines);
    EXPECT_EQ(kept.back().text, numbered("line ", sent - 1));
    EXPECT_EQ(replaced.count(), 2) << "the oldest go a batch at a time";
    EXPECT_EQ(keys(replaced).front(), "mallory");
    EXPECT_EQ(logs->imLines.size(), sent) << "the chat log keeps every line";

    // A repeat of a kept line is dropped; the identifiers of the lines let go are let go with them.
    const std::size_t before = kept.size();
    // The text and the time are new and only the identifier repeats, so this shows that the
    // identifier alone decides what counts as a duplicate.
    deliver(server::Im{
        .from = "Mallory", .text = "again", .id = numbered("m-", sent - 1), .at = 1'700'000'100'000});
    EXPECT_EQ(talks.linesOf("mallory").size(), before);
    // The first line went with the trimmed batches, so its identifier must be gone too; otherwise
    // the set of identifiers would keep growing while the lines stay bounded.
    EXPECT_FALSE(talks.holdsServerID("mallory", "m-0"));
    EXPECT_TRUE(talks.holdsServerID("mallory", numbered("m-", sent - 1)));
}

TEST_F(ModelChangeSignals, APresenceIsOneBuddysKeyAndTheListIsAWholeReplacement) {
    BuddyList& buddies = client->buddyList();
    QSignalSpy whole(&buddies, &BuddyList::buddiesChanged);
    QSignalSpy one(&buddies, &BuddyList::buddyChanged);
    QSignalSpy groups(&buddies, &BuddyList::groupsChanged);
    // Of these five messages the list gives the one whole replacement, and only Bo going away and
    // Cy coming online give a key.
    deliver({server::Buddies{.list = {{.name = "Ann", .status = Status::online},
                                      {.name = "Bo", .status = Status::offline},
                                      {.name = "Cy", .status = Status::offline}}},
             server::PresenceMessage{.buddy = {.name = "Bo", .status = Status::away}},
             // The same again changes nothing, and nor does a name not on the list.
             server::PresenceMessage{.buddy = {.name = "Bo", .status = Status::away}},
             server::PresenceMessage{.buddy = {.name = "Zed", .status = Status::online}},
             server::PresenceMessage{.buddy = {.name = "Cy", .status = Status::online}}});
    EXPECT_EQ(whole.count(), 1);
    EXPECT_EQ(keys(one), (std::vector<std::string>{"bo", "cy"}));
    EXPECT_EQ(groups.count(), 0);

    // The name is given in another case than the list has it, and the signal still carries the
    // lower-case key.
    buddies.dropBuddy("ANN");
    EXPECT_EQ(keys(one).back(), "ann");
    deliver(server::Renamed{.number = 5, .from = "Cy", .to = "Cyd"});
    // A rename announces the old key and then the new one, so whatever follows either of them
    // hears of it.
    EXPECT_EQ(keys(one), (std::vector<std::string>{"bo", "cy", "ann", "cy", "cyd"}));
    EXPECT_EQ(whole.count(), 1);
}

// An IM window follows its own peer's number and typing; another's leave it alone.
TEST_F(ModelChangeSignals, ANumberOrATypingNoticeNamesItsPeer) {
    BuddyList& buddies = client->buddyList();
    Conversations& talks = client->conversations();
    QSignalSpy allNumbers(&buddies, &BuddyList::numbersChanged);
    QSignalSpy number(&buddies, &BuddyList::numberChanged);
    QSignalSpy allTyping(&talks, &Conversations::typingChanged);
    QSignalSpy typing(&talks, &Conversations::peerTypingChanged);
    // Bob's typing notice comes twice, but the second changes nothing and isn't announced, which
    // is why his key appears once below. Grace's number arrives with her IM.
    deliver({server::Im{.from = "Grace", .text = "hi", .id = "g1", .fromNumber = 7},
             server::Typing{.from = "Bob", .isTyping = true}, server::Typing{.from = "Bob", .isTyping = true},
             server::Typing{.from = "Grace", .isTyping = true}});
    EXPECT_EQ(keys(number), std::vector<std::string>{"grace"});
    EXPECT_EQ(keys(typing), (std::vector<std::string>{"bob", "grace"}));
    EXPECT_EQ(allNumbers.count(), 0);
    EXPECT_EQ(allTyping.count(), 0);
}

// What waits for the member's answer (invitations to group chats, game challenges, prop offers) is
// changed in place and announced by the one entry that came or went, and bounded: a server piling them
// up gets the newest kept and the oldest let go and counted, never the one on screen, and an answer
// makes room again.
TEST_F(ModelChangeSignals, GroupChatInvitationsWaitInABoundedListAnnouncedOneByOne) {
    GroupChats& chats = client->groupChats();
    QSignalSpy whole(&chats, &GroupChats::groupChatInvitesChanged);
    QSignalSpy one(&chats, &GroupChats::groupChatInviteChanged);
    const auto invite = [](std::size_t n, const char* from) {
        return server::GroupChatInvite{.chat = {.id = numbered("g", n), .name = "Chat"}, .from = from};
    };
    std::vector<ServerMessage> flood;
    // Five more than fit, numbered from 0: g0 to g4 have to go, which leaves g5 at the front and
    // the bound plus 4 at the back.
    for (std::size_t n = 0; n < GroupChats::maxWaitingInvites + 5; ++n) {
        flood.push_back(invite(n, "Bob"));
    }
    deliver(flood);
    ASSERT_EQ(chats.groupChatInvites().size(), GroupChats::maxWaitingInvites);
    EXPECT_EQ(chats.groupChatInvites().front().id(), "g5");
    EXPECT_EQ(chats.groupChatInvites().back().id(), numbered("g", GroupChats::maxWaitingInvites + 4));
    EXPECT_EQ(chats.invitesLetGo(), 5U);
    // Each arrival plays its sound, including the five that were let go later.
    EXPECT_EQ(sounds->played.size(), GroupChats::maxWaitingInvites + 5);
    const std::vector<std::string> floodAnnounced = keys(one);
    // An entry let go is announced under the same key as when it came, so a follower must look at
    // the list to learn which of the two happened.
    EXPECT_EQ(std::count(floodAnnounced.begin(), floodAnnounced.end(), "g0"), 2) << "in, then let go";

    // One already waiting may still be renewed, and moves to the end with its new inviter.
    deliver(invite(5, "Cy"));
    EXPECT_EQ(chats.groupChatInvites().back().id(), "g5");
    EXPECT_EQ(chats.groupChatInvites().back().from, "Cy");
    // The list was full, yet the renewal lets nobody go, because it takes the place of its own
    // earlier entry.
    EXPECT_EQ(chats.groupChatInvites().size(), GroupChats::maxWaitingInvites);
    EXPECT_EQ(chats.invitesLetGo(), 5U);

    // An answer, a join and a leave each take theirs out and make room for one more.
    chats.answerGroupChatInvite("g6", false);
    deliver({server::GroupChatState{.chat = {.id = "g7", .name = "Chat"}},
             server::GroupChatLeft{.chat = "g8"}, invite(100, "Bob")});
    // Three went out (g6 answered, g7 joined, g8 left) and g100 came in, so the list is two short
    // of full.
    EXPECT_EQ(chats.groupChatInvites().size(), GroupChats::maxWaitingInvites - 2);
    EXPECT_EQ(chats.groupChatInvites().back().id(), "g100");
    const std::vector<std::string> announced = keys(one);
    // The tail reads in the order of events: the renewal, the answer, the join, the leave and the
    // new arrival.
    EXPECT_EQ(std::vector<std::string>(announced.end() - 5, announced.end()),
              (std::vector<std::string>{"g5", "g6", "g7", "g8", "g100"}));
    EXPECT_EQ(whole.count(), 0);

    // The server's whole list is bounded the same way.
    server::GroupChats list;
    for (std::size_t n = 0; n < GroupChats::maxWaitingInvites + 5; ++n) {
        list.invitations.push_back({.id = numbered("h", n), .name = "Chat"});
    }
    deliver(list);
    EXPECT_EQ(chats.groupChatInvites().size(), GroupChats::maxWaitingInvites);
    EXPECT_EQ(chats.groupChatInvites().front().id(), "h5");
    // Still five and not ten: what the list had beyond the bound isn't added to the count from the
    // flood.
    EXPECT_EQ(chats.invitesLetGo(), 5U);
    EXPECT_EQ(whole.count(), 1);
}

TEST_F(ModelChangeSignals, ChallengesWaitInABoundedListAnnouncedOneByOne) {
    Apps& apps = client->apps();
    QSignalSpy whole(&apps, &Apps::challengeInvitesChanged);
    QSignalSpy one(&apps, &Apps::challengeInviteChanged);
    QSignalSpy game(&apps, &Apps::challengeGameChanged);
    const auto challenge = [](std::size_t n) {
        return server::Challenged{.id = numbered("c", n),
                                  .from = numbered("Player", n),
                                  .fromNumber = 500 + static_cast<int64_t>(n),
                                  .app = "chess",
                                  .game = "blitz",
                                  .gameName = "Blitz",
                                  .expiresAt = 1'900'000'000'000};
    };
    std::vector<ServerMessage> flood;
    for (std::size_t n = 0; n < Apps::maxWaitingChallenges + 5; ++n) {
        flood.push_back(challenge(n));
    }
    deliver(flood);
    ASSERT_EQ(apps.challengeInvites().size(), Apps::maxWaitingChallenges);
    // The one on the sheet stays; the oldest after it were let go, the newest kept.
    EXPECT_EQ(apps.challengeInvites().front().id, "c0");
    // Here the front is spared, unlike with the group chat invitations: c1 to c5 went in its
    // stead, so c6 follows c0.
    EXPECT_EQ(apps.challengeInvites()[1].id, "c6");
    EXPECT_EQ(apps.challengeInvites().back().id, numbered("c", Apps::maxWaitingChallenges + 4));
    EXPECT_EQ(apps.challengeInvitesLetGo(), 5U);
    // A challenge also opens a conversation with its sender, under the lower-case name.
    EXPECT_TRUE(
        client->conversations().conversations().contains(numbered("player", Apps::maxWaitingChallenges + 4)));
    EXPECT_EQ(sounds->played.size(), Apps::maxWaitingChallenges + 5);

    // An answer and the server's news of one make room; a news of one never heard of changes nothing.
    apps.answerChallenge(apps.challengeInvites().front(), true);
    deliver({server::ChallengeUpdate{.id = "c7", .state = ChallengeState::expired},
             server::ChallengeUpdate{.id = "c999", .state = ChallengeState::expired}, challenge(200)});
    // c0 was answered and c7 expired, then c200 came in: two out and one in. The unknown c999
    // counts for nothing and is missing from the announcements below.
    EXPECT_EQ(apps.challengeInvites().size(), Apps::maxWaitingChallenges - 1);
    EXPECT_EQ(apps.challengeInvites().front().id, "c6");
    EXPECT_EQ(apps.challengeInvites().back().id, "c200");
    // The expired challenge leaves the games as well as the waiting list.
    EXPECT_FALSE(apps.challengeGames().contains("c7"));
    const std::vector<std::string> announced = keys(one);
    EXPECT_EQ(std::vector<std::string>(announced.end() - 3, announced.end()),
              (std::vector<std::string>{"c0", "c7", "c200"}));
    EXPECT_EQ(keys(game).back(), "c200");
    EXPECT_EQ(whole.count(), 0);
}

TEST_F(ModelChangeSignals, AFloodOfRoomLinesKeepsTheNewestInMemoryAndLogsEveryOne) {
    // The member has to be in the room before the flood, since its lines are kept in that room's
    // log.
    deliver(
        server::RoomState{.room = {.name = "Den", .category = "Chat", .scene = "lobby"}, .occupants = {}});
    Rooms& rooms = client->rooms();
    QSignalSpy replaced(&rooms, &Rooms::linesReplaced);
    constexpr std::size_t sent = KeptLines::keptLines + 2 * KeptLines::trimmedLines + 10;
    std::vector<ServerMessage> flood;
    for (std::size_t i = 0; i < sent; ++i) {
        flood.push_back(server::Said{.room = "Den",
                                     .from = "Mallory",
                                     .text = numbered("line ", i),
                                     .id = numbered("s-", i),
                                     .at = 1'700'000'000'000 + static_cast<int64_t>(i)});
    }
    deliver(flood);
    const std::vector<ChatLine>& kept = rooms.rooms().at("den").log;
    EXPECT_GE(kept.size(), KeptLines::keptLines);
    EXPECT_LT(kept.size(), KeptLines::keptLines + KeptLines::trimmedLines);
    // The newest, in order, with none missing between them.
    for (std::size_t row = 0; row < kept.size(); ++row) {
        ASSERT_EQ(kept[row].text, numbered("line ", sent - kept.size() + row));
    }
    EXPECT_EQ(keys(replaced), (std::vector<std::string>{"den", "den"}));
    EXPECT_EQ(logs->roomLines.size(), sent + 1) << "the chat log keeps every line, the welcome too";
}

TEST_F(ModelChangeSignals, PropOffersWaitInABoundedListAnnouncedOneByOne) {
    const RoomInfo den{.name = "Den", .category = "Chat", .scene = "lobby"};
    deliver(server::RoomState{.room = den, .occupants = {}});
    Rooms& rooms = client->rooms();
    QSignalSpy whole(&rooms, &Rooms::propOffersChanged);
    QSignalSpy one(&rooms, &Rooms::propOfferChanged);
    // An offer in a room the member is not in could never be answered.
    deliver(server::PropOffered{.room = "Attic", .from = "Sam", .emoji = "a"});
    EXPECT_TRUE(rooms.propOffers().empty());

    std::vector<ServerMessage> flood;
    for (std::size_t n = 0; n < Rooms::maxWaitingOffers + 5; ++n) {
        // The room is written in lower case here and as Den elsewhere; both reach the same room.
        flood.push_back(server::PropOffered{.room = "den", .from = numbered("Giver", n), .emoji = "b"});
    }
    deliver(flood);
    ASSERT_EQ(rooms.propOffers().size(), Rooms::maxWaitingOffers);
    // The first, which its room's window asks about, stays; the oldest after it were let go.
    EXPECT_EQ(rooms.propOffers().front().from, "Giver0");
    EXPECT_EQ(rooms.propOffers()[1].from, "Giver6");
    EXPECT_EQ(rooms.propOffers().back().from, numbered("Giver", Rooms::maxWaitingOffers + 4));
    EXPECT_EQ(rooms.propOffersLetGo(), 5U);
    // The offer from the Attic played no sound, or there would be one more.
    EXPECT_EQ(sounds->played.size(), Rooms::maxWaitingOffers + 5);
    EXPECT_EQ(one.count(), static_cast<int>(Rooms::maxWaitingOffers + 10)) << "each in, five let go";

    // The identifier is copied out first, because declining removes the entry it is read from.
    const QUuid first = rooms.propOffers().front().id;
    rooms.declineProp(first);
    deliver(server::PropOffered{.room = "Den", .from = "Late", .emoji = "c"});
    EXPECT_EQ(rooms.propOffers().size(), Rooms::maxWaitingOffers);
    EXPECT_EQ(rooms.propOffers().back().from, "Late");
    // The last signal is Late's arrival, so the one before it belongs to the declined offer. This
    // signal carries a QUuid, which is why it is read directly and not through keys.
    EXPECT_EQ(one.at(one.count() - 2)[0].value<QUuid>(), first);
    EXPECT_EQ(whole.count(), 0);
}

} // namespace
} // namespace velmorin
