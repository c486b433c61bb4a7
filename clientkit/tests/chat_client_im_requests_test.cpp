// Sending instant messages: what goes out, how the server's answer moves the member's line, the chat
// log and sounds, encrypted sends, and a buzz beside an IM when the connection is missing or lost.
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;
using State = ChatLineDelivery::State;

// Tests here play both sides: they send through the client, read what reached the server with its
// tag, and answer under that tag, so each step of a line's life is checked between one message and
// the next.
class IMRequestTest : public RequestTest {
protected:
    IMRequestTest() : RequestTest(testing::LoopbackServer::Options::withCapabilities({"devices"})) {}

    // Conversations are keyed by the lower-case name, so "BOB smith" is found under "bob smith".
    // An unknown key yields a shared empty list, which makes size() usable before the first line
    // exists. Calling back() or [0] on that empty list is undefined, so assert the size first
    // where a line may be missing.
    const std::vector<ChatLine>& lines(const std::string& key) {
        static const std::vector<ChatLine> none;
        const auto found = client->conversations().conversations().find(key);
        return found != client->conversations().conversations().end() ? found->second : none;
    }
    // The wait ends as soon as the list holds anybody, so it proves arrival only for the first
    // buddy; after a second call the list is already non-empty. A failed ASSERT here returns from
    // this helper alone, and the test goes on.
    void befriend(const std::string& name, int64_t number) {
        server.send(member, server::Buddies{.list = {Presence{.name = name, .number = number}}});
        ASSERT_TRUE(testing::eventually([&] { return !client->buddyList().buddies().empty(); }));
    }
    // Waiting for the reconnecting state matters: a send made straight after the drop could still
    // find the client believing it is signed on.
    void loseConnection() {
        server.dropConnections();
        ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    }
    // The tests check only that a style is present or absent, not what the span holds, so its
    // values can change freely.
    static const std::vector<TextStyle::Span>& red() {
        static const std::vector<TextStyle::Span> spans{{.from = 0, .to = 2, .size = "large"}};
        return spans;
    }
};

// All three rounds write to one conversation, so lines and received messages pile up and round i
// expects i + 1 of them.
TEST_F(IMRequestTest, TheServersAnswerMovesTheLineAndTheChatLog) {
    befriend("Bob Smith", 7);
    struct Case {
        // A server may leave the flag out or send false, and both mean delivered. Only true gives
        // the stored state and the second log entry.
        std::optional<bool> stored;
        State state;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {std::nullopt, State::delivered, {"Ada with Bob Smith: hi"}},
        {false, State::delivered, {"Ada with Bob Smith: hi"}},
        {true,
         State::stored,
         {"Ada with Bob Smith: hi", "Ada with Bob Smith: saved for delivery when they sign on"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Clearing the log lets each case list just its own entries. The sounds are not cleared,
        // which is why three of them are expected after the loop.
        transcripts->imLines.clear();
        // Typed in another case than the buddy list writes it: the log still uses the list's name.
        client->sendIM("BOB smith", "hi", red());
        // The argument counts from one: round 0 asks for the first Im, round 1 for the second.
        const auto [im, tag] = sent<client::Im>(i + 1);
        ASSERT_TRUE(tag);
        EXPECT_EQ(im.to, "BOB smith");
        EXPECT_EQ(im.text, "hi");
        EXPECT_TRUE(im.style);
        ASSERT_EQ(lines("bob smith").size(), i + 1);
        EXPECT_EQ(lines("bob smith").back().delivery.state(), State::sending);
        EXPECT_EQ(lines("bob smith").back().from, "Ada");

        // The trailing 123 milliseconds would expose a time cut to whole seconds. Adding i gives
        // 123, 124 and 125, so the read mark has to move forward in every round instead of keeping
        // its first value.
        const int64_t at = 1'700'000'000'123 + static_cast<int64_t>(i);
        answer(server::Sent{.id = "s" + std::to_string(i), .at = at, .stored = cases[i].stored}, *tag);
        const ChatLine& line = lines("bob smith").back();
        EXPECT_EQ(line.delivery.state(), cases[i].state);
        EXPECT_EQ(line.serverID, "s" + std::to_string(i));
        EXPECT_EQ(roundedMilliseconds(line.time), at);
        EXPECT_FALSE(line.encrypted);
        // The member's own message never counts as unread.
        EXPECT_EQ(client->conversations().markedRead().valueOr("bob smith", -1), at);
        EXPECT_EQ(client->conversations().unreadCount("bob smith"), 0);
        EXPECT_EQ(transcripts->imLines, cases[i].logged);
    }
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>(3, SoundEvent::imSent));
}

TEST_F(IMRequestTest, ARefusalFailsTheLineAndOtherAnswersGoToTheDispatcher) {
    // Not a buddy: logged under the name as typed.
    client->sendIM("Zed", "one", {});
    answer(server::Error{.message = "Zed does not take IMs."}, tagOf<client::Im>());
    EXPECT_EQ(lines("zed").back().delivery,
              ChatLineDelivery::failed(Sentence::said("Zed does not take IMs.")));
    // The refusal is appended as a second entry; the first, written when the message was sent,
    // stays in the log.
    EXPECT_EQ(transcripts->imLines,
              (std::vector<std::string>{"Ada with Zed: one",
                                        "Ada with Zed: not delivered: Zed does not take IMs."}));
    EXPECT_FALSE(sent<client::Im>().first.style);

    // An answer the send does not know is applied as any other server message, and the line fails with
    // the session's sentence.
    client->sendIM("Zed", "two", {});
    answer(server::Host{.name = "Velmorin", .number = 1}, tagOf<client::Im>(2));
    // The host is an optional, so it has to be asserted before the next line dereferences it.
    ASSERT_TRUE(client->operators().host());
    EXPECT_EQ(client->operators().host()->name, "Velmorin");
    // The sentence is the session's own words, with no piece a server could have written; the server's
    // refusal above is one outside piece.
    EXPECT_EQ(lines("zed").back().delivery,
              ChatLineDelivery::failed(Sentence::words(ChatClient::unreadableAnswerText)));
    // The text is the same, yet the two deliveries differ: equality also takes in how a Sentence
    // was built. Comparing only the displayed words would break this check.
    EXPECT_NE(lines("zed").back().delivery,
              ChatLineDelivery::failed(Sentence::said(ChatClient::unreadableAnswerText)));
}

// An IM that cannot go out still leaves a line, already failed when sendIM returns, while the log,
// the sounds and the server see nothing of it.
TEST_F(IMRequestTest, WithoutAConnectionTheLineFailsAtOnceAndNothingGoes) {
    loseConnection();
    client->sendIM("Bob", "hello", red());
    client->conversations().buzz("Bob");
    // Two requests but one line: with no connection the buzz adds nothing to the conversation.
    ASSERT_EQ(lines("bob").size(), 1U);
    EXPECT_EQ(lines("bob")[0].delivery,
              ChatLineDelivery::failed("Not connected. Reconnecting, try again in a moment."));
    // The member's style stays on the failed line.
    EXPECT_TRUE(lines("bob")[0].style);
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(transcripts->imLines.empty());
    EXPECT_TRUE(server.receivedOf<client::Im>().empty());
    EXPECT_TRUE(server.receivedOf<client::Buzz>().empty());

    // Signed off by the member, nothing reconnects: the line says so instead of promising it.
    client->signOff();
    client->sendIM("Bob", "still there?", {});
    ASSERT_EQ(lines("bob").size(), 2U);
    EXPECT_EQ(lines("bob")[1].delivery,
              ChatLineDelivery::failed("You're signed off. Sign on again to send."));
}

// Here both requests are already out when the connection goes, unlike the test above, so it is the
// loss that settles them and not the attempt to send.
TEST_F(IMRequestTest, ALostConnectionFailsTheWaitingLineOnce) {
    client->sendIM("Bob", "hello", {});
    client->conversations().buzz("Bob");
    // Picking both requests up at the server shows they have left the client and are unanswered
    // before the connection is dropped.
    sent<client::Im>();
    sent<client::Buzz>();
    loseConnection();
    // The IM's own line turns to failed in place, and a single system line is added after it,
    // making two lines and not three.
    ASSERT_TRUE(testing::eventually([&] { return lines("bob").size() == 2; }));
    EXPECT_EQ(lines("bob")[0].delivery, ChatLineDelivery::failed("Lost the connection to the server."));
    EXPECT_EQ(lines("bob")[1].kind, ChatLine::Kind::system);
    EXPECT_EQ(lines("bob")[1].text, "Lost the connection to the server.");
}

// The account's encryption client, answered by hand.
struct FakeEncryption : EncryptionLink {
    // A copy of one call's arguments, kept so that a test can inspect them after sendIM has
    // returned.
    struct Send {
        E2EPayload payload;
        std::string to;
        std::optional<int64_t> number;
        std::string myName;
        // Until a test calls this, the line stays in the sending state. The value passed in picks
        // the outcome: a server message, Failed or Plain.
        std::function<void(EncryptedSend)> done;
    };
    struct Remembered {
        std::string id;
        int64_t at;
        std::string to;
        int64_t number;
        std::string myName;
    };
    // The link always reports itself as running, so when a test finds no sends, the recipient or
    // the server was the reason and not an idle encryption client.
    bool running() const override { return true; }
    void send(const E2EPayload& payload, const std::string& to, std::optional<int64_t> number,
              const std::string& myName, std::function<void(EncryptedSend)> done) override {
        sends.push_back({payload, to, number, myName, std::move(done)});
    }
    void remember(const E2EPayload& payload, const std::string& id, int64_t at, const std::string& to,
                  int64_t number, const std::string& myName) override {
        // The comparison is always with the first send, so this fake suits tests in which only
        // that one is answered with Sent. With no send at all, at(0) throws.
        EXPECT_EQ(payload.text, sends.at(0).payload.text);
        remembered.push_back({id, at, to, number, myName});
    }
    // Another send may reallocate this vector, so index it afresh instead of keeping a reference
    // to an element.
    std::vector<Send> sends;
    std::vector<Remembered> remembered;
};

class EncryptedIMTest : public IMRequestTest {
protected:
    // The member initializer of fake has run before this body, and the constructor comes before
    // SetUp, so the link is in place by then.
    EncryptedIMTest() { encryption = fake; }
    std::shared_ptr<FakeEncryption> fake = std::make_shared<FakeEncryption>();
};

// The first send succeeds and the second fails; the count of plain messages at the very end covers
// both.
TEST_F(EncryptedIMTest, ASealedSendIsAnsweredByTheEncryptionClientAndNeverGoesInTheClear) {
    befriend("Bob", 42);
    client->sendIM("bob", "secret", red());
    // No waiting is needed, because sendIM calls the link before it returns.
    ASSERT_EQ(fake->sends.size(), 1U);
    EXPECT_EQ(fake->sends[0].to, "bob");
    // The number comes from the buddy list, found although "bob" was typed and the list says
    // "Bob". The name itself is passed on as typed.
    EXPECT_EQ(fake->sends[0].number, 42);
    EXPECT_EQ(fake->sends[0].myName, "Ada");
    EXPECT_EQ(fake->sends[0].payload.text, "secret");
    EXPECT_TRUE(fake->sends[0].payload.style);
    // Shown and logged before the encryption client answers.
    EXPECT_EQ(lines("bob").back().delivery.state(), State::sending);
    EXPECT_EQ(transcripts->imLines, std::vector<std::string>{"Ada with Bob: secret"});

    // The server's answer reaches the client through this callback and not over its own
    // connection, yet it moves the line as a tagged answer would: delivered, with "e1" as its
    // server ID.
    fake->sends[0].done(EncryptedSend{ServerMessage{server::Sent{.id = "e1", .at = 5000}}});
    // The generation rises with a success and with a failure alike: 1 here, 2 after the refused
    // send below.
    EXPECT_EQ(client->encryption().e2eGeneration(), 1);
    ASSERT_EQ(fake->remembered.size(), 1U);
    EXPECT_EQ(fake->remembered[0].id, "e1");
    EXPECT_EQ(fake->remembered[0].at, 5000);
    EXPECT_EQ(fake->remembered[0].number, 42);
    EXPECT_TRUE(lines("bob").back().encrypted);
    EXPECT_EQ(lines("bob").back().delivery.state(), State::delivered);
    EXPECT_EQ(lines("bob").back().serverID, "e1");

    // A send the encryption client could not make fails like a refusal, and no plain copy follows.
    client->sendIM("bob", "second", {});
    fake->sends.at(1).done(
        EncryptedSend{EncryptedSend::Failed{"Their keys didn't check out, so it wasn't sent."}});
    EXPECT_EQ(client->encryption().e2eGeneration(), 2);
    EXPECT_EQ(lines("bob").back().delivery,
              ChatLineDelivery::failed("Their keys didn't check out, so it wasn't sent."));
    EXPECT_EQ(transcripts->imLines.back(),
              "Ada with Bob: not delivered: Their keys didn't check out, so it wasn't sent.");
    EXPECT_EQ(count<client::Im>(), 0U);
}

TEST_F(EncryptedIMTest, OnlyTheEncryptionClientSendsAMessageInTheClear) {
    client->sendIM("Bob", "plain please", red());
    ASSERT_EQ(fake->sends.size(), 1U);
    // Nobody was befriended in this test, so there is no number to pass and the link gets an empty
    // optional.
    EXPECT_EQ(fake->sends[0].number, std::nullopt);
    EXPECT_EQ(count<client::Im>(), 0U);
    // Plain hands the message back to the client, which only now sends it as an ordinary tagged
    // Im, style included. The line ends up unencrypted and nothing is remembered.
    fake->sends[0].done(EncryptedSend{EncryptedSend::Plain{}});
    const auto [im, tag] = sent<client::Im>();
    EXPECT_EQ(im.text, "plain please");
    EXPECT_TRUE(im.style);
    ASSERT_TRUE(tag);
    answer(server::Sent{.id = "p1", .at = 10}, *tag);
    EXPECT_EQ(lines("bob").back().delivery.state(), State::delivered);
    EXPECT_FALSE(lines("bob").back().encrypted);
    EXPECT_TRUE(fake->remembered.empty());
}

TEST_F(EncryptedIMTest, TheServicesOwnAccountIsNeverSentSealed) {
    server.send(member, server::Host{.name = "Velmorin", .number = 1});
    // The client can recognise the service's account only once the host message has been applied,
    // so the send must wait for it. The name then matches in any case.
    ASSERT_TRUE(testing::eventually([&] { return client->operators().host().has_value(); }));
    client->sendIM("VELMORIN", "help", {});
    EXPECT_EQ(sent<client::Im>().first.to, "VELMORIN");
    EXPECT_TRUE(fake->sends.empty());
}

class OldServerIMTest : public RequestTest {
protected:
    static testing::LoopbackServer::Options old() {
        testing::LoopbackServer::Options options;
        // Having no protocol version is what makes this server an old one to the client.
        options.protocolVersion.reset();
        return options;
    }
    OldServerIMTest() : RequestTest(old()) { encryption = std::make_shared<FakeEncryption>(); }
};

TEST_F(OldServerIMTest, AnOldServerGetsTheBareMessageUntaggedAndTheLineCountsAsDelivered) {
    client->sendIM("Bob", "hi", {{.from = 0, .to = 2, .size = "large"}});
    const auto [im, tag] = sent<client::Im>();
    // Without a tag no answer could be matched to this message, so the line counts as delivered
    // without one.
    EXPECT_FALSE(tag);
    EXPECT_FALSE(im.style);
    const auto& line = client->conversations().conversations().at("bob").back();
    EXPECT_EQ(line.delivery.state(), State::delivered);
    // The style is dropped from the member's own line too, so it shows what was really sent.
    EXPECT_FALSE(line.style);
    EXPECT_EQ(transcripts->imLines, std::vector<std::string>{"Ada with Bob: hi"});
    // A link is present and running but is not asked. The cast is needed because the fixture holds
    // it by its base type.
    EXPECT_TRUE(std::static_pointer_cast<FakeEncryption>(encryption)->sends.empty());
}

} // namespace
} // namespace velmorin
