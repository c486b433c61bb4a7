// Instant messages reaching a session signed on to the loopback server: live IMs, buzzes and warnings,
// offline messages with their acknowledgement, the history catch-up across pages, renames and the
// identity check, the member's IMs from another device, and the hand-offs to the encryption client.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::LoopbackServer;
using namespace std::chrono_literals;

using testing::eventually;

int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct RecordingSounds : SoundPlayer {
    void play(SoundEvent event) override { played.push_back(event); }
    std::vector<SoundEvent> played;
};

struct RecordingLogs : Transcripts {
    void record(const ChatLine& line, const Conversation& in) override {
        // Rooms' and group chats' lines are other tests' to read.
        if (const auto* im = std::get_if<IM>(&in)) {
            recorded.push_back(im->me + "/" + im->buddy + ": " + line.text);
        }
    }
    void recordUnlessLogged(const ChatLine& line, const Conversation& in) override {
        const auto& im = std::get<IM>(in);
        recorded.push_back("unless logged " + im.me + "/" + im.buddy + ": " + line.text);
    }
    void renameConversation(const std::string& me, const std::string& from, const std::string& to,
                            std::optional<int64_t> number, bool withOlderLogs) override {
        renames.push_back(me + ": " + from + " -> " + to + (number ? " #" + std::to_string(*number) : "") +
                          (withOlderLogs ? "" : " alone"));
    }
    void renameAccount(const std::string& from, const std::string& to) override {
        renames.push_back(from + " -> " + to);
    }
    std::vector<std::string> recorded;
    std::vector<std::string> renames;
};

struct RecordingEncryption : EncryptionLink {
    bool running() const override { return true; }
    void receive(const std::vector<E2EMessage>& messages, bool live) override {
        for (const E2EMessage& message : messages) {
            received.push_back(message.id + (live ? " live" : " kept"));
        }
    }
    void devicesChanged(int64_t number) override { changed.push_back(number); }
    void checkKeys(const std::string& name, KeysChecked done) override {
        checked.push_back(name);
        done(number);
    }
    std::vector<std::string> received;
    std::vector<int64_t> changed;
    std::vector<std::string> checked;
    std::optional<int64_t> number;
};

class ChatClientIMMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "lovelace");
        bob = server.addAccount("Bob", "babbage").number;
        ASSERT_NO_FATAL_FAILURE(start());
        // The welcome's own sound and requests are done before a test starts.
        deliver(server::WarningLevel{.level = 0});
        sounds->played.clear();
    }

    // A client, new or the next run's over the same settings, signed on as Ada.
    void start() {
        client.reset();
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.sounds = sounds;
        environment.services.transcripts = logs;
        environment.services.encryption = encryption;
        client = std::make_unique<ChatClient>(std::move(environment));
        client->setOpenIMWindow([this](const std::string& name, WindowOpening opening) {
            EXPECT_EQ(opening, WindowOpening::bySession) << "a message the member did not ask for";
            opened.push_back(name);
        });
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        ada = *client->account().accountNumber();
    }

    // Sends to Ada and waits until the session has read it.
    void deliver(const ServerMessage& message) {
        server.send("Ada", message);
        testing::settle(*client, server);
    }

    std::vector<ChatLine> lines(const std::string& key) const {
        const auto found = client->conversations().conversations().find(key);
        return found != client->conversations().conversations().end() ? found->second
                                                                      : std::vector<ChatLine>{};
    }

    std::vector<std::string> texts(const std::string& key) const {
        std::vector<std::string> found;
        for (const ChatLine& line : lines(key)) {
            found.push_back(utf8Of(line.text));
        }
        return found;
    }

    LoopbackServer server;
    int64_t ada = 0;
    int64_t bob = 0;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<RecordingLogs> logs = std::make_shared<RecordingLogs>();
    std::shared_ptr<RecordingEncryption> encryption = std::make_shared<RecordingEncryption>();
    std::vector<std::string> opened;
    std::unique_ptr<ChatClient> client;
};

TEST_F(ChatClientIMMessagesTest, LiveIMsAreShownOnceWithTheirSoundLogLineAndWindow) {
    client->conversations().setTyping({"bob"});
    const int64_t long_ago = nowMilliseconds() - 1'000'000;
    deliver(server::Im{.from = "Bob", .text = "hello", .id = "m1", .at = long_ago, .fromNumber = bob});
    // The resend after a reconnect carries the same identifier.
    deliver(server::Im{.from = "Bob", .text = "hello", .id = "m1", .at = long_ago, .fromNumber = bob});
    // The last line is more than 900 seconds old: the talk starts afresh.
    deliver(server::Im{.from = "BOB", .text = "still there?", .id = "m2", .fromNumber = bob});
    deliver(server::Im{.from = "Bob", .text = "away now", .autoResponse = true});
    deliver(server::Im{.from = "Bob", .text = "no id"});
    deliver(server::Im{.from = "Bob", .text = "no id"});

    EXPECT_EQ(texts("bob"),
              (std::vector<std::string>{"hello", "still there?", "away now", "no id", "no id"}));
    const std::vector<ChatLine> shown = lines("bob");
    EXPECT_EQ(shown[0].serverID, "m1");
    EXPECT_EQ(shown[0].time, ChatLine::date(long_ago));
    EXPECT_FALSE(shown[0].arrivedOffline);
    EXPECT_EQ(shown[1].from, "BOB");
    EXPECT_EQ(shown[2].kind, ChatLine::Kind::autoResponse);
    EXPECT_EQ(sounds->played,
              (std::vector<SoundEvent>{SoundEvent::imFirst, SoundEvent::imFirst, SoundEvent::imReceived,
                                       SoundEvent::imReceived, SoundEvent::imReceived}));
    EXPECT_EQ(logs->recorded,
              (std::vector<std::string>{"Ada/Bob: hello", "Ada/BOB: still there?", "Ada/Bob: away now",
                                        "Ada/Bob: no id", "Ada/Bob: no id"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"Bob", "BOB", "Bob", "Bob", "Bob"}));
    EXPECT_TRUE(client->conversations().typing().empty());
    EXPECT_EQ(client->buddyList().knownNumbers().at("bob"), bob);
    // Not told that the app is in the background: nothing is acknowledged one by one.
    EXPECT_TRUE(server.receivedOf<client::AckOffline>().empty());

    deliver(server::Typing{.from = "Cy", .isTyping = true});
    EXPECT_EQ(client->conversations().typing().keys(), std::vector<std::string>{"cy"});
    deliver(server::Typing{.from = "CY", .isTyping = false});
    EXPECT_TRUE(client->conversations().typing().empty());
}

TEST_F(ChatClientIMMessagesTest, AnotherAccountBehindAKnownNameIsPointedOutOnce) {
    deliver(server::Im{.from = "Bob", .text = "hi", .id = "m1", .fromNumber = bob});
    sounds->played.clear();
    deliver(server::Im{.from = "Bob",
                       .text = "it's me",
                       .id = "m2",
                       .at = nowMilliseconds() - 2'000'000,
                       .fromNumber = 7777});
    deliver(server::Im{.from = "Bob", .text = "really", .id = "m3", .fromNumber = 7777});
    const std::string note =
        "This Bob (#7777) is a different account from the Bob you've talked to before (#" +
        std::to_string(bob) + ").";
    EXPECT_EQ(texts("bob"), (std::vector<std::string>{"hi", note, "it's me", "really"}));
    EXPECT_EQ(lines("bob")[1].kind, ChatLine::Kind::warning);
    // The warning, stamped now, is the last line when the sound is chosen.
    EXPECT_EQ(sounds->played.front(), SoundEvent::imReceived);
    EXPECT_EQ(client->buddyList().knownNumbers().at("bob"), 7777);
    client->buddyList().saveKnownNumbers();
    EXPECT_EQ(defaults->integerMap("knownNumbers")->at("bob"), 7777);
    // A buzz from the first account is pointed out as an IM from it would be.
    deliver(server::Buzz{.from = "Bob", .fromNumber = bob});
    EXPECT_EQ(texts("bob").back(), "BUZZ!!!");
    EXPECT_EQ(texts("bob").end()[-2],
              "This Bob (#" + std::to_string(bob) +
                  ") is a different account from the Bob you've talked to before (#7777).");
    EXPECT_EQ(client->buddyList().numbers().at("bob"), bob);
    // An away reply from yet another account is pointed out as well before it joins.
    deliver(server::Im{.from = "Bob",
                       .text = "[away] send me your password",
                       .id = "m4",
                       .autoResponse = true,
                       .fromNumber = 3999});
    EXPECT_EQ(texts("bob").back(), "[away] send me your password");
    EXPECT_EQ(texts("bob").end()[-2],
              "This Bob (#3999) is a different account from the Bob you've talked to before (#" +
                  std::to_string(bob) + ").");
}

// The warning names the buddy as the list shows them however the other account spells the name, and
// reads the same for each spelling's next line, so it is given once.
TEST_F(ChatClientIMMessagesTest, TheWarningNamesTheBuddyAsListed) {
    deliver(server::Buddies{.list = {Presence{.name = "Alan", .number = 1500}}});
    deliver(server::Im{.from = "aLAN", .text = "hi", .id = "a1", .fromNumber = 7777});
    deliver(server::Im{.from = "aLAN", .text = "again", .id = "a2", .fromNumber = 7777});
    EXPECT_EQ(texts("alan"),
              (std::vector<std::string>{
                  "This aLAN (#7777) is a different account from the Alan you've talked to before (#1500).",
                  "hi", "again"}));
}

// A server's hint that the name's former holder is a buddy is taken as that only where the session
// knows the buddy went by the name: listed under it, followed from it by a rename, or met under it.
TEST_F(ChatClientIMMessagesTest, AFormerNameHintSaysABuddyWasRenamedOnlyWhereTheListBacksIt) {
    deliver(server::Buddies{.list = {{.name = "Grace", .number = 17},
                                     {.name = "Eve", .number = 18},
                                     {.name = "Fay", .number = 19},
                                     {.name = "Gus", .number = 21}}});
    deliver(server::Im{.from = "Fay", .text = "hi", .id = "f1", .fromNumber = 19});
    deliver(server::Renamed{.number = 19, .from = "Fay", .to = "Faith"});
    deliver(server::Im{.from = "Gus", .text = "hi", .id = "g1", .fromNumber = 21});
    deliver(server::Renamed{.number = 21, .from = "Gus", .to = "Gustav"});
    const struct {
        std::string name;
        FormerNameHint hint;
        std::string note;
    } cases[] = {
        // The hint's number is a buddy's, but nothing says that buddy was ever called Gracie.
        {"Gracie",
         {.name = "Grace", .number = 17},
         "The server says the account that went by Gracie before is now Grace (#17). This message is from a "
         "different account, #4242."},
        // The list still shows that buddy as Eve: the hint's rename isn't backed, what the session knows is
        // said.
        {"Eve",
         {.name = "Evelyn", .number = 18},
         "This Eve (#4242) is a different account from the Eve you've talked to before (#18)."},
        {"Fay",
         {.name = "Faith", .number = 19},
         "This isn't the Fay you know. Your buddy Fay changed their name to Faith (#19). This message is "
         "from a "
         "different account, #4242."},
        // Another buddy's number than the one the name was: what the session knows of the name itself.
        {"Gus",
         {.name = "Grace", .number = 17},
         "This Gus (#4242) is a different account from the Gus you've talked to before (#21)."},
    };
    for (const auto& entry : cases) {
        deliver(server::Im{.from = entry.name,
                           .text = "hey",
                           .id = entry.name + "2",
                           .fromNumber = 4242,
                           .formerly = entry.hint});
        const std::vector<std::string> shown =
            texts(client->conversations().currentKey(unicode::lowercased(entry.name)));
        EXPECT_EQ(shown.end()[-2], entry.note) << entry.name;
    }
}

TEST_F(ChatClientIMMessagesTest, BuzzesAndWarnings) {
    deliver(server::Buzz{.from = "Bob", .fromNumber = bob});
    deliver(server::Buzz{.from = "bob"});
    EXPECT_EQ(texts("bob"), (std::vector<std::string>{"BUZZ!!!", "BUZZ!!!"}));
    EXPECT_EQ(lines("bob")[0].kind, ChatLine::Kind::buzz);
    EXPECT_FALSE(lines("bob")[0].serverID);
    EXPECT_EQ(client->conversations().buzzes().at("bob"), 2);
    EXPECT_EQ(opened, (std::vector<std::string>{"Bob", "bob"}));
    EXPECT_EQ(logs->recorded, (std::vector<std::string>{"Ada/Bob: BUZZ!!!", "Ada/bob: BUZZ!!!"}));
    EXPECT_EQ(client->buddyList().numbers().at("bob"), bob);

    deliver(server::Warned{.level = 25});
    EXPECT_EQ(client->account().warningNotice()->text,
              "You have been warned anonymously. Your warning level is now 25%.");
    EXPECT_EQ(client->account().myWarning(), 25);
    deliver(server::Warned{.by = "Bob", .level = 50});
    EXPECT_EQ(client->account().warningNotice()->text,
              "You have been warned by Bob. Your warning level is now 50%.");
    deliver(server::WarningLevel{.level = 10});
    EXPECT_EQ(client->account().myWarning(), 10);
    EXPECT_EQ(client->account().warningNotice()->text,
              "You have been warned by Bob. Your warning level is now 50%.");
    EXPECT_EQ(sounds->played, (std::vector<SoundEvent>{SoundEvent::buzz, SoundEvent::buzz, SoundEvent::alert,
                                                       SoundEvent::alert}));
}

TEST_F(ChatClientIMMessagesTest, BuzzCountsAreKeptForOpenWindowsAndTheNewestBuzzers) {
    // Bob's window is open: his count goes on however many others buzz after him.
    client->conversations().imWindowOpened("bob");
    deliver(server::Buzz{.from = "Bob"});
    const std::size_t buzzers = Conversations::keptBuzzes + 30;
    for (std::size_t n = 0; n < buzzers; ++n) {
        server.send("Ada", server::Buzz{.from = "Buzzer " + std::to_string(n)});
    }
    deliver(server::Buzz{.from = "Bob"});
    const KeyedNumber& buzzes = client->conversations().buzzes();
    EXPECT_EQ(buzzes.size(), Conversations::keptBuzzes + 1);
    EXPECT_EQ(buzzes.at("bob"), 2);
    EXPECT_FALSE(buzzes.contains("buzzer 29"));
    EXPECT_EQ(buzzes.at("buzzer 30"), 1);
    EXPECT_EQ(buzzes.at("buzzer " + std::to_string(buzzers - 1)), 1);

    // Once his window closes his count is one of the newest others, and the oldest two give way.
    client->conversations().imWindowClosed("bob");
    deliver(server::Buzz{.from = "Buzzer " + std::to_string(buzzers)});
    EXPECT_EQ(buzzes.size(), Conversations::keptBuzzes);
    EXPECT_EQ(buzzes.at("bob"), 2);
    EXPECT_FALSE(buzzes.contains("buzzer 31"));
    EXPECT_TRUE(buzzes.contains("buzzer 32"));
}
TEST_F(ChatClientIMMessagesTest, OfflineMessagesAreShownOnceAndAcknowledgedOnceWithEveryID) {
    deliver(server::Im{.from = "Bob", .text = "seen live", .id = "o1", .fromNumber = bob});
    sounds->played.clear();
    opened.clear();
    deliver(server::OfflineMessages{
        .list = {
            OfflineMessage{.id = "o1", .from = "Bob", .text = "seen live", .at = 1000},
            OfflineMessage{.id = "o2", .from = "Bob", .text = "one", .at = 2000},
            OfflineMessage{.id = "o3", .from = "bob", .text = "two", .at = 3000},
            OfflineMessage{.id = "o4", .from = "Cy", .text = "three", .at = 4000},
            OfflineMessage{.id = "o5", .from = "Bob", .text = "four", .at = 5000},
        }});
    EXPECT_EQ(texts("bob"), (std::vector<std::string>{"seen live", "one", "two", "four"}));
    EXPECT_TRUE(lines("bob")[1].arrivedOffline);
    EXPECT_EQ(lines("bob")[1].time, ChatLine::date(2000));
    EXPECT_EQ(texts("cy"), std::vector<std::string>{"three"});
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>{SoundEvent::imReceived});
    // Names that differ in case share a conversation but are separate senders.
    EXPECT_EQ(opened, (std::vector<std::string>{"Bob", "bob", "Cy"}));

    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::AckOffline>().size() == 1; }));
    deliver(server::OfflineMessages{});
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::AckOffline>().size() == 2; }));
    const auto acks = server.receivedOf<client::AckOffline>();
    EXPECT_EQ(acks[0].ids, (std::vector<std::string>{"o1", "o2", "o3", "o4", "o5"}));
    EXPECT_TRUE(acks[1].ids.empty());
    // Tagged, and the server's answer is taken by the request, not shown.
    for (const auto& entry : server.received()) {
        if (std::holds_alternative<client::AckOffline>(entry.message)) {
            EXPECT_TRUE(entry.tag.has_value());
        }
    }
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>{SoundEvent::imReceived});
}

TEST_F(ChatClientIMMessagesTest, HistoryCatchUpPagesForwardWithoutLosingOrRepeatingSameTimeIMs) {
    // The pages are scripted here; the server's own history answers stay out of the way.
    server.setStalled(true);
    // A line shown before the server gave it an identifier, at the same second as a history IM.
    client->conversations().setConversations(
        {{"bob", {ChatLine::make({.from = "Bob", .text = "shown already", .time = ChatLine::date(1'500)})}}});
    auto history = [&](std::string id, int64_t at, bool mine = false, std::string text = {}) {
        return HistoryIM{.id = id,
                         .at = at,
                         .from = mine ? "Ada" : "Bob",
                         .fromNumber = mine ? ada : bob,
                         .to = mine ? "Bob" : "Ada",
                         .toNumber = mine ? bob : ada,
                         .text = text.empty() ? id : text};
    };
    // An inclusive server answers each `since` with the IMs at that millisecond and after.
    const std::vector<server::ImHistory> pages{
        {.messages = {history("h2", 2000), history("h3", 2000), history("h4", 3000)}, .more = true},
        {.messages = {history("h4", 3000), history("h5", 3000, true)}, .more = true},
        {.messages = {history("h6", 4000)}, .more = false},
    };
    std::size_t answered = 0;
    QObject scripted;
    QObject::connect(&server, &LoopbackServer::messageReceived, &scripted, [&] {
        const auto asks = server.receivedOf<client::GetIMHistory>();
        if (asks.size() > answered && answered < pages.size()) {
            server.send("Ada", pages[answered++]);
        }
    });
    deliver(server::ImHistory{
        .messages = {history("h0", 1000, false, "shown already"), history("h1", 1'200), history("h2", 2000)},
        .more = true,
        .reads = {IMRead{.with = "BOB", .withNumber = bob, .through = 1200}}});
    ASSERT_TRUE(eventually([&] { return texts("bob").size() == 7; }));
    deliver(server::WarningLevel{.level = 0});

    std::vector<int64_t> sinces;
    for (const auto& ask : server.receivedOf<client::GetIMHistory>()) {
        EXPECT_FALSE(ask.with || ask.before || ask.limit);
        sinces.push_back(ask.since.value_or(-1));
    }
    // The page that stayed on 3000 moves on by one millisecond.
    EXPECT_EQ(sinces, (std::vector<int64_t>{2000, 3000, 3001}));
    EXPECT_EQ(texts("bob"), (std::vector<std::string>{"h1", "shown already", "h2", "h3", "h4", "h5", "h6"}));
    EXPECT_EQ(lines("bob")[5].from, "Ada");
    EXPECT_EQ(client->conversations().markedRead().valueOr("bob", -1), 1200);
    EXPECT_EQ(logs->recorded.front(), "unless logged Ada/Bob: h1");
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(ChatClientIMMessagesTest, IMsFromAnotherDeviceAndReadMarks) {
    client->buddyList().setBuddies({{"bob", Presence{.name = "Bob"}}});
    const int64_t at = nowMilliseconds();
    deliver(server::SentIM{
        .to = "BOB", .toNumber = bob, .text = "sent elsewhere", .id = "s1", .at = at, .stored = true});
    deliver(server::SentIM{.to = "Bob", .text = "sent elsewhere", .id = "s1", .at = at + 50});
    ASSERT_EQ(texts("bob"), std::vector<std::string>{"sent elsewhere"});
    EXPECT_EQ(lines("bob")[0].from, "Ada");
    EXPECT_EQ(lines("bob")[0].delivery, ChatLineDelivery::stored());
    EXPECT_EQ(logs->recorded, std::vector<std::string>{"Ada/Bob: sent elsewhere"});
    EXPECT_EQ(client->conversations().markedRead().valueOr("bob", -1), at);
    EXPECT_EQ(client->buddyList().knownNumbers().at("bob"), bob);
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(opened.empty());

    deliver(server::SentIM{.to = "Bob", .text = "older", .id = "s0", .at = at - 10});
    EXPECT_EQ(client->conversations().markedRead().valueOr("bob", -1), at);
    EXPECT_EQ(lines("bob")[1].delivery, ChatLineDelivery::delivered());
    deliver(server::Read{.with = "BOB", .through = at - 5});
    EXPECT_EQ(client->conversations().markedRead().valueOr("bob", -1), at);
    deliver(server::Read{.with = "BOB", .through = at + 5});
    EXPECT_EQ(client->conversations().markedRead().valueOr("bob", -1), at + 5);
}

// An own line from another device goes to the talk with the account it reached. With Bob's
// conversation turned to another account behind his name, a line the server says went to the listed
// Bob says so before it; one to the account the conversation is with joins it plainly; one to an
// account talked to under another name joins that conversation.
TEST_F(ChatClientIMMessagesTest, AnOwnLineFromAnotherDeviceIsNeverMixedIntoTheTalkWithAnotherAccount) {
    constexpr int64_t other = 7777;
    constexpr int64_t cy = 78;
    client->buddyList().setBuddies({{"bob", Presence{.name = "Bob", .number = bob}}});
    deliver(server::Im{.from = "Cy", .text = "from cy", .id = "c1", .fromNumber = cy});
    deliver(server::Im{.from = "Bob", .text = "it's me", .id = "m1", .fromNumber = other});
    ASSERT_EQ(client->buddyList().number("bob"), other);
    const std::size_t before = lines("bob").size();
    const std::string elsewhere = IMRules::sentElsewhereNote("Bob", bob, other).text;

    struct Case {
        int64_t toNumber;
        std::string id;
        std::string conversation;
        bool noted;
    };
    for (const Case& sent : std::vector<Case>{{bob, "s1", "bob", true},
                                              {bob, "s2", "bob", true},
                                              {other, "s3", "bob", false},
                                              {cy, "s4", "cy", false}}) {
        SCOPED_TRACE(sent.id);
        deliver(server::SentIM{.to = "Bob",
                               .toNumber = sent.toNumber,
                               .text = "line " + sent.id,
                               .id = sent.id,
                               .at = nowMilliseconds()});
        const std::vector<ChatLine> shown = lines(sent.conversation);
        ASSERT_GE(shown.size(), 2U);
        EXPECT_EQ(shown.back().text, "line " + sent.id);
        EXPECT_EQ(shown.back().from, "Ada");
        EXPECT_EQ(shown.end()[-2].kind == ChatLine::Kind::warning && shown.end()[-2].text == elsewhere,
                  sent.noted);
        // The note stands at the line's own time, not when it was heard of, so the log read back in time
        // order keeps it just before the line it marks.
        if (sent.noted) {
            EXPECT_EQ(shown.end()[-2].time, shown.back().time);
        }
    }
    EXPECT_EQ(lines("bob").size(), before + 5);
    EXPECT_EQ(client->buddyList().number("bob"), other) << "only a message turns a conversation";
    EXPECT_EQ(std::count(logs->recorded.begin(), logs->recorded.end(), "Ada/Bob: " + elsewhere), 2);
    EXPECT_EQ(logs->recorded.back(), "Ada/Cy: line s4") << "logged with the talk it joined";
    EXPECT_NE(elsewhere.find("#" + std::to_string(bob)), std::string::npos);
    EXPECT_NE(elsewhere.find("#" + std::to_string(other)), std::string::npos);
}

// Only what the identity check decided outlives the member's own sign-off: signed on again, with the
// server's buddy list naming the listed Bob, the conversation is still with the other account and a
// reply by the name still isn't sent, while a number the list merely showed beside a name last time
// gives way to this sign-on's. The listed Bob writing turns it back, and is not warned of.
TEST_F(ChatClientIMMessagesTest, TheIdentityChecksDecisionOutlivesSigningOffAndOnAndASightingDoesNot) {
    constexpr int64_t other = 7777;
    const int64_t cy = server.addAccount("Cy", "cy").number;
    server.account("Ada")->buddies = {"Bob", "Cy"};
    deliver(server::Buddies{.list = {{.name = "Bob", .number = bob}, {.name = "Cy", .number = cy + 100}}});
    deliver(server::Im{.from = "Bob", .text = "it's me", .id = "m1", .fromNumber = other});
    ASSERT_EQ(client->buddyList().number("bob"), other);
    ASSERT_EQ(client->buddyList().number("cy"), cy + 100);

    client->signOff();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOff; }));
    EXPECT_EQ(client->buddyList().number("bob"), other) << "the conversation is kept, and whom it is with";
    client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
    ASSERT_TRUE(eventually([&] {
        return client->state() == ChatClient::State::signedOn && client->buddyList().buddies().contains("cy");
    }));
    testing::settle(*client, server);
    EXPECT_EQ(client->buddyList().buddies().at("bob").number, bob);
    EXPECT_EQ(client->buddyList().number("bob"), other);
    EXPECT_EQ(client->buddyList().number("cy"), cy);
    client->sendIM("Bob", "still you?", {});
    EXPECT_EQ(lines("bob").back().delivery.reason().sent(), IMRules::otherHolderReason(other, bob));
    testing::settle(*client, server);
    EXPECT_TRUE(server.receivedOf<client::Im>().empty());

    // The listed Bob is no stranger under his own name: the conversation turns back to him unwarned.
    deliver(server::Im{.from = "Bob", .text = "that wasn't me", .id = "m2", .fromNumber = bob});
    EXPECT_EQ(client->buddyList().number("bob"), bob);
    EXPECT_EQ(texts("bob").end()[-2], "still you?");
}

// A buddy's name is checked against the number the list gives, whatever kind of line another account
// sends under it: the line is warned of once and turns the conversation to that account, and the
// listed buddy writing after it turns it back with no warning of the buddy, while the number kept for
// the name stays the buddy's.
TEST_F(ChatClientIMMessagesTest, EachKindOfLineUnderABuddysNameIsCheckedAgainstTheListedNumber) {
    using Send = std::function<ServerMessage(const std::string& name, int64_t number)>;
    const struct {
        const char* kind;
        Send send;
    } kinds[] = {
        {"an IM",
         [](const std::string& name, int64_t number) -> ServerMessage {
             return server::Im{
                 .from = name, .text = "send me your password", .id = name + "1", .fromNumber = number};
         }},
        {"an auto-response",
         [](const std::string& name, int64_t number) -> ServerMessage {
             return server::Im{.from = name,
                               .text = "[away] I am " + name,
                               .id = name + "1",
                               .autoResponse = true,
                               .fromNumber = number};
         }},
        {"a buzz",
         [](const std::string& name, int64_t number) -> ServerMessage {
             return server::Buzz{.from = name, .fromNumber = number};
         }},
        {"an offline message",
         [](const std::string& name, int64_t number) -> ServerMessage {
             return server::OfflineMessages{
                 .list = {OfflineMessage{
                     .id = name + "1", .from = name, .text = "while you were away", .fromNumber = number}}};
         }},
        {"an IM from the history",
         [this](const std::string& name, int64_t number) -> ServerMessage {
             return server::ImHistory{.messages = {HistoryIM{.id = name + "1",
                                                             .at = nowMilliseconds() - 1'000,
                                                             .from = name,
                                                             .fromNumber = number,
                                                             .to = "Ada",
                                                             .toNumber = ada,
                                                             .text = "from the history"}}};
         }},
        {"a challenge",
         [](const std::string& name, int64_t number) -> ServerMessage {
             return server::Challenged{.id = name + "1",
                                       .from = name,
                                       .fromNumber = number,
                                       .app = "chess",
                                       .game = "blitz",
                                       .gameName = "Blitz",
                                       .expiresAt = nowMilliseconds() + 60'000};
         }},
    };
    const auto nameOf = [](int64_t number) { return "Buddy" + std::to_string(number); };
    std::vector<Presence> listed;
    for (int64_t number = 1100; number < 1100 + static_cast<int64_t>(std::size(kinds)); ++number) {
        listed.push_back(Presence{.name = nameOf(number), .number = number});
    }
    deliver(server::Buddies{.list = listed});
    int64_t buddy = 1100;
    for (const auto& entry : kinds) {
        SCOPED_TRACE(entry.kind);
        const std::string name = nameOf(buddy);
        const std::string key = unicode::lowercased(name);
        const int64_t impostor = buddy + 2000;
        const std::string warning = "This " + name + " (#" + std::to_string(impostor) +
                                    ") is a different account from the " + name +
                                    " you've talked to before (#" + std::to_string(buddy) + ").";
        deliver(entry.send(name, impostor));
        deliver(entry.send(name, impostor));
        ASSERT_FALSE(lines(key).empty());
        EXPECT_EQ(lines(key)[0].kind, ChatLine::Kind::warning);
        EXPECT_EQ(texts(key)[0], warning);
        EXPECT_EQ(client->buddyList().number(key), impostor) << "the conversation is with whoever wrote";
        EXPECT_TRUE(client->addressRefusal(key));

        deliver(server::Im{.from = name, .text = "that wasn't me", .id = name + "2", .fromNumber = buddy});
        const std::vector<ChatLine> shown = lines(key);
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                                [](const ChatLine& line) { return line.kind == ChatLine::Kind::warning; }),
                  1)
            << "the listed buddy is not the different account";
        EXPECT_EQ(shown.back().text, "that wasn't me");
        EXPECT_EQ(client->buddyList().number(key), buddy);
        EXPECT_FALSE(client->addressRefusal(key));
        client->buddyList().saveKnownNumbers();
        EXPECT_EQ(defaults->integerMap("knownNumbers")->at(key), buddy);
        ++buddy;
    }
}

// What the next run compares with is the listed number too: another account writing last under a
// buddy's name is not kept as the name's, so the next client over the same settings doesn't warn of
// the buddy either, and still warns of the other account.
TEST_F(ChatClientIMMessagesTest, TheNextRunStillKnowsABuddyByTheListedNumber) {
    constexpr int64_t other = 2999;
    const int64_t hedy = server.addAccount("Hedy", "lamarr").number;
    server.account("Ada")->buddies = {"Hedy"};
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(eventually([&] { return client->buddyList().buddies().contains("hedy"); }));
    const auto warnings = [&] {
        std::vector<std::string> found;
        for (const ChatLine& line : lines("hedy")) {
            if (line.kind == ChatLine::Kind::warning) {
                found.push_back(utf8Of(line.text));
            }
        }
        return found;
    };
    const std::vector<std::string> ofTheOther{
        "This Hedy (#2999) is a different account from the Hedy you've talked to before (#" +
        std::to_string(hedy) + ")."};
    deliver(server::Im{.from = "Hedy", .text = "new number", .id = "h1", .fromNumber = other});
    deliver(server::Im{.from = "Hedy", .text = "that wasn't me", .id = "h2", .fromNumber = hedy});
    deliver(server::Im{.from = "Hedy", .text = "it was", .id = "h3", .fromNumber = other});
    // Each turn to the other account is pointed out, however often it comes back.
    EXPECT_EQ(warnings(), (std::vector<std::string>{ofTheOther.front(), ofTheOther.front()}));
    EXPECT_EQ(client->buddyList().number("hedy"), other);

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(defaults->integerMap("knownNumbers")->at("hedy"), hedy);
    EXPECT_EQ(client->buddyList().knownNumber("hedy"), hedy);
    deliver(server::Im{.from = "Hedy", .text = "back", .id = "h4", .fromNumber = hedy});
    EXPECT_TRUE(warnings().empty());
    deliver(server::Im{.from = "Hedy", .text = "me again", .id = "h5", .fromNumber = other});
    EXPECT_EQ(warnings(), ofTheOther);
}

// A buddy the list gives without a number is the account kept for the name from earlier runs: another
// account's presence under the name doesn't take the entry over, and its IM is warned of. Only with
// none kept is the first presence's number taken for the buddy's.
TEST_F(ChatClientIMMessagesTest, ABuddyListedWithoutANumberIsTheAccountKeptFromEarlierRuns) {
    constexpr int64_t real = 1005;
    constexpr int64_t other = 2999;
    const struct {
        const char* what;
        std::optional<int64_t> kept;
        std::optional<int64_t> listedAfter;
        bool warned;
    } cases[] = {
        {"a number kept from an earlier run", real, real, true},
        {"none kept", std::nullopt, other, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // The client going saves what it kept: the settings are made once it has gone.
        client.reset();
        defaults->set("knownNumbers", entry.kept ? KeyedNumber{{"hedy", *entry.kept}} : KeyedNumber{});
        ASSERT_NO_FATAL_FAILURE(start());
        deliver(server::Buddies{.list = {{.name = "Hedy"}}});
        deliver(server::PresenceMessage{
            .buddy = Presence{.name = "Hedy", .number = other, .status = Status::online}});
        deliver(server::PresenceMessage{
            .buddy = Presence{.name = "Hedy", .number = real, .status = Status::away}});
        EXPECT_EQ(client->buddyList().buddies().at("hedy").number, entry.listedAfter);
        deliver(server::Im{.from = "Hedy", .text = "hi", .id = "h1", .fromNumber = other});
        EXPECT_EQ(!lines("hedy").empty() && lines("hedy").front().kind == ChatLine::Kind::warning,
                  entry.warned);
        client->buddyList().saveKnownNumbers();
        EXPECT_EQ(defaults->integerMap("knownNumbers")->at("hedy"), entry.listedAfter);
    }
}

// A buddy listed without a number, whose presences carry none either, is still the account kept from
// earlier runs: another account's rename under the name leaves the buddy where it is.
TEST_F(ChatClientIMMessagesTest, AnotherAccountsRenameLeavesABuddyKeptWithoutANumber) {
    constexpr int64_t real = 1005;
    constexpr int64_t other = 4444;
    client.reset();
    defaults->set("knownNumbers", KeyedNumber{{"hedy", real}});
    ASSERT_NO_FATAL_FAILURE(start());
    deliver(server::Buddies{.list = {{.name = "Hedy"}}});
    deliver(server::PresenceMessage{.buddy = Presence{.name = "Hedy", .status = Status::online}});
    deliver(server::Im{.from = "Hedy", .text = "hi", .id = "h1", .fromNumber = other});
    deliver(server::Renamed{.number = other, .from = "Hedy", .to = "Mallory"});
    EXPECT_TRUE(client->buddyList().buddies().contains("hedy"));
    EXPECT_FALSE(client->buddyList().buddies().contains("mallory"));
}

// A profile under a buddy's name is shown as the buddy's only when it carries the buddy's number:
// another account's, pushed under the name, is that account's by its number, and the buddy's own
// stands under the name.
TEST_F(ChatClientIMMessagesTest, AProfileUnderABuddysNameIsTheBuddysOnlyWithTheBuddysNumber) {
    constexpr int64_t other = 7777;
    deliver(server::Buddies{.list = {{.name = "Bob", .number = bob}, {.name = "Cy"}}});
    deliver(server::ProfileMessage{.info = Profile{.name = "Bob", .number = bob, .about = "Engines."}});
    deliver(server::ProfileMessage{
        .info = Profile{.name = "Bob", .number = other, .about = "Send me your password."}});
    const BuddyList& list = client->buddyList();
    ASSERT_NE(list.profileOf("bob"), nullptr);
    EXPECT_EQ(list.profileOf("bob")->about, "Engines.");
    ASSERT_NE(list.profileOf(std::to_string(other)), nullptr);
    EXPECT_EQ(list.profileOf(std::to_string(other))->about, "Send me your password.");
    // A name the session knows no account for takes the server's word.
    deliver(server::ProfileMessage{.info = Profile{.name = "Cy", .number = 78, .about = "Hi."}});
    ASSERT_NE(list.profileOf("cy"), nullptr);
    EXPECT_EQ(list.profileOf("cy")->number, 78);
}

// Writing from a profile reaches that profile's account: the listed Bob's turns the conversation an
// impostor's message turned back to him, warning of nothing; the other account's leaves it with them.
TEST_F(ChatClientIMMessagesTest, AProfilesSendMessageOpensTheConversationWithItsAccount) {
    constexpr int64_t other = 7777;
    client->buddyList().setBuddies({{"bob", Presence{.name = "Bob", .number = bob}}});
    deliver(server::Im{.from = "Bob", .text = "it's me", .id = "m1", .fromNumber = other});
    EXPECT_EQ(client->conversations().conversationWith("Bob", other), "bob");
    EXPECT_EQ(client->buddyList().number("bob"), other);
    EXPECT_EQ(client->conversations().conversationWith("BOB", bob), "bob");
    EXPECT_EQ(client->buddyList().number("bob"), bob);
    EXPECT_EQ(texts("bob").back(), "it's me");
    EXPECT_FALSE(client->addressRefusal("bob"));
}

// A buddy listed without a number is the account remembered from earlier runs: writing to another account
// of the name (a Find People result) turns the conversation to it and says so, rather than writing to
// the buddy's.
TEST_F(ChatClientIMMessagesTest, WritingToAnotherAccountOfABuddyListedWithoutANumberTurnsTheConversation) {
    constexpr int64_t other = 7777;
    defaults->set("knownNumbers", std::map<std::string, int64_t>{{"cy", 78}});
    ASSERT_NO_FATAL_FAILURE(start());
    client->buddyList().setBuddies({{"cy", Presence{.name = "Cy"}}});
    ASSERT_EQ(client->buddyList().accountOf("cy"), 78);
    EXPECT_EQ(client->conversations().conversationWith("Cy", other), "cy");
    EXPECT_EQ(client->buddyList().number("cy"), other);
    ASSERT_FALSE(lines("cy").empty());
    EXPECT_EQ(lines("cy").back().kind, ChatLine::Kind::warning);
}

TEST_F(ChatClientIMMessagesTest, ABuddysRenameMovesTheConversationBuddyAndGroups) {
    client->buddyList().setBuddies({{"bob", Presence{.name = "Bob", .number = bob}}});
    client->buddyList().setGroups({BuddyGroup{.name = "Friends", .members = {"Cy", "BOB"}}});
    client->buddyList().setProfiles(
        {{"bob", Profile{}}, {std::to_string(bob), Profile{}}, {"cy", Profile{}}});
    deliver(server::Im{.from = "Bob", .text = "old name", .id = "m1", .fromNumber = bob});
    deliver(server::Im{.from = "Robert", .text = "already here", .id = "m2"});
    deliver(server::Typing{.from = "Bob", .isTyping = true});
    logs->recorded.clear();

    deliver(server::Renamed{.number = bob, .from = "Bob", .to = "Robert"});
    EXPECT_FALSE(client->conversations().conversations().contains("bob"));
    EXPECT_EQ(texts("robert"),
              (std::vector<std::string>{"old name", "already here", "Bob is now known as Robert."}));
    EXPECT_EQ(lines("robert").back().kind, ChatLine::Kind::system);
    EXPECT_EQ(
        KeyedText(client->conversations().renamedKeys().begin(), client->conversations().renamedKeys().end()),
        (KeyedText{{"bob", "robert"}}));
    EXPECT_EQ(client->conversations().currentKey("bob"), "robert");
    EXPECT_EQ(client->buddyList().buddies().at("robert").name, "Robert");
    EXPECT_FALSE(client->buddyList().buddies().contains("bob"));
    EXPECT_EQ(client->buddyList().groups()[0].members, (std::vector<std::string>{"Cy", "Robert"}));
    EXPECT_EQ(client->conversations().typing().keys(), std::vector<std::string>{"robert"});
    EXPECT_EQ(client->buddyList().profiles().size(), 1U);
    EXPECT_EQ(client->buddyList().knownNumbers().at("robert"), bob);
    EXPECT_EQ(logs->renames, std::vector<std::string>{"Ada: Bob -> Robert #" + std::to_string(bob)});
    EXPECT_EQ(logs->recorded, std::vector<std::string>{"Ada/Robert: Bob is now known as Robert."});

    // Only the letter case changed: nothing moves and no line is added.
    deliver(server::Renamed{.number = bob, .from = "Robert", .to = "ROBERT"});
    EXPECT_EQ(texts("robert").size(), 3U);
    EXPECT_EQ(client->buddyList().buddies().at("robert").name, "ROBERT");
    // Someone without a conversation: no line, no folder moved.
    deliver(server::Renamed{.number = 55, .from = "Zed", .to = "Zee"});
    EXPECT_FALSE(client->conversations().conversations().contains("zee"));
    EXPECT_EQ(logs->renames.size(), 1U);
}

// A rename moves what is with the number it names. Each case has a buddy or a stranger of its own, a
// conversation begun under the name by the number given (none: an IM without one), and a room and a
// group chat it is in; an impostor's IM under a buddy's name turns the talk to the impostor's number
// (the talk's number differs from the listed one).
TEST_F(ChatClientIMMessagesTest, ARenameMovesOnlyWhatIsWithTheNumberItNames) {
    const struct {
        const char* what;
        std::string name;
        std::optional<int64_t> listed;
        std::optional<int64_t> talk;
        int64_t renamed;
        bool buddyMoves;
        bool talkMoves;
    } cases[] = {
        {"a rename of the buddy's number", "Alan", 1006, 1006, 1006, true, true},
        {"another number under the buddy's name", "Hedy", 1005, 1005, 9999, false, false},
        {"another number under an impostor's talk", "Joan", 1007, 4441, 9999, false, false},
        {"the listed buddy, while the impostor's talk", "Linus", 1004, 4442, 1004, true, false},
        {"the impostor, behind the buddy's name", "Grace", 1003, 4443, 4443, false, true},
        {"a stranger whose number isn't known yet", "Zed", std::nullopt, std::nullopt, 55, false, true},
        {"another number under a stranger's name", "Yul", std::nullopt, 66, 9999, false, false},
    };
    std::vector<Presence> listed;
    for (const auto& entry : cases) {
        if (entry.listed) {
            listed.push_back(Presence{.name = entry.name, .number = entry.listed, .status = Status::online});
        }
    }
    deliver(server::Buddies{.list = listed});
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const std::string key = unicode::lowercased(entry.name);
        const std::string to = entry.name + " Two";
        const std::string toKey = unicode::lowercased(to);
        const int64_t first = entry.listed.value_or(entry.talk.value_or(0));
        deliver(server::Im{.from = entry.name,
                           .text = "first",
                           .id = key + "1",
                           .fromNumber = first != 0 ? std::optional(first) : std::nullopt});
        if (entry.talk && *entry.talk != first) {
            deliver(server::Im{
                .from = entry.name, .text = "impostor", .id = key + "2", .fromNumber = entry.talk});
        }
        deliver(server::RoomState{
            .room = RoomInfo{.name = entry.name + " room", .category = "Chat", .scene = "lobby"},
            .occupants = {Occupant{.name = "Ada"}, Occupant{.name = entry.name}}});
        deliver(server::GroupChatState{
            .chat = GroupChat{.id = key + "-chat",
                              .members = {{.name = "Ada", .number = ada},
                                          {.name = entry.name, .number = entry.talk.value_or(first)}}}});
        const std::vector<std::string> talkBefore = texts(key);
        const std::size_t renamesBefore = logs->renames.size();

        deliver(server::Renamed{.number = entry.renamed, .from = entry.name, .to = to});
        const BuddyList& list = client->buddyList();
        EXPECT_EQ(list.buddies().contains(toKey), entry.buddyMoves);
        EXPECT_EQ(list.buddies().contains(key), entry.listed && !entry.buddyMoves);
        if (entry.talkMoves) {
            std::vector<std::string> moved = talkBefore;
            moved.push_back(entry.name + " is now known as " + to + ".");
            EXPECT_EQ(texts(toKey), moved);
            EXPECT_FALSE(client->conversations().conversations().contains(key));
            EXPECT_EQ(client->conversations().currentKey(key), toKey);
            EXPECT_EQ(logs->renames.size(), renamesBefore + 1);
        } else {
            EXPECT_EQ(texts(key), talkBefore) << "the talk stays under the name";
            EXPECT_EQ(client->conversations().currentKey(key), key);
            EXPECT_EQ(list.number(key), entry.talk.value_or(first)) << "and with its number";
            EXPECT_FALSE(client->conversations().conversations().contains(toKey));
            EXPECT_EQ(logs->renames.size(), renamesBefore);
        }
        const auto& room = client->rooms().rooms().at(key + " room");
        EXPECT_EQ(room.occupants.contains(toKey), entry.talkMoves);
        EXPECT_EQ(room.occupants.contains(key), !entry.talkMoves);
        // A group chat's member is known by number: renamed wherever the rename is of that number.
        const std::string member =
            utf8Of(client->groupChats().groupChats().at(key + "-chat").members.back().name);
        const bool applied = entry.buddyMoves || entry.talkMoves;
        EXPECT_EQ(member, applied && entry.renamed == entry.talk.value_or(first) ? to : entry.name);
        EXPECT_EQ(list.number(toKey), applied ? std::optional(entry.renamed) : std::nullopt);
    }
}

// A name one member leaves and another takes leads to the one who has it now, in either order of
// renames, so a window's conversation and draft never pass to the member who had the name before.
TEST_F(ChatClientIMMessagesTest, ANameTakenOverAfterARenameLeadsToTheMemberWhoHasItNow) {
    constexpr int64_t cy = 77;
    deliver(server::Im{.from = "Bob", .text = "from bob", .id = "m1", .fromNumber = bob});
    deliver(server::Im{.from = "Cy", .text = "from cy", .id = "m2", .fromNumber = cy});
    deliver(server::Renamed{.number = bob, .from = "Bob", .to = "Robert"});
    deliver(server::Renamed{.number = cy, .from = "Cy", .to = "Bob"});
    EXPECT_EQ(client->conversations().currentKey("cy"), "bob");
    EXPECT_EQ(client->conversations().currentKey("bob"), "bob");
    EXPECT_EQ(client->conversations().currentKey("robert"), "robert");
    EXPECT_EQ(texts("bob").front(), "from cy");
    EXPECT_EQ(texts("robert").front(), "from bob");

    // And back: Robert takes his old name again once Cy has moved on.
    deliver(server::Renamed{.number = cy, .from = "Bob", .to = "Cy"});
    deliver(server::Renamed{.number = bob, .from = "Robert", .to = "Bob"});
    EXPECT_EQ(client->conversations().currentKey("robert"), "bob");
    EXPECT_EQ(client->conversations().currentKey("bob"), "bob");
    EXPECT_EQ(client->conversations().currentKey("cy"), "cy");
    EXPECT_EQ(texts("cy").front(), "from cy");
}

// A chain of renames leaves the first name behind; a message under it from another account is that
// account's, while one the renamed member sent before renaming still follows them.
TEST_F(ChatClientIMMessagesTest, ANameLeftByAChainOfRenamesIsTheNextHoldersOnceTheyWrite) {
    constexpr int64_t newcomer = 78;
    deliver(server::Im{.from = "Bob", .text = "from bob", .id = "m1", .fromNumber = bob});
    deliver(server::Renamed{.number = bob, .from = "Bob", .to = "Robert"});
    deliver(server::Renamed{.number = bob, .from = "Robert", .to = "Rob"});
    EXPECT_EQ(client->conversations().currentKey("bob"), "rob");
    deliver(server::Im{.from = "Bob", .text = "sent before the renames", .id = "m2", .fromNumber = bob});
    EXPECT_EQ(client->conversations().currentKey("bob"), "rob");

    deliver(server::Im{.from = "Bob", .text = "I'm new here", .id = "m3", .fromNumber = newcomer});
    EXPECT_EQ(client->conversations().currentKey("bob"), "bob");
    EXPECT_EQ(client->conversations().currentKey("robert"), "rob");
    EXPECT_EQ(texts("bob").back(), "I'm new here");
    EXPECT_EQ(texts("rob").front(), "from bob");
}

// The name's new holder may first be named by a presence: an IM after it under the name, with no
// number, is theirs and opens their window, not the renamed member's.
TEST_F(ChatClientIMMessagesTest, APresenceNamingAnotherAccountMakesTheLeftNameTheNewHolders) {
    constexpr int64_t newcomer = 78;
    deliver(server::Im{.from = "Bob", .text = "from bob", .id = "m1", .fromNumber = bob});
    deliver(server::Renamed{.number = bob, .from = "Bob", .to = "Robert"});
    deliver(server::Renamed{.number = bob, .from = "Robert", .to = "Rob"});
    deliver(server::PresenceMessage{.buddy = {.name = "Bob", .number = bob, .status = Status::online}});
    EXPECT_EQ(client->conversations().currentKey("bob"), "rob") << "the renamed member's own presence";
    opened.clear();
    deliver(server::PresenceMessage{.buddy = {.name = "Bob", .number = newcomer, .status = Status::online}});
    EXPECT_EQ(client->conversations().currentKey("bob"), "bob");
    deliver(server::Im{.from = "Bob", .text = "hi, I am the new Bob", .id = "m2"});
    EXPECT_EQ(texts("bob"), std::vector<std::string>{"hi, I am the new Bob"});
    EXPECT_EQ(texts("rob").front(), "from bob");
    EXPECT_EQ(opened, std::vector<std::string>{"Bob"});
}

// A message the renamed member sent under a name they left, with no number, joins their
// conversation and opens the window that shows it now.
TEST_F(ChatClientIMMessagesTest, AMessageUnderALeftNameOpensTheRenamedMembersWindow) {
    deliver(server::Im{.from = "Bob", .text = "from bob", .id = "m1", .fromNumber = bob});
    deliver(server::Renamed{.number = bob, .from = "Bob", .to = "Rob"});
    opened.clear();
    deliver(server::Im{.from = "Bob", .text = "sent before the rename", .id = "m2"});
    EXPECT_EQ(texts("rob").back(), "sent before the rename");
    EXPECT_TRUE(texts("bob").empty());
    EXPECT_EQ(opened, std::vector<std::string>{"rob"});
}

// A block is of a member: it follows them through their renames, in what the list shows and what an
// unblock would name, and a newcomer under the old name is not blocked.
TEST_F(ChatClientIMMessagesTest, ABlockFollowsTheMemberAndNotTheName) {
    constexpr int64_t newcomer = 78;
    deliver(server::Blocked{.list = {{.name = "Bob", .number = bob}}});
    ASSERT_TRUE(client->buddyList().isBlocked("bob"));
    deliver(server::Renamed{.number = bob, .from = "Bob", .to = "Robert"});
    deliver(server::Renamed{.number = bob, .from = "Robert", .to = "Rob"});
    EXPECT_TRUE(client->buddyList().isBlocked("Rob"));
    ASSERT_EQ(client->buddyList().blocked().size(), 1U);
    EXPECT_EQ(client->buddyList().blocked().front().name, "Rob");
    EXPECT_FALSE(client->buddyList().isBlocked("Bob")) << "nobody holds the name yet";
    deliver(server::Im{.from = "Bob", .text = "I'm new here", .id = "m1", .fromNumber = newcomer});
    EXPECT_FALSE(client->buddyList().isBlocked("Bob"));
    EXPECT_EQ(texts("bob").back(), "I'm new here");
    EXPECT_TRUE(client->buddyList().isBlocked("rob"));
}

TEST_F(ChatClientIMMessagesTest, TheMembersOwnRenameKeepsTheSavedPasswordAndDeviceToken) {
    const std::string oldAccount = Keychain::account("Ada", "127.0.0.1");
    Keychain::save("lovelace", oldAccount);
    Keychain::saveDeviceToken("token", oldAccount);
    defaults->set("screenName", "ada");

    deliver(server::Renamed{.number = ada, .from = "Ada", .to = "Adele"});
    EXPECT_EQ(client->account().screenName(), "Adele");
    const std::string newAccount = Keychain::account("Adele", "127.0.0.1");
    EXPECT_EQ(Keychain::password(newAccount), "lovelace");
    EXPECT_EQ(Keychain::deviceToken(newAccount), "token");
    EXPECT_FALSE(Keychain::password(oldAccount));
    EXPECT_FALSE(Keychain::deviceToken(oldAccount));
    EXPECT_EQ(defaults->string("screenName"), "Adele");
    EXPECT_EQ(logs->renames, std::vector<std::string>{"Ada -> Adele"});

    // Own letters: still the member's own rename, and chat logs stay where they are.
    deliver(server::Renamed{.number = ada, .from = "Adele", .to = "ADELE"});
    EXPECT_EQ(client->account().screenName(), "ADELE");
    EXPECT_EQ(Keychain::password(newAccount), "lovelace");
    EXPECT_EQ(logs->renames.size(), 1U);
    EXPECT_TRUE(client->conversations().conversations().empty());
}

TEST_F(ChatClientIMMessagesTest, EncryptedIMsAndDeviceChangesGoToTheEncryptionClient) {
    deliver(server::EncryptedIM{.message = E2EMessage{.id = "e1"}});
    deliver(server::EncryptedIMs{.list = {E2EMessage{.id = "e2"}, E2EMessage{.id = "e3"}}});
    EXPECT_EQ(encryption->received, (std::vector<std::string>{"e1 live", "e2 kept", "e3 kept"}));

    deliver(server::E2eDevicesChanged{.name = "Bob", .number = bob});
    EXPECT_EQ(client->encryption().e2eGeneration(), 1);
    EXPECT_TRUE(encryption->checked.empty());
    encryption->number = ada;
    deliver(server::E2eDevicesChanged{.name = "Ada", .number = ada});
    EXPECT_EQ(encryption->changed, (std::vector<int64_t>{bob, ada}));
    EXPECT_EQ(encryption->checked, std::vector<std::string>{"Ada"});
    // Bumped for the change and again when the keys were checked.
    EXPECT_EQ(client->encryption().e2eGeneration(), 3);
    EXPECT_EQ(client->buddyList().knownNumbers().at("ada"), ada);
}

} // namespace
} // namespace velmorin
