/*
 * Checks how a signed-on OSCARSession handles messages, typing notices, presence and profile
 * requests, with no socket involved. A test calls a session method or hands server bytes to
 * received(), then looks through the returned outputs for frames to send and events for the user.
 * Server replies are built with the request id of a frame the session sent earlier, so the sending
 * call has to come first. The session reads the time from the fixture's clock, which tests move by
 * hand to reach the idle and auto-response limits.
 */
#include "oscar/oscar.hpp"
#include "oscar/tests/oscar_harness.hpp"
#include "oscar/text/oscar_text.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace test;
using std::chrono::minutes;
using std::chrono::seconds;

// The body is an 8-byte message id, the channel, the sender's user info and then the TLVs, in that
// order. The id is 7 in every call and the tests still expect events for later messages, so the
// session must not drop a message because its id was seen before.
Bytes incomingIM(std::string_view from, TLVs list, uint16_t channel = 1) {
    OSCARWriter writer;
    writer.u64(7).u16(channel).raw(userInfo(from)).tlvs(list);
    return serverSNAC(4, 7, writer.bytes);
}

// Tag 2 is where an incoming message carries its text. A message without it yields no output at
// all.
TLV textTLV(std::string_view html) {
    return TLV(2, OSCARText::messageFragments(html));
}

class OSCARMessages : public ::testing::Test {
protected:
    // The clock goes in before sign-on, so any time the session reads while signing on is already
    // the test's. In the list, the item of type 1 is the group Pals and the item of type 0 is a
    // buddy in it, whose arrival none of these tests reports.
    void SetUp() override {
        session.now = [this] { return clock; };
        signOn(session, {{"Pals", 7, 0, 1, {}}, {"Offline Olga", 7, 3, 0, {}}});
    }
    // The callback set in SetUp reads this member through the fixture, so a change shows at the
    // session's next look at the time.
    Time clock = Time(seconds(1'000'000));
    OSCARSession session{testAccount(), testClient(), countingRandom()};
};

// Covers one message to a name that isn't on the list and one to a listed buddy who is offline.
// Both are sent before either is answered, which shows that an answer finds its message by request
// id and not by order.
TEST_F(OSCARMessages, SendAndAcknowledge) {
    const SentIM toStranger = session.sendIM("Stranger", "hi <there>");
    // Spelled without the space and capitals of "Offline Olga", yet it has to find her list entry,
    // because only that entry tells the session she is a buddy who is offline.
    const SentIM toOlga = session.sendIM("offlineolga", "later");
    EXPECT_NE(toStranger.id, 0u);
    const SNAC first = snacs(toStranger.outputs).at(0);
    OSCARReader reader = first.reader();
    EXPECT_EQ(reader.u64(), toStranger.id);
    EXPECT_EQ(reader.u16(), 1);
    EXPECT_EQ(reader.string8(), "Stranger");
    const TLVs list = reader.tlvsToEnd();
    // Exactly two TLVs, the text and the empty tag 3 that asks for an acknowledgement. A request
    // to store the message, tag 6, must not go out for a name that isn't on the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(OSCARText::messageText(list[0].value), "<HTML><BODY>hi &lt;there&gt;</BODY></HTML>");
    EXPECT_EQ(list[1], TLV(3, {}));
    const SNAC second = snacs(toOlga.outputs).at(0);
    OSCARReader r2 = second.reader();
    // Skips the 8-byte message id and the 2-byte channel, which leaves the reader at the
    // length-prefixed name.
    r2.take(10);
    r2.string8();
    EXPECT_TRUE(tlvs::has(r2.tlvsToEnd(), 6));

    // The acknowledgement's body is empty, so the request id is all that ties it to Olga's
    // message. It is answered first although it was sent second.
    EXPECT_EQ(session.received(serverSNAC(4, 0x0C, {}, second.requestID)),
              (Outputs{event(OSCAREvent::Sent{toOlga.id, true})}));
    // The error code 4 in the body picks the sentence shown to the user.
    EXPECT_EQ(session.received(serverSNAC(4, 0x01, hex("0004"), first.requestID)),
              (Outputs{event(OSCAREvent::NotSent{toStranger.id, "They're not signed on."})}));
    // The failure above has already settled this message, so a late acknowledgement with the same
    // request id must not report it as sent.
    EXPECT_TRUE(session.received(serverSNAC(4, 0x0C, {}, first.requestID)).empty());
}

TEST_F(OSCARMessages, RefusesWhatCannotBeSent) {
    // This session was never started, unlike the fixture's. A refused message still gets a nonzero
    // id, so the caller can match the NotSent event to what was typed.
    OSCARSession offline{testAccount(), testClient(), countingRandom()};
    const SentIM refused = offline.sendIM("bob", "hi");
    EXPECT_NE(refused.id, 0u);
    EXPECT_EQ(refused.outputs,
              (Outputs{event(OSCAREvent::NotSent{refused.id, "You're not signed on to AIM."})}));
    EXPECT_EQ(offline.fetchInfo("Bob"),
              (Outputs{event(OSCAREvent::InfoUnavailable{"Bob", "You're not signed on to AIM."})}));
    // Typing and idle changes are dropped without an event while offline, since the user has
    // nothing to be told about them.
    EXPECT_TRUE(offline.setTyping("bob", OSCARTyping::typing).empty());
    EXPECT_TRUE(offline.setIdle(clock).empty());

    // Too long for one frame: refused whole instead of cut into a corrupt frame.
    const SentIM huge = session.sendIM("bob", std::string(70000, 'x'));
    EXPECT_EQ(huge.outputs, (Outputs{event(OSCAREvent::NotSent{
                                huge.id, "That message is too long to send. Try sending it in parts."})}));
    // One character outside ASCII puts the whole text into two bytes per character: 33,001
    // characters take 66,002 bytes, more than the 65,535 that a 16-bit frame length can hold. The
    // count of characters alone would not show this.
    const SentIM wide = session.sendIM("bob", std::string(33000, 'x') + "\xC3\xA9");
    EXPECT_EQ(eventsOf<OSCAREvent::NotSent>(wide.outputs).size(), 1u);
    // At one byte per character 30,000 characters fit, so the refusal depends on the encoded size.
    EXPECT_TRUE(sentFrames(session.sendIM("bob", std::string(30000, 'x')).outputs).size() == 1u);
}

TEST_F(OSCARMessages, ReceivesAndAnswersAutomaticallyOncePerInterval) {
    // Text made only of spaces and line breaks counts as no away message, so nothing is sent.
    EXPECT_TRUE(snacs(session.setAway("  \n ")).empty());
    session.setAway("out");
    Outputs out = session.received(incomingIM("Bob", {textTLV("<b>hey</b>")}));
    // The message comes before the notice of the automatic answer, so the user sees them in the
    // order they happened. The text has already lost its markup.
    ASSERT_EQ(events(out).size(), 2u);
    EXPECT_EQ(events(out)[0], OSCAREvent(OSCAREvent::Message{{"Bob", "hey", false, std::nullopt}}));
    EXPECT_EQ(events(out)[1], OSCAREvent(OSCAREvent::AutoResponseSent{"Bob", "out"}));
    OSCARReader reader = snacs(out).at(0).reader();
    reader.take(10);
    EXPECT_EQ(reader.string8(), "Bob");
    const TLVs answer = reader.tlvsToEnd();
    // Tag 4 marks the answer as automatic, which lets the other side avoid answering it in turn.
    // Tag 3 is left out because nobody waits for an acknowledgement of it.
    EXPECT_TRUE(tlvs::has(answer, 4));
    EXPECT_FALSE(tlvs::has(answer, 3));

    // At 299 seconds the interval since the answer to Bob is still running, and "BOB" counts as
    // the same name, so only the message itself is reported.
    clock += seconds(299);
    EXPECT_EQ(events(session.received(incomingIM("BOB", {textTLV("again")}))).size(), 1u);
    // Auto-responses and stored messages are never answered.
    clock += seconds(10);
    EXPECT_EQ(events(session.received(incomingIM("bob", {textTLV("x"), TLV(4, {})}))).size(), 1u);
    // Tag 0x16 gives the time the message was first sent, in seconds, so sentAt becomes 500 and
    // not the test's clock.
    const Outputs stored = session.received(incomingIM("bob", {textTLV("x"), TLV::u32(0x16, 500)}));
    EXPECT_EQ(eventsOf<OSCAREvent::Message>(stored).at(0).message.sentAt, Time(seconds(500)));
    EXPECT_EQ(events(stored).size(), 1u);
    // A new away message answers everyone once more.
    session.setAway("still out");
    EXPECT_EQ(events(session.received(incomingIM("bob", {textTLV("x")}))).size(), 2u);

    // Without a text TLV there is neither a message nor an automatic answer, even though the away
    // message is still set. On channel 2 the same empty message is reported as unhandled, with the
    // channel in its name.
    EXPECT_TRUE(session.received(incomingIM("bob", {})).empty());
    EXPECT_EQ(session.received(incomingIM("bob", {}, 2)),
              (Outputs{event(OSCAREvent::Miss{{OSCARMiss::Kind::unhandled, "0x04/0x07 ch2", "online"}})}));
}

// A flood of new names while away: the names answered are kept by the keeping rule, so the oldest is
// let go (and would be answered once more) while the newest are still known within their interval.
TEST_F(OSCARMessages, AutoResponsesRememberOnlyTheNewestNames) {
    session.setAway("out");
    // Gives the number of automatic answers one message from this name sets off. The clock stands
    // still throughout, so a change from 1 to 0 or back comes from what is remembered and not from
    // time passing.
    const auto answered = [&](const std::string& name) {
        return eventsOf<OSCAREvent::AutoResponseSent>(session.received(incomingIM(name, {textTLV("hi")})))
            .size();
    };
    // The bound is inclusive, so one name more than the limit is answered. That last name pushes
    // out exactly one, Flood0.
    for (std::size_t n = 0; n <= Keeping::kept; ++n) {
        ASSERT_EQ(answered("Flood" + std::to_string(n)), 1u) << n;
    }
    EXPECT_EQ(answered("Flood" + std::to_string(Keeping::kept)), 0u);
    EXPECT_EQ(answered("Flood0"), 1u) << "the oldest was let go";
}

TEST_F(OSCARMessages, TypingBothWays) {
    // The body is a zero 8-byte id, channel 1, the name with its length in front, and the state,
    // which is 1 for typed.
    EXPECT_EQ(snacs(session.setTyping("Bob", OSCARTyping::typed)).at(0).body,
              hex("0000000000000000 0001 03 426F62 0001"));
    // The incoming codes don't follow the order of the states: 2 is typing, 1 is typed and 3 means
    // none.
    for (const auto& [code, state] :
         {std::pair{2, OSCARTyping::typing}, {1, OSCARTyping::typed}, {3, OSCARTyping::none}}) {
        OSCARWriter body;
        body.u64(0).u16(1).string8("Bob").u16(static_cast<uint16_t>(code));
        EXPECT_EQ(session.received(serverSNAC(4, 0x14, body.bytes)),
                  (Outputs{event(OSCAREvent::Typing{"Bob", state})}));
    }
}

TEST_F(OSCARMessages, AwayProfileInvisibleAndIdle) {
    EXPECT_EQ(snacKeys(session.setAway("brb")), std::vector<std::string>{"0x02/0x04"});
    // The same text again changes nothing, so no frame is spent on it.
    EXPECT_TRUE(session.setAway("brb").empty());
    // Coming back sends an empty tag 4, because leaving the tag out would not tell the server to
    // clear the old message.
    const auto back = snacs(session.setAway(std::nullopt)).at(0).reader().tlvsToEnd();
    EXPECT_EQ(back, (TLVs{TLV::string(3, "text/aolrtf; charset=\"us-ascii\""), TLV(4, {})}));
    EXPECT_EQ(snacKeys(session.setProfile("me")), std::vector<std::string>{"0x02/0x04"});
    EXPECT_EQ(snacs(session.setInvisible(true)).at(0).body, hex("0006 0004 00000100"));
    EXPECT_TRUE(session.setInvisible(true).empty());
    EXPECT_EQ(snacs(session.setInvisible(false)).at(0).body, hex("0006 0004 00000000"));
    // The server is told how long the user has been idle, not since when: 90 seconds is 0x5A. A
    // start that lies in the future counts as 0, where a plain subtraction would give a negative
    // time.
    EXPECT_EQ(snacs(session.setIdle(clock - seconds(90))).at(0).body, hex("0000005A"));
    EXPECT_EQ(snacs(session.setIdle(clock + seconds(90))).at(0).body, hex("00000000"));
    EXPECT_EQ(snacs(session.setIdle(std::nullopt)).at(0).body, hex("00000000"));
}

TEST_F(OSCARMessages, PresenceArrivalsAndDepartures) {
    // Listed from elsewhere, as a server pushes a change of the list.
    const auto items = [](const std::vector<FeedbagItem>& list) {
        OSCARWriter writer;
        for (const FeedbagItem& item : list) {
            item.write(writer);
        }
        return writer.bytes;
    };
    session.received(serverSNAC(0x13, 0x08, items({{"Ann", 7, 4, 0, {}}, {"Cy", 7, 5, 0, {}}})));
    // Tag 1 with 0x0020 is the away flag, tag 4 is the idle time in minutes and tag 3 the sign-on
    // time in seconds.
    const TLVs awayIdle{TLV::u16(1, 0x0020), TLV::u16(4, 10), TLV::u32(3, 42)};
    Outputs out =
        session.received(serverSNAC(3, 0x0B, concat({userInfo("Ann", awayIdle, 457), userInfo("Cy")})));
    auto buddies = eventsOf<OSCAREvent::Buddy>(out);
    ASSERT_EQ(buddies.size(), 2u);
    EXPECT_TRUE(buddies[0].buddy.away);
    // The warning level travels in tenths of a percent and is rounded down, so 457 becomes 45.
    EXPECT_EQ(buddies[0].buddy.warning, 45);
    EXPECT_EQ(buddies[0].buddy.idleSince, clock - minutes(10));
    EXPECT_EQ(buddies[0].buddy.onlineSince, Time(seconds(42)));
    // Only Ann is away, so only her away message is fetched. The leading 2 asks for that message,
    // where Get Info sends a 3.
    EXPECT_EQ(snacs(out).at(0).body, hex("0002 03 416E6E"));

    // A minute later the same report keeps the first idle time and fetches no second away message.
    const Time firstIdle = clock - minutes(10);
    // The report still says 10 minutes, which would now put the start one minute later than
    // before. Such a small shift comes from counting in whole minutes, so the first start is kept.
    clock += minutes(1);
    out = session.received(serverSNAC(3, 0x0B, userInfo("Ann", awayIdle)));
    EXPECT_EQ(eventsOf<OSCAREvent::Buddy>(out)[0].buddy.idleSince, firstIdle);
    EXPECT_TRUE(snacs(out).empty());
    // Three minutes after the first report the same 10 minutes can't be the same idle spell, so
    // the start moves to the new value.
    clock += minutes(2);
    out = session.received(serverSNAC(3, 0x0B, userInfo("Ann", awayIdle)));
    EXPECT_EQ(eventsOf<OSCAREvent::Buddy>(out)[0].buddy.idleSince, clock - minutes(10));

    // The away message arrives; back and away again fetches it again.
    OSCARWriter reply;
    // The charset names two-byte text, so 0067 006F 006E 0065 is read as the four letters of
    // "gone".
    reply.raw(userInfo("Ann", {TLV::u16(1, 0x0020)}))
        .tlvs({TLV::string(3, "text/x-aolrtf; charset=\"unicode-2-0\""), TLV(4, hex("0067 006F 006E 0065"))});
    // The id 999 isn't taken from the request that was sent, yet the text reaches Ann's record, so
    // the name in the reply is what counts here.
    out = session.received(serverSNAC(2, 6, reply.bytes, 999));
    EXPECT_EQ(eventsOf<OSCAREvent::Buddy>(out).at(0).buddy.awayMessage, "gone");
    EXPECT_TRUE(snacs(session.received(serverSNAC(3, 0x0B, userInfo("Ann")))).empty());
    EXPECT_EQ(snacs(session.received(serverSNAC(3, 0x0B, userInfo("Ann", awayIdle)))).size(), 1u);

    // The departure names "ANN", but the event keeps the list's spelling. Everything else, such as
    // the away message and idle time, falls back to its default.
    out = session.received(serverSNAC(3, 0x0C, userInfo("ANN")));
    const OSCARBuddy gone = eventsOf<OSCAREvent::Buddy>(out).at(0).buddy;
    EXPECT_EQ(gone, (OSCARBuddy{.name = "Ann"}));
    // A name never listed has no presence, and asks for no away message: a hostile server's flood of
    // them grows nothing.
    EXPECT_TRUE(session.received(serverSNAC(3, 0x0C, userInfo("New"))).empty());
    EXPECT_TRUE(session.received(serverSNAC(3, 0x0B, userInfo("New", awayIdle))).empty());
    // Taken off the list from elsewhere, a buddy has none from then on.
    session.received(serverSNAC(0x13, 0x0A, items({{"Cy", 7, 5, 0, {}}})));
    EXPECT_TRUE(session.received(serverSNAC(3, 0x0B, userInfo("Cy"))).empty());
}

TEST_F(OSCARMessages, GetInfoAnswersAndFailures) {
    const SNAC query = snacs(session.fetchInfo("Ann B")).at(0);
    // The name goes out as the user typed it, space included, with its length of 5 in front.
    EXPECT_EQ(query.body, hex("0003 05 416E6E2042"));
    session.received(serverSNAC(3, 0x0B, userInfo("AnnB", {TLV::u16(1, 0x0020)})));
    // The away flag differs from the stored buddy's: the buddy keeps its message, the Get Info is answered.
    OSCARWriter reply;
    // Tag 4 has two meanings by place: inside the user info it is 3 minutes idle, in the list
    // after it the away text.
    reply.raw(userInfo("AnnB", {TLV::u16(4, 3)}, 100))
        .tlvs({TLV::string(1, "text/aolrtf"), TLV::string(2, "<b>hello</b>"), TLV::string(4, "away")});
    const Outputs out = session.received(serverSNAC(2, 6, reply.bytes, query.requestID));
    ASSERT_EQ(events(out).size(), 1u);
    const OSCARInfo info = eventsOf<OSCAREvent::Info>(out).at(0).info;
    EXPECT_EQ(info.name, "AnnB");
    EXPECT_EQ(info.profile, "hello");
    EXPECT_FALSE(info.away);
    // The reply carries away text but its user info has no away flag, and the flag decides, so the
    // text is not shown.
    EXPECT_FALSE(info.awayMessage);
    EXPECT_EQ(info.idleSince, clock - minutes(3));
    EXPECT_EQ(info.warning, 10);
    // Answered once: the same reply again only concerns the buddy record.
    EXPECT_TRUE(
        eventsOf<OSCAREvent::Info>(session.received(serverSNAC(2, 6, reply.bytes, query.requestID))).empty());

    const SNAC second = snacs(session.fetchInfo("Zed")).at(0);
    EXPECT_EQ(
        session.received(serverSNAC(2, 1, hex("0004"), second.requestID)),
        (Outputs{event(OSCAREvent::InfoUnavailable{"Zed", Sentence::of("%1 isn't signed on.", {"Zed"})})}));
    const SNAC third = snacs(session.fetchInfo("Zed")).at(0);
    // One byte is too short for a 16-bit error code. It is taken as error 0, and the request still
    // gets its answer instead of the session ending over it.
    EXPECT_EQ(session.received(serverSNAC(2, 1, hex("00"), third.requestID)),
              (Outputs{event(OSCAREvent::InfoUnavailable{"Zed", "The server refused it (error 0)."})}));
    // 0x01C9 is 457, shown as 45 by the same rounding as a buddy's level.
    EXPECT_EQ(session.received(serverSNAC(1, 0x10, hex("01C9 FFFF"))),
              (Outputs{event(OSCAREvent::Problem{"You've been warned. Your warning level is now 45%."})}));
}

} // namespace
} // namespace velmorin
