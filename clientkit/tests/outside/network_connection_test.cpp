/*
 * Takes an outside account's connection through sign-on, retries, messages, icons and sign-off,
 * mostly without a network. Server events are pushed straight in through NetworkConnectionProbe,
 * and the tests then compare the connection's state with the session calls, sounds and transcript
 * lines the fixture recorded. Most tests save an account, bring it online with the helper and then
 * feed events; the order matters, because the helper throws away the calls made by signing on.
 * Time moves only when a test advances the timers or changes now. The flood test writes real day
 * files, and one test opens a real loopback socket.
 */
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/outside/aim_icons.hpp"
#include "clientkit/tests/outside/outside_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <filesystem>

namespace velmorin::test {
namespace {

using State = NetworkConnection::State;
using namespace std::chrono_literals;

class Connection : public OutsideFixture {
protected:
    // Signs the account on, lets answered() run, and only then delivers SignedOn. The calls
    // recorded so far are discarded at the end, so a later takeCalls shows only what the test
    // itself caused.
    NetworkConnection& online(const NetworkAccount& account) {
        networks().signOn(id(account));
        answered();
        NetworkConnectionProbe::event(connectionOf(account), OSCAREvent::SignedOn{account.screenName});
        takeCalls();
        return connectionOf(account);
    }
    void event(NetworkConnection& connection, OSCAREvent e) {
        NetworkConnectionProbe::event(connection, std::move(e));
    }
};

TEST_F(Connection, RetriesAfterDropsWithAGrowingDelay) {
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    // The delay doubles from 15 s up to 240 s. The next doubling would be 480 s, so it is held at
    // 300 s and stays there.
    const std::chrono::seconds expected[] = {15s, 30s, 60s, 120s, 240s, 300s, 300s};
    for (const auto delay : expected) {
        event(connection, OSCAREvent::SignedOff{"Couldn't reach the server: refused"});
        ASSERT_EQ(connection.state().kind, State::Kind::failed);
        EXPECT_EQ(connection.state().retryAt, now + delay);
        // Checked on both sides of the due time: for the first delay, no new session at 14.999 s
        // and exactly one at 15 s. Each retry then fails in the next round without having signed
        // on, which is what makes the delay grow.
        const auto made = sessionsMade.size();
        timers.advance(delay - 1ms);
        EXPECT_EQ(sessionsMade.size(), made);
        timers.advance(1ms);
        EXPECT_EQ(sessionsMade.size(), made + 1);
        EXPECT_EQ(connection.state(), State::connecting("Connecting…"));
    }
    event(connection, OSCAREvent::SignedOn{"Ann"});
    event(connection, OSCAREvent::SignedOff{"The connection to the server was lost."});
    EXPECT_EQ(connection.state().retryAt, now + 15s) << "a sign-on starts the sequence again";

    connection.signOff();
    EXPECT_EQ(connection.state(), State::offline());
    // The count is taken after sign-off, and an hour is far longer than the longest delay of 300
    // s, so a retry left behind would show up as one more session.
    const auto made = sessionsMade.size();
    timers.advance(1h);
    EXPECT_EQ(sessionsMade.size(), made) << "sign-off cancels the pending retry";
}

TEST_F(Connection, NoRetryWithoutReasonRefusalOrPassword) {
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    // A sign-off without a reason is an ordinary end rather than a failure: the state is offline,
    // and no timer remains, neither a retry nor the keep-alive.
    event(connection, OSCAREvent::SignedOff{});
    EXPECT_EQ(connection.state(), State::offline());
    EXPECT_EQ(timers.pending(), 0);

    networks().signOn(id(ann));
    // Here the session itself rules out a retry. The reason is still shown as a failure, but
    // nothing is scheduled, since the same password would be refused again.
    session->canRetry = false;
    event(connection, OSCAREvent::SignedOff{"Incorrect password."});
    EXPECT_EQ(connection.state(), State::failed("Incorrect password."));
    EXPECT_EQ(timers.pending(), 0);

    session->canRetry = true;
    // The session would allow a retry this time, but the sign-on was given an empty password, so
    // the connection has nothing to sign on with again.
    connection.signOn("");
    event(connection, OSCAREvent::SignedOff{"Couldn't reach the server: x"});
    EXPECT_EQ(connection.state(), State::failed("Couldn't reach the server: x")) << "no password held";
}

TEST_F(Connection, AManualSignOnWhileARetryWaitsIsNotRepeated) {
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    event(connection, OSCAREvent::SignedOff{"lost"});
    // The drop left a retry due in 15 s, and this sign-on overtakes it. The count below is taken
    // after the manual session was made, so a retry that still fired would add a second one.
    networks().signOn(id(ann));
    answered();
    const auto made = sessionsMade.size();
    timers.advance(15s);
    EXPECT_EQ(sessionsMade.size(), made);
}

TEST_F(Connection, KeepAliveEveryMinuteWhileSignedOn) {
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    // Keep-alives fall due at 60 s and 120 s. After 119 s only the first has been sent, and one
    // second more brings the second.
    timers.advance(119s);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"keepAlive"}));
    timers.advance(1s);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"keepAlive"}));
    connection.signOff();
    // Whatever signing off recorded is thrown away first. The ten minutes after it would hold ten
    // keep-alives if the timer were still running.
    takeCalls();
    timers.advance(10min);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(Connection, StatusIdleAndInvisibilityReachTheSessionOnce) {
    NetworkAccount toc = NetworkAccount::make("Tic");
    toc.kind = AIMProtocol::toc;
    networks().save(toc, "pw");
    const NetworkAccount oscar = added("Os");
    NetworkConnection& t = online(toc);
    // A TOC connection does not take on invisibility: the flag stays false and the session hears
    // nothing.
    t.setStatus(std::nullopt, true);
    EXPECT_FALSE(t.invisible());
    EXPECT_TRUE(takeCalls().empty());
    NetworkConnection& o = online(oscar);
    o.setStatus(std::nullopt, true);
    // The repeated status changes nothing, so the session is told once and not twice.
    o.setStatus(std::nullopt, true);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"setInvisible 1"}));
    // The time is rounded to milliseconds, the precision a QDateTime holds.
    const auto idle = QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(now), QTimeZone::utc());
    networks().setIdle(idle);
    networks().setIdle(idle);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"setIdle", "setIdle"}))
        << "once for each signed-on account";
    // The idle start reaches the next session once it is signed on.
    o.signOff();
    networks().signOn(id(oscar));
    answered();
    // The calls of signing on are cleared before SignedOn arrives, so the setIdle found below was
    // caused by that event and not sent earlier.
    takeCalls();
    event(o, OSCAREvent::SignedOn{"Os"});
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"setIdle"}));
}

TEST_F(Connection, MessagesSoundsAndTheWindowHook) {
    const NetworkAccount ann = added("Ann Example");
    NetworkConnection& connection = online(ann);
    std::vector<std::string> opened;
    networks().setOpenIM([&](const QUuid& which, const std::string& key) {
        EXPECT_EQ(which, id(ann));
        opened.push_back(key);
    });
    // A first message plays imFirst. After exactly 900 s of silence the next one still belongs to
    // the same conversation and plays imReceived; after 901 s the conversation counts as new and
    // plays imFirst again.
    event(connection, OSCAREvent::Message{{.from = "Bob Smith", .text = "hi"}});
    now += 900s;
    // "bobsmith" and "Bob Smith" normalize to the same key, so both spellings land in one
    // conversation.
    event(connection, OSCAREvent::Message{{.from = "bobsmith", .text = "still there?"}});
    now += 901s;
    event(connection, OSCAREvent::Message{{.from = "Bob Smith", .text = "hello?"}});
    connection.sendIM("bobsmith", "yes");
    now += 10s;
    event(connection, OSCAREvent::Message{{.from = "Bob Smith", .text = "ok", .autoResponse = true}});
    // A message the server held back carries its own time. The line keeps that time, an hour ago,
    // instead of the moment of arrival, and is marked as having arrived offline.
    const Date stored = now - 1h;
    event(connection, OSCAREvent::Message{{.from = "Cy", .text = "while away", .sentAt = stored}});
    EXPECT_EQ(sounds->played,
              (std::vector<SoundEvent>{SoundEvent::imFirst, SoundEvent::imReceived, SoundEvent::imFirst,
                                       SoundEvent::imSent, SoundEvent::imReceived, SoundEvent::imFirst}));
    // The hook runs for each message received, four from Bob and one from Cy. Ann's own message
    // does not call it.
    EXPECT_EQ(opened, (std::vector<std::string>{"bobsmith", "bobsmith", "bobsmith", "bobsmith", "cy"}));
    const auto& lines = connection.conversations().at("bobsmith");
    // Three messages from Bob, then Ann's answer at index 3 and Bob's automatic reply at index 4.
    // With Cy's line that makes the six in the transcript.
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[3].from, "Ann Example");
    EXPECT_EQ(lines[3].delivery, ChatLine::Delivery::sending());
    EXPECT_EQ(lines[4].kind, ChatLine::Kind::autoResponse);
    const ChatLine& offline = connection.conversations().at("cy").back();
    EXPECT_EQ(offline.time, stored);
    EXPECT_TRUE(offline.arrivedOffline);
    ASSERT_EQ(transcripts->lines.size(), 6U);
    EXPECT_EQ(transcripts->lines[0].me, "Ann Example (aim.example)");
    EXPECT_EQ(transcripts->lines[0].buddy, "bobsmith");
    EXPECT_EQ(connection.displayName("bobsmith"), "Bob Smith");
    EXPECT_EQ(connection.displayName("nobody"), "nobody");
    // The message was addressed by key, but it goes out under the name Bob last used.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"sendIM Bob Smith: yes"}));
}

// A flood of strangers, logged to real day files, under the one keeping rule: past the bound the oldest
// conversations live in the log alone, a buddy's and a shown one stay, and a window that shows a let-go
// one gets every line back once. The log takes the day's first strangers only, so that the flood makes
// a bounded number of folders; the conversations of the others past the bound are dropped.
TEST_F(Connection, StrangersPastTheBoundLiveInTheLogAndComeBackWhenShown) {
    QTemporaryDir folder;
    defaults->set(Transcripts::Keys::ims, true);
    defaults->set(Transcripts::Keys::folder, folder.path().toStdString());
    NetworkServices made = services();
    auto files = std::make_shared<FileTranscripts>(*defaults);
    // As many strangers a day as are kept, so that a short flood passes the log's bound as well.
    files->limitStrangersADay(NetworkConnection::keptStrangers);
    made.transcripts = files;
    // This test needs a store of its own, because the transcripts are handed over with the
    // services and here they must be the ones that write files.
    Networks store(*defaults, made);
    NetworkAccount ann = NetworkAccount::make("Ann Example");
    ann.host = "aim.example";
    store.save(ann, "secret");
    store.signOn(id(ann));
    answered();
    NetworkConnection& connection = *store.connection(id(ann));
    event(connection, OSCAREvent::SignedOn{ann.screenName});
    // Bob is on the buddy list, which exempts him from the bound on strangers even though his is
    // the oldest conversation.
    connection.setBuddies({{"bob", OSCARBuddy{.name = "Bob"}}});

    // Five digits keep the names in order, and normalizing turns "S00001" into "s00001". The
    // numbers stay far below 10,000, so every stranger's folder starts with "s0".
    const auto name = [](std::size_t i) { return fmt::format("S{:05}", i); };
    const auto key = [&](std::size_t i) { return OSCAR::normalize(name(i)); };
    event(connection, OSCAREvent::Message{{.from = "Bob", .text = "first of all"}});
    event(connection, OSCAREvent::Message{{.from = name(0), .text = "shown from the start"}});
    // This marks the conversation as shown. Without it, stranger 0 would be the first to be let
    // go.
    connection.startConversation(key(0));
    // Those dropped whole are told, so that a window waiting for one stops waiting and is counted.
    std::vector<std::string> toldDropped;
    store.setConversationDropped([&](const QUuid& account, const std::string& dropped) {
        EXPECT_EQ(account, id(ann));
        toldDropped.push_back(dropped);
    });
    constexpr std::size_t kept = NetworkConnection::keptStrangers;
    constexpr std::size_t strangers = kept + 500;
    // Of strangers 1 to kept + 500, the newest kept remain in memory, which are those from 501 on,
    // and 1 to 500 are let go. The log has room for strangers 0 to kept - 1, so 1 to kept - 1 live
    // on there, while kept to 500 are dropped whole: 500 - (kept - 1) of them, oldest first.
    for (std::size_t i = 1; i <= strangers; ++i) {
        event(connection, OSCAREvent::Message{{.from = name(i), .text = "line " + std::to_string(i)}});
    }
    ASSERT_EQ(toldDropped.size(), 500U - (kept - 1)) << "those let go past the day's strangers in the log";
    EXPECT_EQ(toldDropped.front(), key(kept));
    EXPECT_EQ(toldDropped.back(), key(500));
    EXPECT_EQ(connection.conversations().size(), kept + 2) << "the bound, Bob and the shown one";
    EXPECT_TRUE(connection.conversations().contains("bob"));
    EXPECT_TRUE(connection.conversations().contains(key(0)));
    // The shown one and the next ones are the day's strangers the log takes.
    EXPECT_TRUE(connection.holdsInLogOnly(key(1)));
    EXPECT_TRUE(connection.holdsInLogOnly(key(kept - 1)));
    for (const std::size_t dropped : {kept, std::size_t{500}}) {
        EXPECT_FALSE(connection.holdsInLogOnly(key(dropped))) << dropped;
        EXPECT_FALSE(connection.conversations().contains(key(dropped))) << dropped;
    }
    EXPECT_TRUE(connection.conversations().contains(key(501)));
    EXPECT_TRUE(connection.conversations().contains(key(strangers)));
    // Lines may still be waiting to be written, so they are flushed before the folders are
    // counted.
    files->flush();
    std::size_t logged = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path().toStdString())) {
        // The "s0" prefix leaves out Bob's folder and any other directory the log makes.
        logged += entry.is_directory() && entry.path().filename().string().starts_with("s0") ? 1 : 0;
    }
    EXPECT_EQ(logged, kept) << "a folder for each of the day's first strangers, none for the rest";
    // Strangers 0 to strangers wrote one line each, which is strangers + 1 lines, and the log took
    // those of the first kept.
    EXPECT_EQ(files->strangersLinesUnlogged(), strangers + 1 - kept);

    // One let go writes again: memory holds the new line; the window shows both, each once.
    event(connection, OSCAREvent::Message{{.from = name(2), .text = "are you there?"}});
    EXPECT_EQ(connection.conversations().at(key(2)).size(), 1U);
    // Reading back from the log is asynchronous and announced by a signal, so the test waits for
    // it. The loop value doubles as the expected number of signals: one after the first window,
    // two after the second.
    QSignalSpy readBack(&connection, &NetworkConnection::conversationReadBack);
    for (const std::size_t shown : {std::size_t{1}, std::size_t{2}}) {
        connection.startConversation(key(shown));
        ASSERT_TRUE(QTest::qWaitFor([&] { return readBack.size() == static_cast<int>(shown); }, waitMs));
    }
    const auto texts = [&](std::size_t i) {
        std::vector<std::string> out;
        for (const ChatLine& line : connection.conversations().at(key(i))) {
            out.push_back(line.from + ": " + line.text);
        }
        return out;
    };
    EXPECT_EQ(texts(1), (std::vector<std::string>{"S00001: line 1"}));
    // The second line is both in memory and in the log by now, as stranger 2 is among those the
    // log takes. Merging the two must not show it twice.
    EXPECT_EQ(texts(2), (std::vector<std::string>{"S00002: line 2", "S00002: are you there?"}));
    EXPECT_FALSE(connection.holdsInLogOnly(key(1)));

    // Closed again, a window's conversation is the newest stranger's and stays until the bound passes it.
    connection.conversationClosed(key(1));
    event(connection, OSCAREvent::Message{{.from = name(strangers + 1), .text = "one more"}});
    EXPECT_FALSE(connection.holdsInLogOnly(key(1)));
    EXPECT_TRUE(connection.conversations().contains(key(1)));
    EXPECT_EQ(connection.conversations().size(), kept + 3) << "the bound, Bob and the two shown";
}

// A server that takes none of what is sent (while it floods the account with IMs to answer, say): once
// more than the bound waits, the connection is let go, its session hears that it closed, and the
// account's window says why.
TEST_F(Connection, AServerThatReadsNothingIsLetGoWithAProblemLine) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    NetworkConnection& connection = online(added("Ann"));
    // Performed directly, this output makes the connection open a real socket to the listener,
    // although its session is the fixture's.
    NetworkConnectionProbe::perform(connection, {OSCAROutput::Connect{"127.0.0.1", listener.serverPort()}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.hasPendingConnections(); }, waitMs));
    // Nobody reads from this end, and the small buffer stops Qt from draining the socket on its
    // own. The system's buffers then fill up, and what is sent piles up in the connection.
    listener.nextPendingConnection()->setReadBufferSize(16 * 1024);
    const Bytes piece(64 * 1024, 0x2A);
    // The loop ends at the first problem line. Its limit, 4,096 pieces of 64 KiB or 256 MiB, only
    // keeps the test from running on if the connection is never let go.
    for (int i = 0; i < 4'096 && !connection.problem(); ++i) {
        NetworkConnectionProbe::perform(connection, {OSCAROutput::Send{piece}});
        // The event loop has to turn for the socket to write at all.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(connection.problem());
    EXPECT_EQ(connection.problem()->sent(), std::string(NetworkConnection::notReadingText));
    const auto calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "connectionClosed"), calls.end());
}

TEST_F(Connection, DeliveryOfSentMessages) {
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    // Messages are numbered from 1 in the order they are sent, and the events below refer to them
    // by that number.
    connection.sendIM("bob", "one");
    connection.sendIM("bob", "two");
    connection.sendIM("bob", "three");
    // The flag says that the server stored the message for later instead of delivering it.
    event(connection, OSCAREvent::Sent{1, true});
    event(connection, OSCAREvent::NotSent{2, "They're not signed on."});
    // Message 2 has already failed, so this late confirmation changes neither its delivery nor the
    // log.
    event(connection, OSCAREvent::Sent{2, false});
    const auto& lines = connection.conversations().at("bob");
    EXPECT_EQ(lines[0].delivery, ChatLine::Delivery::stored());
    EXPECT_EQ(lines[1].delivery, ChatLine::Delivery::failed("They're not signed on."));
    // Three messages and two notes, one for the stored message and one for the failed one.
    ASSERT_EQ(transcripts->lines.size(), 5U);
    EXPECT_EQ(transcripts->lines[3].line.text, "saved for delivery when they sign on");
    EXPECT_EQ(transcripts->lines[4].line.text, "not delivered: They're not signed on.");
    EXPECT_EQ(lines.size(), 3U) << "notes go to the chat log only";
    connection.signOff();
    // The third message never got an answer, so signing off settles it as failed. The conversation
    // outlives the sign-off, which is why the reference taken above can still be read.
    EXPECT_EQ(lines[2].delivery, ChatLine::Delivery::failed("Signed off."));
    // A message sent while signed off appears in the window as failed but is not logged, so the
    // transcript still has five lines at the end.
    connection.sendIM("bob", "late");
    EXPECT_EQ(connection.conversations().at("bob").back().delivery,
              ChatLine::Delivery::failed(Sentence::of("You're not signed on to %1.", {"aim.example"})));
    connection.fetchInfo("bob");
    EXPECT_EQ(
        connection.infos().at("bob"),
        NetworkInfo{NetworkInfo::Unavailable{Sentence::of("You're not signed on to %1.", {"aim.example"})}});
    EXPECT_EQ(transcripts->lines.size(), 5U);
}

// An OSCAR server keeps IMs for offline buddies, so the windows promise delivery, until it refuses to
// keep one for a buddy: the promise goes for that buddy alone, comes back once one is kept, and a new
// sign-on starts afresh. A TOC server never keeps them.
TEST_F(Connection, TheOfflinePromiseHoldsUntilTheServerRefusesToKeepAnIMForThatBuddy) {
    NetworkConnection& connection = online(added("Ann"));
    event(connection, OSCAREvent::Buddy{{.name = "Bob", .online = false}});
    event(connection, OSCAREvent::Buddy{{.name = "Cy", .online = false}});
    EXPECT_TRUE(connection.keepsForOffline("bob")) << "an OSCAR server keeps them";
    // The server has not announced this stranger as offline, so the message does not count as one
    // sent for keeping, and its failure takes no promise away.
    connection.sendIM("stranger", "one");
    event(connection, OSCAREvent::NotSent{1, "They're not signed on."});
    EXPECT_TRUE(connection.keepsForOffline("bob")) << "an IM not sent for keeping says nothing of keeping";
    // Cy was announced as offline, so this message relied on the server keeping it. The refusal
    // therefore ends the promise for Cy.
    connection.sendIM("cy", "two");
    event(connection, OSCAREvent::NotSent{2, "They're not signed on."});
    EXPECT_FALSE(connection.keepsForOffline("cy"));
    EXPECT_TRUE(connection.keepsForOffline("bob")) << "a refusal for one buddy is that buddy's";
    connection.sendIM("cy", "three");
    event(connection, OSCAREvent::Sent{3, true});
    EXPECT_TRUE(connection.keepsForOffline("cy"));
    // The promise is broken once more, so that there is something for the sign-off to reset.
    connection.sendIM("cy", "four");
    event(connection, OSCAREvent::NotSent{4, "They're not signed on."});
    ASSERT_FALSE(connection.keepsForOffline("cy"));
    connection.signOff();
    EXPECT_TRUE(connection.keepsForOffline("cy")) << "a new sign-on starts afresh";

    NetworkAccount dee = NetworkAccount::make("Dee");
    dee.host = "toc.example";
    dee.kind = AIMProtocol::toc;
    networks().save(dee, std::string("secret"));
    NetworkConnection& toc = online(dee);
    event(toc, OSCAREvent::Buddy{{.name = "Bob", .online = false}});
    EXPECT_FALSE(toc.keepsForOffline("bob"));
}

TEST_F(Connection, ArrivalSoundsWaitForTheQuietPeriod) {
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    // Bob arrives right after the sign-on, when the server is still listing who is already there,
    // so no door sound is played for him.
    event(connection, OSCAREvent::Buddy{{.name = "Bob", .online = true}});
    EXPECT_TRUE(sounds->played.empty());
    timers.advance(6s);
    event(connection, OSCAREvent::Buddy{{.name = "Cy", .online = true}});
    // Cy was online already and has only gone away, so the door does not open a second time.
    event(connection, OSCAREvent::Buddy{{.name = "Cy", .online = true, .away = true, .awayMessage = "out"}});
    event(connection, OSCAREvent::Typing{"Cy", OSCARTyping::typing});
    EXPECT_EQ(connection.typing().keys(), std::vector<std::string>{"cy"});
    // Leaving also ends the typing notice, as no further typing event would come to clear it.
    event(connection, OSCAREvent::Buddy{{.name = "Cy", .online = false}});
    EXPECT_TRUE(connection.typing().empty());
    EXPECT_EQ(sounds->played, (std::vector<SoundEvent>{SoundEvent::doorOpen, SoundEvent::doorClose}));
}

TEST_F(Connection, IconsAreAskedOncePerHashAndSharedWhenTheyArrive) {
    const QByteArray picture = "GIF89a a picture";
    const QByteArray digest = QCryptographicHash::hash(picture, QCryptographicHash::Md5);
    const Bytes hash(digest.begin(), digest.end());
    // The cache is not the test's own and may still hold this file from an earlier run, in which
    // case nothing would be fetched.
    QFile::remove(*AIMIcons::file(hash));
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    event(connection, OSCAREvent::Buddy{{.name = "Bob", .online = true, .iconHash = hash}});
    // Cy announces the same hash while Bob's request is still open, so no second request is made.
    // The one answer serves both, and both get the same path.
    event(connection, OSCAREvent::Buddy{{.name = "Cy", .online = true, .iconHash = hash}});
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"fetchIcon Bob"}));
    // Bytes that are not the announced icon are dropped.
    event(connection, OSCAREvent::BuddyIcon{"Bob", hash, Bytes{1, 2, 3}});
    EXPECT_TRUE(connection.icons().empty());
    event(connection, OSCAREvent::BuddyIcon{"Bob", hash, Bytes(picture.begin(), picture.end())});
    ASSERT_EQ(connection.icons().size(), 2U);
    EXPECT_EQ(connection.icons().at("bob"), connection.icons().at("cy"));
    EXPECT_EQ(QFileInfo(connection.icons().at("bob")).fileName(), QString::fromLatin1(digest.toHex()));

    // A TOC account asks for nothing but still uses the cache.
    session->canShowIcons = false;
    NetworkAccount toc = NetworkAccount::make("Tic");
    toc.kind = AIMProtocol::toc;
    networks().save(toc, "pw");
    NetworkConnection& t = online(toc);
    event(t, OSCAREvent::Buddy{{.name = "Dee", .online = true, .iconHash = hash}});
    // No icon with this hash is in the cache and the account cannot ask for one, so Eve gets none.
    // Dee's was cached by Ann's account, which makes the one icon counted below.
    event(t, OSCAREvent::Buddy{{.name = "Eve", .online = true, .iconHash = Bytes(16, 7)}});
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(t.icons().size(), 1U);
}

// An icon nobody sends is not waited for for ever: after the time-out it is asked for again at the
// buddy's next news. The waits the server's hashes make are bounded: past the bound the oldest ends.
TEST_F(Connection, AnIconTheServerNeverSendsIsAskedForAgainLater) {
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    const OSCARBuddy bob{.name = "Bob", .online = true, .iconHash = Bytes(16, 9)};
    event(connection, OSCAREvent::Buddy{bob});
    // The same news again while the first request is open does not ask a second time.
    event(connection, OSCAREvent::Buddy{bob});
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"fetchIcon Bob"}));
    timers.advance(NetworkConnection::answerTimeout);
    // Keep-alives may have fallen due during the time-out, so they are cleared before the new
    // request is looked for.
    takeCalls();
    event(connection, OSCAREvent::Buddy{bob});
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"fetchIcon Bob"}));

    // One hash more than the bound, each starting a wait. The counter is spread over the first two
    // bytes to keep them distinct: 300 gives 0x2C and 0x01. The remaining bytes are 1, so none
    // equals Bob's hash of nines.
    for (std::size_t i = 0; i <= Keeping::kept; ++i) {
        Bytes hash(16, 1);
        hash[0] = static_cast<uint8_t>(i);
        hash[1] = static_cast<uint8_t>(i >> 8);
        event(connection, OSCAREvent::Buddy{{.name = "Many", .online = true, .iconHash = hash}});
    }
    takeCalls();
    // Bob's wait, the oldest, was let go: his icon is asked for again at once.
    event(connection, OSCAREvent::Buddy{bob});
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"fetchIcon Bob"}));
}

TEST_F(Connection, StopKeepsConversationsIconsAndInfos) {
    const NetworkAccount ann = added("Ann");
    NetworkConnection& connection = online(ann);
    event(connection, OSCAREvent::BuddyList{{{"Friends", {"Bob"}}}});
    event(connection, OSCAREvent::Message{{.from = "Bob", .text = "hi"}});
    // Only this request makes the answer for Bob welcome. The ones for Mallory and Trudy have no
    // request behind them and leave no entry.
    connection.fetchInfo("bob");
    event(connection, OSCAREvent::Info{{.name = "Bob", .profile = "p"}});
    // An answer for somebody nobody asked about is not kept.
    event(connection, OSCAREvent::Info{{.name = "Mallory", .profile = "m"}});
    event(connection, OSCAREvent::InfoUnavailable{"Trudy", "no"});
    EXPECT_EQ(connection.infos().size(), 1U);
    event(connection, OSCAREvent::Problem{"trouble"});
    connection.startConversation("bob");
    // Signing off clears what held for that connection alone, the groups and the problem line. The
    // conversation and the fetched profile stay readable.
    connection.signOff();
    EXPECT_TRUE(connection.groups().empty());
    EXPECT_EQ(connection.problem(), std::nullopt);
    EXPECT_EQ(connection.conversations().at("bob").size(), 1U);
    EXPECT_TRUE(std::holds_alternative<OSCARInfo>(connection.infos().at("bob").value));
}

TEST(NetworkServicesIdentity, ClientIdentityFromTheVersion) {
    const auto identity = NetworkServices::clientIdentity();
    EXPECT_EQ(identity.name, "Velmorin " + std::string(VelmorinVersion::marketing));
    EXPECT_EQ(identity.build, 93);
    // Joining the three numbers with dots must give back the marketing version exactly, so that
    // version has to consist of three numeric parts.
    EXPECT_EQ(std::to_string(identity.major) + "." + std::to_string(identity.minor) + "." +
                  std::to_string(identity.point),
              VelmorinVersion::marketing);
}

} // namespace
} // namespace velmorin::test
