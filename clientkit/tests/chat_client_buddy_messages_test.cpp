// The buddy list, presence, profile and account messages as the server pushes them to a signed-on session.
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/records/record_texts.hpp"
#include "clientkit/tests/outside_pieces.hpp"
#include "clientkit/tests/session_test_fixture.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {
namespace {

using testing::eventually;
using testing::LoopbackServer;

// Plays the server to a signed-on client and checks what its buddy list, account and operator
// models hold after each push, and which sounds were played. A test starts a loopback server,
// signs a client on to it, pushes messages and then reads the models. The checks stand right
// behind deliver, so they rely on it returning once the client has handled the message; a flood
// goes out by plain sends with one deliver or wait behind it. The recorded sounds and network
// calls add up over a test, so a test either clears them or expects running totals.
class BuddyMessagesTest : public testing::SessionTest {};

Presence presence(const std::string& name, Status status, std::optional<int64_t> number = std::nullopt) {
    return Presence{.name = name, .number = number, .status = status};
}

TEST_F(BuddyMessagesTest, PresenceChangesOpenAndCloseTheDoor) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    // Listed in a group without a presence yet: the first presence counts as an arrival.
    deliver(
        server, *client,
        server::BuddyGroups{.list = {{.name = "Friends", .members = {"unknown ARRIVES offline", "BOB"}}}});
    struct Step {
        const char* name;
        Status status;
        std::vector<SoundEvent> sounds;
    };
    // The steps build on each other. The door opens when a buddy goes from offline or not yet seen
    // to any other status, and closes on the way back to offline; online to away and back is
    // silent. Idle counts as being there, so the last step opens the door again after the offline
    // one.
    const Step steps[] = {
        {"Unknown arrives offline", Status::offline, {}},
        {"Bob", Status::online, {SoundEvent::doorOpen}},
        {"bob", Status::away, {}},
        {"BOB", Status::online, {}},
        {"Bob", Status::offline, {SoundEvent::doorClose}},
        {"Bob", Status::idle, {SoundEvent::doorOpen}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Cleared for each step, so that the expected sounds are that step's own and not a running
        // total.
        sounds->played.clear();
        deliver(server, *client, server::PresenceMessage{.buddy = presence(step.name, step.status, 7)});
        EXPECT_EQ(sounds->played, step.sounds);
        // The spelling changes from step to step, yet each presence must land in the one entry
        // under the lower-cased name; at() throws if that entry is missing.
        EXPECT_EQ(client->buddyList().buddies().at(unicode::lowercased(step.name)).status, step.status);
    }
}

// A server naming arbitrary members would otherwise grow the list, the numbers and the settings without end.
TEST_F(BuddyMessagesTest, APresenceForANameNotOnTheListChangesNothing) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    deliver(server, *client, server::Buddies{.list = {presence("Ann", Status::online, 3)}});
    // Held by value on purpose: a reference could follow the model's later changes, and the
    // comparisons below would then prove nothing.
    const KeyedNumber numbers = client->buddyList().numbers();
    const KeyedNumber known = client->buddyList().knownNumbers();
    sounds->played.clear();
    // The near misses matter: "Ann2" begins with a listed name, and "ann " differs from one by a
    // trailing space, which is not trimmed away to make it match.
    for (const char* stranger : {"Stranger", "Ann2", "ann "}) {
        deliver(server, *client, server::PresenceMessage{.buddy = presence(stranger, Status::online, 99)});
    }
    // Runs events still queued, so that a change put off to the event loop would have reached the
    // models and settings before they are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(client->buddyList().buddies().size(), 1U);
    EXPECT_EQ(client->buddyList().numbers(), numbers);
    EXPECT_EQ(client->buddyList().knownNumbers(), known);
    // value_or covers settings in which no numbers were ever stored; a missing map holds no
    // stranger either.
    EXPECT_FALSE(defaults->integerMap("knownNumbers").value_or(KeyedNumber{}).contains("stranger"));
    EXPECT_TRUE(sounds->played.empty());

    // Once the server lists the name, its presence counts.
    deliver(server, *client, server::BuddyGroups{.list = {{.name = "Work", .members = {"STRANGER"}}}});
    deliver(server, *client, server::PresenceMessage{.buddy = presence("Stranger", Status::online, 99)});
    // The presence refused earlier left no trace: this one is taken as the first, so the door
    // opens for it.
    EXPECT_EQ(client->buddyList().buddies().at("stranger").status, Status::online);
    EXPECT_EQ(client->buddyList().number("stranger"), 99);
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>{SoundEvent::doorOpen});
}

TEST_F(BuddyMessagesTest, ListsKeyedByLowerCasedNameKeepTheLaterEntry) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    deliver(server, *client,
            server::Buddies{.list = {presence("Bob", Status::online), presence("Cy", Status::away),
                                     presence("BOB", Status::away)}});
    // Three entries came in and two remain. The later "BOB" replaces "Bob" completely, spelling
    // and status alike.
    ASSERT_EQ(client->buddyList().buddies().size(), 2U);
    EXPECT_EQ(client->buddyList().buddies().at("bob").name, "BOB");
    EXPECT_EQ(client->buddyList().buddies().at("bob").status, Status::away);
    // A whole list arrives without door sounds, even though it holds people who are online; single
    // presences are what open the door.
    EXPECT_TRUE(sounds->played.empty());

    // A profile is found by its lower-cased name and by its member number.
    deliver(server, *client,
            server::ProfileMessage{.info = Profile{.name = "Bob", .number = 4207, .about = "hi"}});
    // One profile was delivered and fills two entries, "bob" and "4207", so the size of this map
    // is not a count of members.
    ASSERT_EQ(client->buddyList().profiles().size(), 2U);
    EXPECT_EQ(client->buddyList().profiles().at("bob").about, "hi");
    EXPECT_EQ(client->buddyList().profiles().at("4207").name, "Bob");
}

TEST_F(BuddyMessagesTest, ANewBuddyRequestSoundsOnce) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    const BuddyRequest bob{.name = "Bob", .number = 7};
    const BuddyRequest cy{.name = "Cy", .number = 8};
    struct Step {
        std::vector<BuddyRequest> list;
        // The running total after the step, since the sounds are not cleared between steps.
        std::size_t sounds;
    };
    // A sound comes when the new list holds a request the previous one lacked. Adding Cy raises
    // the total from 1 to 2, while repeating Bob's request, dropping it or emptying the list
    // leaves the total alone.
    const Step steps[] = {{{}, 0}, {{bob}, 1}, {{bob}, 1}, {{bob, cy}, 2}, {{cy}, 2}, {{}, 2}};
    for (const Step& step : steps) {
        deliver(server, *client, server::BuddyRequests{.list = step.list});
        EXPECT_EQ(client->buddyList().buddyRequests(), step.list);
        EXPECT_EQ(sounds->played.size(), step.sounds);
    }
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>(2, SoundEvent::imReceived));
}

TEST_F(BuddyMessagesTest, ADeclinedBuddyRequestLeavesTheListAndGroups) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    deliver(server, *client,
            server::Buddies{.list = {presence("Bob", Status::online), presence("Cy", Status::online)}});
    // Bob stands twice in one group under different spellings and once in another, so that a
    // removal that stops at the first match, or compares case, would show. Dee is in a group
    // without being in the buddies list, and must stay.
    const std::vector<BuddyGroup> groups{{.name = "Friends", .members = {"cy", "BOB", "dee", "bob"}},
                                         {.name = "Work", .members = {"Bob"}}};
    deliver(server, *client, server::BuddyGroups{.list = groups});
    EXPECT_EQ(client->buddyList().groups(), groups);

    // An accepted request changes neither groups nor buddies here and leaves no notice.
    deliver(server, *client, server::BuddyRequestAnswered{.name = "Bob", .number = 7, .accepted = true});
    EXPECT_EQ(client->buddyList().groups(), groups);
    EXPECT_EQ(client->buddyList().buddies().size(), 2U);
    EXPECT_FALSE(client->lastError());

    // The spelling matches none of the stored ones: the removal ignores case, while the notice
    // repeats the name just as the server wrote it.
    deliver(server, *client, server::BuddyRequestAnswered{.name = "bOb", .number = 7, .accepted = false});
    // Both spellings are gone and the order of the others is kept. "Work" stays as an empty group
    // instead of vanishing with its last member.
    EXPECT_EQ(client->buddyList().groups(),
              (std::vector<BuddyGroup>{{.name = "Friends", .members = {"cy", "dee"}},
                                       {.name = "Work", .members = {}}}));
    EXPECT_FALSE(client->buddyList().buddies().contains("bob"));
    EXPECT_EQ(client->lastError(), "bOb didn't accept your buddy request.");
}

// The name stands in the notice as a piece of its own, however it was made to look, so that a window cuts
// it alone and the session's words after it show: joined as one text, a 10,000-character name took them
// away.
TEST_F(BuddyMessagesTest, ADeclinedBuddyRequestKeepsTheNameAPieceOfItsOwn) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    // The names try a direction override, markup, a control character and great length, then a
    // line separator with an open isolate, then a lone zero-width space. Each must reach the
    // notice unchanged.
    for (const std::string& name :
         {std::string("Ev\u202Eil&<b>b</b>\u009C") + std::string(10'000, 'Q') + "QEND",
          std::string("Ada\u2028\u2066"), std::string("\u200B")}) {
        deliver(server, *client,
                server::BuddyRequestAnswered{.name = name, .number = 1099, .accepted = false});
        const std::optional<Sentence>& notice = client->lastErrorPieces();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text, name + " didn't accept your buddy request.");
        // Exactly one outside piece, equal to the whole name: the session's own words must not be
        // counted into it, nor the name split up.
        EXPECT_EQ(testing::outsidePieces(*notice), std::vector<std::string>{name});
        EXPECT_EQ(client->lastError(), notice->text);
    }
}

TEST_F(BuddyMessagesTest, OnlyALaterDeviceListAnnouncesANewDevice) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    const Device here{.id = "a", .client = "Velmorin", .platform = "linux", .current = true};
    const Device phone{.id = "b", .client = "Velmorin", .platform = "ios"};
    // The first list after signing on is the baseline. The phone is on it and is not the current
    // device, yet it raises no notice, because there is no earlier list to compare with.
    deliver(server, *client, server::Devices{.list = {here, phone}});
    EXPECT_FALSE(client->account().newDeviceNotice());
    EXPECT_TRUE(sounds->played.empty());

    // Two new ones: the one nearer the end is named; one marked current never is.
    const Device tablet{.id = "c", .client = "Velmorin", .platform = "ipados"};
    const Device laptop{.id = "d", .client = "Velmorin", .platform = "mac"};
    const Device reconnected{.id = "e", .client = "Velmorin", .platform = "linux", .current = true};
    // Against the earlier ids a and b, the new ones are c, d and e. The last, e, is marked current
    // and is passed over, so d is named. Two new devices still make one notice and one alert.
    deliver(server, *client, server::Devices{.list = {here, tablet, laptop, reconnected}});
    EXPECT_EQ(client->account().newDeviceNotice(),
              "Also signed on from " + shown(laptop) +
                  " just now. If that wasn't you, sign it off and change your password.");
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>{SoundEvent::alert});
    EXPECT_EQ(client->account().devices().size(), 4U);

    // Cleared by hand, so that a notice found after the next list could not be the old one.
    client->account().setNewDeviceNotice(std::nullopt);
    // The laptop is known from the previous list, and the new id f is marked current, so nothing
    // is announced and the alert count stays at 1.
    deliver(server, *client, server::Devices{.list = {here, laptop, Device{.id = "f", .current = true}}});
    EXPECT_FALSE(client->account().newDeviceNotice());
    EXPECT_EQ(sounds->played.size(), 1U);
}

TEST_F(BuddyMessagesTest, HostMessagesGrowOnlyALoadedInboxConversation) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    // Loads a talk for bob alone. Cy has none, so the push for Cy must not create one.
    client->operators().setHostChats({{"bob", {HostMessage{.id = 1, .text = "help"}}}});
    deliver(server, *client, server::HostMessageMessage{.member = "Cy", .message = HostMessage{.id = 2}});
    deliver(server, *client,
            server::HostMessageMessage{.member = "BOB", .message = HostMessage{.id = 1, .text = "again"}});
    deliver(server, *client,
            server::HostMessageMessage{.member = "Bob", .message = HostMessage{.id = 3, .text = "ok"}});
    // Of the three pushes one is added. The repeated id 1 is dropped even though its text differs,
    // so "help" stands, and id 3 follows it.
    ASSERT_EQ(client->operators().hostChats().size(), 1U);
    const auto& chat = client->operators().hostChats().at("bob");
    ASSERT_EQ(chat.size(), 2U);
    EXPECT_EQ(chat[0].text, "help");
    EXPECT_EQ(chat[1].text, "ok");
}

// Pushes for talks no window has opened are kept for the members heard of last, each by the lines'
// bound, and join their talk when it opens; a member heard of too long ago has only what the server loads.
TEST_F(BuddyMessagesTest, HostMessagesForUnopenedTalksWaitForTheNewestMembers) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    Operators& operators = client->operators();
    // 200 members more than are remembered, so the earliest ones, m0 among them, must be pushed
    // out by the later ones.
    const int members = static_cast<int>(HeardHostMessages::most) + 200;
    for (int i = 0; i < members; ++i) {
        server.send("Ada", server::HostMessageMessage{.member = "M" + std::to_string(i),
                                                      .message = HostMessage{.id = i, .at = 5}});
    }
    for (int i = 0; i < 1'000; ++i) {
        server.send("Ada", server::HostMessageMessage{
                               .member = "Cy", .message = HostMessage{.id = 10'000 + i, .at = 10 + i}});
    }
    // Repeats the first id sent for Cy, under another case of the name. Being the last message, it
    // also makes sure that the sends before it have been handled when the checks begin.
    deliver(server, *client,
            server::HostMessageMessage{.member = "cy", .message = HostMessage{.id = 10'000, .at = 10}});
    EXPECT_TRUE(operators.hostChats().empty());
    EXPECT_LE(operators.state().heardHost.byMember.size(), HeardHostMessages::most);

    // m0 was heard of first and is forgotten by now, so its talk opens with just the line handed
    // in.
    operators.openHostChat("m0", {HostMessage{.id = 99, .at = 1}});
    EXPECT_EQ(operators.hostChats().at("m0").size(), 1U);
    // The last of the numbered members is still remembered: its one pushed line joins the one
    // handed in, which makes 2.
    operators.openHostChat("m" + std::to_string(members - 1), {HostMessage{.id = 99, .at = 1}});
    EXPECT_EQ(operators.hostChats().at("m" + std::to_string(members - 1)).size(), 2U);
    operators.openHostChat("cy", {HostMessage{.id = 1, .at = 1}});
    const auto& cy = operators.hostChats().at("cy");
    EXPECT_LT(cy.size(), KeptLines::keptLines + KeptLines::trimmedLines);
    // The flood kept its newest line at the end; neither the repeated id 10'000 nor the older line
    // handed in at opening may come after it.
    EXPECT_EQ(cy.back().id, 10'999);
}

// 10,000 pushes into one open talk: each is one announcement of its own row (or of the talk trimmed),
// never a replacement of every talk, and the talk keeps its newest lines as every conversation does.
TEST_F(BuddyMessagesTest, AFloodOfHostMessagesAnnouncesEachAndKeepsTheNewestLines) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    Operators& operators = client->operators();
    // An empty talk still counts as loaded, so pushes for bob grow it. Cy's line has id 1, which
    // the last push to bob uses again.
    operators.setHostChats({{"bob", {}}, {"cy", {HostMessage{.id = 1}}}});
    int appended = 0;
    int replaced = 0;
    int everything = 0;
    QObject::connect(&operators, &Operators::hostMessageAppended, [&] { ++appended; });
    QObject::connect(&operators, &Operators::hostChatReplaced, [&] { ++replaced; });
    QObject::connect(&operators, &Operators::hostChatsChanged, [&] { ++everything; });
    constexpr int sent = 10'000;
    for (int i = 0; i < sent; ++i) {
        server.send("Ada",
                    server::HostMessageMessage{.member = "Bob", .message = HostMessage{.id = 100 + i}});
    }
    // Repeats of kept lines are the same lines.
    for (int i = sent - 10; i < sent; ++i) {
        server.send("Ada",
                    server::HostMessageMessage{.member = "bob", .message = HostMessage{.id = 100 + i}});
    }
    // Id 1 is known in Cy's talk but new in bob's, so it is added: a repeat is judged within one
    // talk.
    deliver(server, *client, server::HostMessageMessage{.member = "bob", .message = HostMessage{.id = 1}});
    // The ten repeats announce nothing, which leaves 10,001 announcements. With a trim at 750
    // lines and one every 250 after that, 500 lines stay after each: (10,001 - 500) / 250 gives 38
    // replacements, and the other 9,963 are appends.
    EXPECT_EQ(appended + replaced, sent + 1);
    // The talk is trimmed each time it reaches its bound: at 750 lines, then every 250 more.
    EXPECT_EQ(replaced, static_cast<int>((sent + 1 - KeptLines::keptLines) / KeptLines::trimmedLines));
    EXPECT_EQ(everything, 0);
    const auto& chat = operators.hostChats().at("bob");
    EXPECT_LT(chat.size(), KeptLines::keptLines + KeptLines::trimmedLines);
    EXPECT_EQ(chat.back().id, 1);
    // The line before the last is the flood's final one, id 10,099, so the repeats sent after it
    // did not move to the end.
    EXPECT_EQ(chat[chat.size() - 2].id, 100 + sent - 1);
    EXPECT_EQ(operators.hostChats().at("cy").size(), 1U);
}

TEST_F(BuddyMessagesTest, AccountValuesAreTakenAsSent) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    deliver(server, *client, server::AdminWaiting{.reports = 3, .pictures = 2});
    EXPECT_EQ(client->operators().adminWaiting().reports, 3);
    EXPECT_EQ(client->operators().adminWaiting().pictures, 2);
    EXPECT_EQ(client->operators().adminWaiting().inbox, 0);
    EXPECT_EQ(client->operators().adminWaiting().gallery, 0);
    // A negative count is none; the largest stands.
    deliver(server, *client,
            server::AdminWaiting{
                .reports = INT64_MAX, .pictures = -5, .inbox = 123456789012, .gallery = INT64_MIN});
    EXPECT_EQ(client->operators().adminWaiting(),
              (AdminWaiting{.reports = INT64_MAX, .pictures = 0, .inbox = 123456789012, .gallery = 0}));
    // Each message replaces the counts as a whole: the gallery count is left out here and is 0,
    // and nothing of the earlier large numbers remains.
    deliver(server, *client, server::AdminWaiting{.reports = -1, .pictures = 0, .inbox = -1});
    EXPECT_EQ(client->operators().adminWaiting(), AdminWaiting{});

    deliver(server, *client,
            server::ClassicPassword{.made = 1'700'000'000'123, .password = "pw", .tocPort = 5190});
    ASSERT_TRUE(client->account().classicPassword());
    EXPECT_EQ(client->account().classicPassword()->made, dateFromMilliseconds(1'700'000'000'123));
    EXPECT_EQ(client->account().classicPassword()->tocPort, 5190);
    // An empty message does not clear the stored value: the record is still there to be
    // dereferenced, but without a time it was made.
    deliver(server, *client, server::ClassicPassword{});
    EXPECT_FALSE(client->account().classicPassword()->made);

    deliver(server, *client,
            server::Invisibility{.invisible = true, .visibleTo = {BuddySummary{.name = "Bob"}}});
    EXPECT_TRUE(client->account().invisible());
    EXPECT_EQ(client->account().visibleTo().size(), 1U);

    // The host is recognised whatever the case of the name: sent as "Velmorin", asked for as
    // "velmorin".
    deliver(server, *client, server::Host{.name = "Velmorin", .number = 1});
    EXPECT_TRUE(client->operators().isHost("velmorin"));

    deliver(server, *client, server::LockerMessage{.items = {LockerItem{}}, .used = 10, .quota = 100});
    deliver(server, *client, server::GalleryShares{.items = {GalleryItem{}, GalleryItem{}}});
    EXPECT_EQ(locker->lockerItems, 1U);
    EXPECT_EQ(locker->quota, 100);
    EXPECT_EQ(locker->shares, 2U);
}

TEST_F(BuddyMessagesTest, TheServersReportOfTheMembersOwnPresence) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    struct Step {
        Status status;
        std::optional<std::string> message;
        Status expected;
        std::optional<std::string> expectedMessage;
        // How many times the outside networks have been told so far, counted from the start of the
        // test.
        std::size_t told;
    };
    // The networks hear of changes only: "lunch" sent twice is told once. Idle is taken as online
    // with no away message, so the first idle step ends the away state and makes the second call,
    // and its repeat makes none.
    const Step steps[] = {
        {Status::online, std::nullopt, Status::online, std::nullopt, 0},
        {Status::away, "lunch", Status::away, "lunch", 1},
        {Status::away, "lunch", Status::away, "lunch", 1},
        {Status::idle, std::nullopt, Status::online, std::nullopt, 2},
        {Status::idle, std::nullopt, Status::online, std::nullopt, 2},
    };
    for (const Step& step : steps) {
        deliver(server, *client,
                server::MyPresence{
                    .presence = Presence{.name = "Ada", .status = step.status, .awayMessage = step.message}});
        EXPECT_EQ(client->account().myStatus(), step.expected);
        EXPECT_EQ(client->account().myAwayMessage(), step.expectedMessage);
        EXPECT_EQ(networks->away.size(), step.told);
    }
    // Coming back is told as an away message of nullopt, not as an empty text.
    EXPECT_EQ(networks->away.back(), std::nullopt);
}

TEST_F(BuddyMessagesTest, ANewcomerIsTakenToTheLobbyWhenARoomWindowCanOpen) {
    LoopbackServer server;
    auto client = signedOnClient(server);
    deliver(server, *client, server::FirstSignOn{.interests = {"chess"}});
    EXPECT_EQ(client->account().firstSignOnInterests(), Interests{"chess"});
    // Without a way to open a room window the interests are kept but no room is joined. That does
    // not use up the trip to the lobby, which the next message still sets off.
    EXPECT_TRUE(server.receivedOf<client::Join>().empty());

    std::vector<std::string> opened;
    client->setOpenRoomWindow([&](const std::string& room, WindowOpening opening) {
        EXPECT_EQ(opening, WindowOpening::bySession);
        opened.push_back(room);
    });
    deliver(server, *client, server::FirstSignOn{.interests = {"go"}});
    EXPECT_EQ(opened, std::vector<std::string>{"The Lobby"});
    // The window is asked for while the message is handled, but the join has to travel to the
    // server first, so it is waited for.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::Join>().size() == 1; }));
    EXPECT_EQ(server.receivedOf<client::Join>()[0].room, "The Lobby");
    EXPECT_EQ(client->account().firstSignOnInterests(), Interests{"go"});

    // A server that says so again and again takes the newcomer nowhere more: one join, one window.
    for (int n = 0; n < 1000; ++n) {
        server.send("Ada", server::FirstSignOn{.interests = {"go" + std::to_string(n)}});
    }
    // The interests go on following each message, so the value of the last one shows that the
    // whole flood was handled.
    ASSERT_TRUE(eventually([&] { return client->account().firstSignOnInterests() == Interests{"go999"}; }));
    // Lets the traffic between client and server come to rest, so that a surplus join would have
    // arrived before the joins are counted.
    settle(*client, server);
    EXPECT_EQ(server.receivedOf<client::Join>().size(), 1U);
    EXPECT_EQ(opened.size(), 1U);
}

// A server that counts every sign-on of a newcomer as the first: the interests answered once are not
// offered again when the same sign-on reconnects, and are at the account's next sign-on.
TEST_F(BuddyMessagesTest, AnsweredInterestsAreNotOfferedAgainByAReconnect) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    // Set before the client signs on, so that the first sign-on already carries the interests.
    server.account("Ada")->firstSignOn = std::vector<std::string>{"chess"};
    auto client = signedOnClient(server);
    ASSERT_TRUE(eventually([&] { return client->account().firstSignOnInterests() == Interests{"chess"}; }));
    client->account().answerFirstSignOnInterests();

    server.account("Ada")->firstSignOn = std::vector<std::string>{"go"};
    server.dropConnections();
    // This wait has to come first: until the loss is noticed the state is still signedOn, and the
    // next wait would succeed at once without any reconnect.
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    ASSERT_TRUE(eventually([&] {
        // The reconnect delay runs on manual timers and passes only as far as the test moves them,
        // a second at each try.
        timers.advance(std::chrono::seconds(1));
        return client->state() == ChatClient::State::signedOn;
    }));
    settle(*client, server);
    // The server has given out the interests it was set to send, so the check after this one tests
    // a refusal by the client and not a message that never came.
    EXPECT_EQ(server.account("Ada")->firstSignOn, std::nullopt) << "the reconnect heard no first sign-on";
    EXPECT_EQ(client->account().firstSignOnInterests(), std::nullopt);

    server.account("Ada")->firstSignOn = std::vector<std::string>{"go"};
    // Signing off ends what the client remembers about answered interests, so the same account is
    // offered them again at its next sign-on, unlike after a reconnect.
    client->signOff();
    client->signOn(details(server));
    ASSERT_TRUE(eventually([&] { return client->account().firstSignOnInterests() == Interests{"go"}; }));
}

} // namespace
} // namespace velmorin
