/*
 * Runs OSCARSession through sign-on, failure, retry and sign-off, and checks the helpers it uses
 * to split addresses, read rate classes and hash the password. The session opens no connection
 * itself: it returns Connect and Close outputs, and the tests play the server by handing frames to
 * received(). Sign-on goes through a login server, which gives out an address and a cookie, and
 * then a BOS server, where services, rates and the buddy list are settled in turn. Each step is
 * set off by the server's previous frame, so the frames have to arrive in that order.
 */
#include "crypto/hash/digest.hpp"
#include "oscar/oscar.hpp"
#include "oscar/tests/oscar_harness.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace test;

// Leaves the session unstarted, so each test chooses how far to take it and can set things before
// signing on.
class OSCARSignOn : public ::testing::Test {
protected:
    OSCARSession session{testAccount(), testClient(), countingRandom()};
};

// Follows one sign-on from start() to the online state and checks the exact bytes and order of the
// frames sent. The counts at the end rest on the number of frames at each step, so a frame added
// to any step changes them too.
TEST_F(OSCARSignOn, RunsTheWholeExchangeWithCountersInOutputOrder) {
    Outputs out = session.start();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], event(OSCAREvent::Progress{"Connecting\u2026"}));
    EXPECT_EQ(out[1], OSCAROutput(OSCAROutput::Connect{"login.test", 5190}));
    // A second start() while connecting does nothing, so no second connection is asked for.
    // connected() is silent as well, because the server speaks first.
    EXPECT_TRUE(session.start().empty());
    EXPECT_TRUE(session.connected().empty());

    out = session.received(serverFrame(1, hex("00000001")));
    auto frames = sentFrames(out);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame.channel, 1);
    EXPECT_EQ(frames[0].frame.payload, hex("00000001"));
    // The cast matters because adding 1 to a uint16_t gives an int. Starting below 0x8000, the
    // sequence can't wrap in this exchange.
    EXPECT_EQ(frames[1].frame.sequence, static_cast<uint16_t>(frames[0].frame.sequence + 1));
    EXPECT_LT(frames[0].frame.sequence, 0x8000);
    const SNAC challenge = SNAC::parse(frames[1].frame.payload);
    EXPECT_EQ(challenge, SNAC(0x17, 0x06, 0, 1, OSCARWriter().tlv(TLV::string(1, "Me Myself")).bytes));

    // The challenge comes as a 16-bit length, 4, followed by that many bytes. The same "1234" goes
    // into the password hash checked below.
    out = session.received(serverSNAC(0x17, 0x07, concat({hex("0004"), bytesOf("1234")})));
    const auto login = snacs(out);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].requestID, 2u);
    const TLVs tlvs = login[0].reader().tlvsToEnd();
    std::vector<uint16_t> tags;
    for (const TLV& t : tlvs)
        tags.push_back(t.tag);
    // The order of the tags is part of the check. The lines below pick values by position, so
    // index 2 is the hash under tag 0x25 and index 12 is tag 0x4A.
    EXPECT_EQ(tags, (std::vector<uint16_t>{0x01, 0x03, 0x25, 0x4C, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x14, 0x0F,
                                           0x0E, 0x4A}));
    const auto hash = OSCARSession::passwordHash("password", "1234");
    EXPECT_EQ(tlvs[2].value, Bytes(hash.begin(), hash.end()));
    EXPECT_EQ(tlvs[4].value, hex("0109"));
    EXPECT_EQ(tlvs[8].value, hex("0004"));
    EXPECT_EQ(tlvs[9].value, hex("00000000"));
    EXPECT_EQ(tlvs[12].value, hex("01"));

    // The login response and a further frame in one chunk: only the move to the BOS server counts.
    OSCARWriter response;
    response.tlvs({TLV::string(5, "[::1]:5191"), TLV(6, hex("C0 0C 1E")), TLV::string(1, "Me Myself")});
    // The second frame belongs to the login connection, which is over once the first is handled.
    // Acting on it would mix old data into the new connection, so Connect must be the only output.
    out = session.received(concat({serverSNAC(0x17, 0x03, response.bytes), serverSNAC(0x01, 0x13, {})}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], OSCAROutput(OSCAROutput::Connect{"::1", 5191}));
    EXPECT_EQ(session.phase(), OSCARSession::Phase::connectingBOS);

    out = session.received(serverFrame(1, hex("00000001")));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], event(OSCAREvent::Progress{"Signing on\u2026"}));
    frames = sentFrames(out);
    // On the BOS connection the hello carries the cookie back: the version, then tag 6 with length
    // 3 and the three cookie bytes.
    EXPECT_EQ(frames[0].frame.payload, hex("00000001 0006 0003 C00C1E"));
    // Kept for the counting at the end. The new connection's numbers run on from this frame and
    // not from the login connection's.
    const uint16_t bosSequence = frames[0].frame.sequence;
    EXPECT_LT(bosSequence, 0x8000);

    // Lists families 1, 2, 0x10 and 0x13. The single byte left over can't form a family number and
    // is ignored.
    out = session.received(serverSNAC(0x01, 0x03, hex("0001 0002 0010 0013 FF")));
    auto sent = snacs(out);
    ASSERT_EQ(sent.size(), 2u);
    // Pairs of family and version. Family 0x10 is answered with version 0, and it is missing from
    // the online message checked further down.
    EXPECT_EQ(sent[0].body, hex("0001 0004 0002 0001 0010 0000 0013 0004"));
    EXPECT_EQ(sent[1].subGroup, 0x06);

    // The rate reply is acknowledged first, and the requests for each service follow in the same
    // batch.
    out = session.received(serverSNAC(0x01, 0x07, rateInfoBody()));
    EXPECT_EQ(snacs(out).at(0).body, hex("0001"));
    EXPECT_EQ(snacKeys(out), (std::vector<std::string>{"0x01/0x08", "0x01/0x0E", "0x13/0x02", "0x13/0x04",
                                                       "0x02/0x02", "0x03/0x02", "0x04/0x04", "0x09/0x02"}));

    const std::vector<FeedbagItem> feedbag{{"Pals", 7, 0, 1, {}}, {"Ann", 7, 3, 0, {}}};
    // The buddy list is the last thing waited for, so its arrival sends the settings and the
    // online message and brings the session online.
    out = session.received(serverSNAC(0x13, 0x06, feedbagBody(feedbag)));
    EXPECT_EQ(snacKeys(out),
              (std::vector<std::string>{"0x04/0x02", "0x02/0x04", "0x13/0x07", "0x01/0x02", "0x04/0x10"}));
    sent = snacs(out);
    EXPECT_EQ(sent[0].body, hex("0000 0000000B 1F40 03E7 03E7 00000000"));
    // Eight bytes for each family: its number, its version and two more fields. Only families with
    // a version above 0 are named.
    EXPECT_EQ(sent[3].body, hex("0001 0004 0110 164F 0002 0001 0110 164F 0013 0004 0110 164F"));
    const auto info = sent[1].reader().tlvsToEnd();
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0], TLV::string(3, "text/aolrtf; charset=\"us-ascii\""));
    EXPECT_EQ(info[1].value, Bytes{});
    EXPECT_EQ(info[2].value, OSCAR::uuid(OSCAR::unicodeCapability));
    // SignedOn comes before BuddyList, so a caller can open its signed-on view before filling it.
    EXPECT_EQ(events(out), (std::vector<OSCAREvent>{OSCAREvent::SignedOn{"Me Myself"},
                                                    OSCAREvent::BuddyList{{{"Pals", {"Ann"}}}}}));
    EXPECT_TRUE(session.isOnline());
    // Buddies are stored under a lower-case form of the name, while the event above keeps "Ann".
    EXPECT_TRUE(session.buddies().contains("ann"));

    // Sequence numbers and request ids on the BOS connection run on in output order.
    uint16_t expected = static_cast<uint16_t>(bosSequence + 11);
    // Request ids run on from the login connection, 2 there and then 2 and 8 here, so the next is
    // 13. The hello carries no SNAC and takes a sequence number but no request id.
    uint32_t request = 2 + 2 + 8;
    for (const Sent& frame : sentFrames(out)) {
        EXPECT_EQ(frame.frame.sequence, expected++);
        EXPECT_EQ(SNAC::parse(frame.frame.payload).requestID, ++request);
    }
}

TEST_F(OSCARSignOn, RequestIDsAndSequenceNumbersWrap) {
    signOn(session);
    // One below the top, so that the next id is 0x7FFFFFFF and the one after it has to wrap. It
    // wraps to 1, skipping 0 and never setting the high bit.
    OSCARSessionProbe::setLastRequestID(session, 0x7FFFFFFE);
    Outputs out = session.setTyping("bob", OSCARTyping::typing);
    const auto out2 = session.setTyping("bob", OSCARTyping::none);
    EXPECT_EQ(snacs(out)[0].requestID, 0x7FFFFFFFu);
    EXPECT_EQ(snacs(out2)[0].requestID, 1u);
    uint16_t previous = sentFrames(out2)[0].frame.sequence;
    // More than the 65,536 values of a sequence number, so wherever the count starts, it goes from
    // 0xFFFF to 0 at least once.
    for (int i = 0; i < 70000; ++i) {
        const uint16_t now = sentFrames(session.keepAlive())[0].frame.sequence;
        ASSERT_EQ(now, static_cast<uint16_t>(previous + 1));
        previous = now;
    }
}

TEST_F(OSCARSignOn, WithoutFeedbagFinishesAtTheRateReply) {
    // Family 0x13 isn't offered, so no buddy list will come. Waiting for one would leave the
    // sign-on hanging, so the rate reply has to finish it.
    const Outputs out = signOn(session, {}, hex("0001 0002 0003 0004"));
    EXPECT_TRUE(session.isOnline());
    EXPECT_EQ(eventsOf<OSCAREvent::SignedOn>(out).size(), 1u);
}

// The settings are made before there is a connection. The session has to keep them and send them
// by itself during sign-on, without a further call.
TEST_F(OSCARSignOn, SendsAwayProfileAndInvisibilityKeptFromBefore) {
    session.setAway("gone\n");
    session.setProfile("caf\xC3\xA9");
    session.setInvisible(true);
    const Outputs out = signOn(session);
    const auto sent = snacs(out);
    const auto info = std::find_if(sent.begin(), sent.end(),
                                   [](const SNAC& s) { return s.foodGroup == 2 && s.subGroup == 4; });
    ASSERT_NE(info, sent.end());
    const TLVs list = info->reader().tlvsToEnd();
    // The line break at the end of the text becomes a BR inside the HTML wrapping.
    EXPECT_EQ(tlvs::string(list, 4), "<HTML><BODY>gone<BR></BODY></HTML>");
    // The profile has a character outside ASCII, so its type names utf-8. Plain ASCII text is
    // labelled us-ascii.
    EXPECT_EQ(tlvs::string(list, 1), "text/aolrtf; charset=\"utf-8\"");
    EXPECT_TRUE(tlvs::has(list, 0x0C));
    // This command doesn't appear in the full exchange above, where the user is visible, so it is
    // sent here because invisibility was set.
    const auto status = std::find_if(sent.begin(), sent.end(),
                                     [](const SNAC& s) { return s.foodGroup == 1 && s.subGroup == 0x1E; });
    ASSERT_NE(status, sent.end());
    EXPECT_EQ(status->body, hex("0006 0004 00000100"));
}

TEST_F(OSCARSignOn, FailuresEndTheSession) {
    // One chunk of server bytes, the sentence the user should see for it, and whether the session
    // must also ask for the connection to be closed.
    struct Case {
        Bytes chunk;
        std::string reason;
        bool close;
    };
    OSCARWriter refused;
    // Tag 8 carries the login error, and code 5 picks the sentence about the name or password.
    refused.tlv(TLV::u16(8, 5));
    OSCARWriter noCookie;
    // An address with no cookie is useless, because the BOS server is sent the cookie to recognise
    // the user.
    noCookie.tlv(TLV::string(5, "bos.test"));
    // Lists whose replies could not fit in one frame: 20,000 families take 80,000 bytes of versions,
    // 9,000 announcements of one family 72,000 bytes of the online reply, and a rate count that no
    // records back up names 65,535 classes.
    OSCARWriter manyFamilies;
    OSCARWriter oneFamilyOften;
    // The first list has 20,000 different families. The second repeats family 1, whose version
    // reply would take only 36,000 bytes, so it is the later online reply that can't fit. Both are
    // refused as soon as the list arrives.
    for (int i = 0; i < 20000; ++i) {
        manyFamilies.u16(static_cast<uint16_t>(0x100 + i));
        if (i < 9000) {
            oneFamilyOften.u16(0x0001);
        }
    }
    const std::string tooManyServices =
        "The server sent something Velmorin couldn't read (more services than a reply can list).";
    // The two channel 4 cases differ only in their body. With a readable tag 9 the user learns of
    // the other sign-on, while a body that can't be read falls back to the general sentence and is
    // not reported as a parsing problem.
    const Case cases[] = {
        {serverSNAC(0x01, 0x03, manyFamilies.bytes), tooManyServices, true},
        {serverSNAC(0x01, 0x03, oneFamilyOften.bytes), tooManyServices, true},
        {serverSNAC(0x01, 0x07, hex("FFFF")),
         "The server sent something Velmorin couldn't read (more rate classes than a reply can list).", true},
        {hex("45 52 52 4F 52 21"), "The server sent something Velmorin couldn't read (not an OSCAR server).",
         true},
        {serverSNAC(0x17, 0x03, refused.bytes), "That screen name or password isn't right.", true},
        {serverSNAC(0x17, 0x03, noCookie.bytes), "The server didn't say where to sign on.", true},
        {serverFrame(4, OSCARWriter().tlv(TLV::u16(9, 1)).bytes), "You signed on from somewhere else.", true},
        {serverFrame(4, hex("00")), "The server signed you off.", true},
        {serverFrame(2, hex("0001 0003")),
         "The server sent something Velmorin couldn't read (message ended early).", true},
        {serverSNAC(0x04, 0x14, hex("00")),
         "The server sent something Velmorin couldn't read (message ended early).", true},
    };
    for (const Case& c : cases) {
        // A new session for each case, because a failure leaves the session signed off and would
        // hide what the next chunk does.
        OSCARSession fresh{testAccount(), testClient(), countingRandom()};
        fresh.start();
        const Outputs out = fresh.received(c.chunk);
        ASSERT_FALSE(out.empty());
        // SignedOff has to be the last output, so nothing follows the news that the session is
        // over. No case may offer a retry, since the server or its data caused the end.
        EXPECT_EQ(out.back(), event(OSCAREvent::SignedOff{Sentence::words(c.reason)}));
        EXPECT_EQ(std::count(out.begin(), out.end(), OSCAROutput(OSCAROutput::Close{})), c.close ? 1 : 0);
        EXPECT_FALSE(fresh.canRetry());
        EXPECT_EQ(fresh.phase(), OSCARSession::Phase::signedOff);
        // The connection may still deliver data or report its closing after the failure. Both must
        // stay silent, or the user would be told twice.
        EXPECT_TRUE(fresh.received(serverFrame(1, hex("00000001"))).empty());
        EXPECT_TRUE(fresh.connectionClosed(std::nullopt).empty());
    }
    OSCARSession first{testAccount(), testClient(), countingRandom()};
    first.start();
    // Besides ending the session, a frame that can't be read is recorded with its command and the
    // phase it came in.
    const auto malformed = eventsOf<OSCAREvent::Miss>(first.received(serverSNAC(0x04, 0x14, hex("00"))));
    ASSERT_EQ(malformed.size(), 1u);
    EXPECT_EQ(malformed[0].miss, (OSCARMiss{OSCARMiss::Kind::malformed, "0x04/0x14", "sign-on"}));
}

TEST_F(OSCARSignOn, LostConnectionAllowsARetryAndSignOffDoesNot) {
    session.start();
    // The connection drops before the server has said anything. That can be a passing fault, so a
    // retry is allowed.
    Outputs out = session.connectionClosed("refused");
    EXPECT_EQ(
        out,
        (Outputs{event(OSCAREvent::SignedOff{"Couldn't reach the server: " + Sentence::said("refused")})}));
    EXPECT_TRUE(session.canRetry());
    session.start();
    // Starting again clears the permission, and it is given again only by a new loss.
    EXPECT_FALSE(session.canRetry());
    out = session.signOff();
    // The user asked for this, so SignedOff has no reason. No farewell frame is sent, because the
    // server hasn't opened the exchange yet.
    EXPECT_EQ(out, (Outputs{OSCAROutput::Close{}, event(OSCAREvent::SignedOff{std::nullopt})}));
    signOn(session);
    out = session.signOff();
    // Once online there is one output more: a frame on channel 4 goes first, ahead of Close, while
    // the connection can still carry it.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(sentFrames(out)[0].frame.channel, 4);
    EXPECT_TRUE(session.keepAlive().empty());
}

TEST_F(OSCARSignOn, MissesAreReportedOncePerSignOn) {
    signOn(session);
    const Bytes odd = serverSNAC(0x01, 0x99, {});
    // The first sight of an unknown command is reported and the repeat is silent. Unknown frame
    // channels follow the same rule under their own name.
    EXPECT_EQ(session.received(odd),
              (Outputs{event(OSCAREvent::Miss{{OSCARMiss::Kind::unhandled, "0x01/0x99", "online"}})}));
    EXPECT_TRUE(session.received(odd).empty());
    EXPECT_EQ(session.received(serverFrame(3, {})),
              (Outputs{event(OSCAREvent::Miss{{OSCARMiss::Kind::unhandled, "flap 0x03", "online"}})}));
    EXPECT_TRUE(session.received(serverFrame(3, {})).empty());
    // A command the session knows and has no use for is ignored from the first time and never
    // counts as a miss.
    EXPECT_TRUE(session.received(serverSNAC(0x01, 0x13, {})).empty());
    EXPECT_TRUE(session.received(serverSNAC(0x01, 0x13, {})).empty());
    EXPECT_EQ(
        session.received(serverSNAC(0x01, 0x0A, hex("0003"))),
        (Outputs{event(OSCAREvent::Problem{"You're sending messages too fast. Slow down for a moment."})}));
    session.signOff();
    signOn(session);
    // Signing on again forgets what was reported, so the same command is news once more.
    EXPECT_EQ(session.received(odd).size(), 1u);
}

TEST_F(OSCARSignOn, AFloodOfNewCommandsIsReportedOnlyUpToTheBound) {
    signOn(session);
    std::size_t reported = 0;
    // Each step gives a different command, so repeats can't explain the silence: 300, for example,
    // becomes 0x4001/0x2C. The number of steps has to stay above MissLog::mostKept for the bound
    // to be reached.
    for (uint32_t i = 0; i < 20'000; ++i) {
        const auto food = static_cast<uint16_t>(0x4000 + (i >> 8));
        const auto sub = static_cast<uint16_t>(i & 0xFF);
        reported += eventsOf<OSCAREvent::Miss>(session.received(serverSNAC(food, sub, {}))).size();
    }
    EXPECT_EQ(reported, MissLog::mostKept);
    EXPECT_TRUE(session.isOnline()) << "unknown commands are no reason to end the session";
    // The next sign-on starts counting again.
    session.signOff();
    signOn(session);
    EXPECT_EQ(eventsOf<OSCAREvent::Miss>(session.received(serverSNAC(0x5000, 0x01, {}))).size(), 1U);
}

// The port is split off only when it is certain. "a:b:c" has too many colons and "host:70000" a
// port above 65,535, so both stay whole with the default port. Brackets do mark the end of the
// host, so "[::1]:x" still gives "::1".
TEST(OSCARSessionStatics, SplitsAddresses) {
    const struct {
        std::string_view address;
        std::string host;
        uint16_t port;
    } cases[] = {
        {"1.2.3.4:5190", "1.2.3.4", 5190},
        {"[::1]:443", "::1", 443},
        {"[::1]", "::1", 5190},
        {"host:", "host:", 5190},
        {"a:b:c", "a:b:c", 5190},
        {"host:70000", "host:70000", 5190},
        {"[::1]:x", "::1", 5190},
        {"bos.test:5191", "bos.test", 5191},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSCARSession::split(c.address, 5190), std::make_pair(c.host, c.port)) << c.address;
    }
}

TEST(OSCARSessionStatics, RateClassIDs) {
    // Builds a reply with a count, then one record of the given size for each class, then 8 bytes
    // for each class listing one command. The record size isn't written anywhere, so the reader
    // has to work it out from the length.
    auto reply = [](uint16_t count, std::size_t recordSize) {
        OSCARWriter writer;
        writer.u16(count);
        for (uint16_t id = 1; id <= count; ++id) {
            // The id takes the first 2 bytes of the record, so the filling is 2 shorter.
            writer.u16(static_cast<uint16_t>(id * 10)).raw(Bytes(recordSize - 2, 0));
        }
        for (uint16_t id = 1; id <= count; ++id) {
            writer.u16(static_cast<uint16_t>(id * 10)).u16(1).u32(0x00010002);
        }
        return writer.bytes;
    };
    EXPECT_EQ(OSCARSession::rateClassIDs(reply(2, 39)), (std::vector<uint16_t>{10, 20}));
    EXPECT_EQ(OSCARSession::rateClassIDs(reply(2, 34)), (std::vector<uint16_t>{10, 20}));
    // Records of 39 and 34 bytes are recognised and give the real ids 10 and 20. At 30 bytes the
    // ids can't be located, so the classes are numbered from 1 up to the count.
    EXPECT_EQ(OSCARSession::rateClassIDs(reply(2, 30)), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(OSCARSession::rateClassIDs(hex("0000")), std::vector<uint16_t>{});
    // A count of 0 with bytes after it gives class 1, while a bare 0 or a reply too short for a
    // count gives none.
    EXPECT_EQ(OSCARSession::rateClassIDs(hex("0000 FF")), std::vector<uint16_t>{1});
    EXPECT_EQ(OSCARSession::rateClassIDs(hex("00")), std::vector<uint16_t>{});
}

TEST(OSCARSessionStatics, PasswordHashFollowsTheLoginFormula) {
    // MD5(key || MD5(password) || brand), computed here from the parts.
    const auto inner = crypto::md5(crypto::asBytes("secret"));
    Bytes data = bytesOf("key");
    // The order is key, inner digest, brand: 3 + 16 + 26 bytes here. A different order gives
    // another hash, and the server would refuse the password.
    data.insert(data.end(), inner.begin(), inner.end());
    const Bytes brand = bytesOf("AOL Instant Messenger (SM)");
    data.insert(data.end(), brand.begin(), brand.end());
    EXPECT_EQ(OSCARSession::passwordHash("secret", "key"), crypto::md5(data));
}

} // namespace
} // namespace velmorin
