/*
 * Drives a TOC session with no socket: each test hands it connection events and framed server
 * lines, then compares the outputs it returns. A session gets online in a fixed order: start,
 * connected, the server's channel 1 frame, then a CONFIG2 line. What it remembers between lines,
 * such as the buddy list, the requests still open and the names already answered, decides what a
 * later line yields, so the order of calls inside a test matters. Profile pages add a second path,
 * where a server line opens a link whose bytes are read when it closes. The last tests cover the
 * text helpers behind that path.
 */
#include "oscar/oscar.hpp"
#include "oscar/tests/oscar_harness.hpp"
#include "oscar/toc/toc_session.hpp"
#include "oscar/toc/toc_text.hpp"

#include "build_info.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

namespace velmorin {
namespace {

using namespace test;

// Frames a server line as the session expects it, with a zero byte after the text; commands()
// takes the same byte off what the session sends.
Bytes line(std::string_view text) {
    return serverFrame(2, concat({bytesOf(text), hex("00")}));
}

// The command texts of the outputs, without their zero byte.
std::vector<std::string> commands(const Outputs& outputs) {
    std::vector<std::string> out;
    for (const Sent& sent : sentFrames(outputs)) {
        // Passes over frames of other channels, such as the one sent just before the login, so
        // index 0 is the first command. The payload must hold at least its zero byte, since one is
        // taken off the end.
        if (sent.frame.channel == 2) {
            out.emplace_back(sent.frame.payload.begin(), sent.frame.payload.end() - 1);
        }
    }
    return out;
}

// Gives each test its own session, not yet started, and a clock the test can move.
class TOC : public ::testing::Test {
protected:
    void SetUp() override {
        // Reads the fixture's clock at each call, so adding to it inside a test moves the
        // session's time without any waiting.
        session.now = [this] { return clock; };
    }
    // Takes the session all the way online and returns the outputs of the CONFIG2 line alone. The
    // default list, Ann and Bob in "Pals", is what many tests below build on.
    Outputs signOn(std::string_view config = "g:Pals\nb:Ann\nb:Bob:alias\np:x\n") {
        session.start();
        session.connected();
        session.received(serverFrame(1, hex("00000001")));
        return session.received(line("CONFIG2:" + std::string(config)));
    }
    // A million seconds after 1970: late enough that ordinary idle times start after 1970, early
    // enough that a huge one would reach back past it.
    Time clock = Time(std::chrono::seconds(1'000'000));
    TOCSession session{{"toc.test", 9898, "Me Myself", "password"}, {"Velmorin"}, countingRandom()};
};

TEST(TOCStatics, RoastLoginCodeAndEscape) {
    // Two hex digits for each character follow the "0x": eight characters give sixteen digits, and
    // none leave the bare prefix.
    EXPECT_EQ(TOCSession::roast("password"), "0x6d7325bcbbcc79e0");
    EXPECT_EQ(TOCSession::roast(""), "0x");
    // The first letters of the name and the password are multiplied in, the name's in lower case,
    // so "Me" counts as 'm': 7696 * 109 * 112 = 93952768. An empty name or password has no first
    // letter and gives 0.
    EXPECT_EQ(TOCSession::loginCode("Me", "password"), 7696 * 'm' * 'p');
    EXPECT_EQ(TOCSession::loginCode("", "x"), 0);
    EXPECT_EQ(TOCSession::loginCode("x", ""), 0);
    // Braces, the dollar sign and the backslash each get a backslash before them; the apostrophe
    // stays as it is.
    EXPECT_EQ(TOCSession::escape("a{b}$c\\d'e"), "a\\{b\\}\\$c\\\\d'e");
    // The text starts after the double line break and stops at the closing body tag, whatever the
    // case of the tags, so "head" and "tail" go. Tags in between are stripped, and when nothing is
    // left there is no profile at all.
    EXPECT_EQ(TOCSession::profile("<html>head<BR><br><b>Hi</b> there</BODY>tail"), "Hi there");
    EXPECT_FALSE(TOCSession::profile("<b></b>"));
}

// Each run of a sentence: its text, and whether it came from the server.
std::vector<std::pair<std::string, bool>> runsOf(const Sentence& sentence) {
    std::vector<std::pair<std::string, bool>> runs;
    for (const Sentence::Piece& piece : sentence.pieces()) {
        // Leaves out the said flag, so a test that needs it reads pieces() itself.
        runs.emplace_back(piece.text, piece.outside);
    }
    return runs;
}

// The server's code and argument are pieces of the sentence, never its words: a right-to-left name
// can't turn the words around it, and a "%1" in it is never read as a mark.
TEST(TOCStatics, ErrorsCarryTheServersWordsAsPieces) {
    using Runs = std::vector<std::pair<std::string, bool>>;
    const std::string rtl = "\u05E9\u05DC\u05D5\u05DD";
    // Code 989 is told apart by its argument: 17 has a sentence of its own, while 5 falls back to
    // one that shows the number. A code with no sentence, such as 42, is shown itself, with the
    // argument in parentheses when there is one.
    const struct {
        std::string code, argument;
        Runs runs;
    } cases[] = {
        {"989", "17", {{"That account is suspended.", false}}},
        {"989",
         "5",
         {{"The server wouldn't let you sign on (error 989:", false}, {"5", true}, {").", false}}},
        {"901", rtl, {{rtl, true}, {" isn't signed on.", false}}},
        {"961",
         "%1 \u202Eme",
         {{"You missed an IM from ", false}, {"%1 \u202Eme", true}, {" because it was too big.", false}}},
        {"962",
         rtl,
         {{"You missed an IM from ", false}, {rtl, true}, {" because it was sent too fast.", false}}},
        {"912", "", {{"The server couldn't do that (error ", false}, {"912", true}, {").", false}}},
        {"42", "", {{"The server said error ", false}, {"42", true}, {".", false}}},
        {"4\u202E2",
         "x",
         {{"The server said error ", false}, {"4\u202E2", true}, {" (", false}, {"x", true}, {").", false}}},
    };
    for (const auto& c : cases) {
        const Sentence said = TOCSession::error(c.code, c.argument);
        EXPECT_EQ(runsOf(said), c.runs) << c.code << ":" << c.argument;
    }
    // What the server said after the code may wrap where it is shown; a name stays on its line.
    const std::vector<Sentence::Piece> pieces = TOCSession::error("42", "x").pieces();
    // Index 3 is the argument: the pieces are the opening words, "42", " (", "x" and ").".
    EXPECT_TRUE(pieces.at(3).said);
    EXPECT_FALSE(TOCSession::error("901", rtl).pieces().at(0).said);
}

TEST_F(TOC, SignsOnWithGreetingFrameAndLogin) {
    Outputs out = session.start();
    EXPECT_EQ(out[1], OSCAROutput(OSCAROutput::Connect{"toc.test", 9898}));
    // The greeting goes out as bare bytes, not in a frame, and nothing more is sent until the
    // server's first frame arrives.
    EXPECT_EQ(session.connected(), (Outputs{OSCAROutput::Send{bytesOf("FLAPON\r\n\r\n")}}));
    out = session.received(serverFrame(1, hex("00000001")));
    EXPECT_EQ(out[0], event(OSCAREvent::Progress{"Signing on\u2026"}));
    const auto frames = sentFrames(out);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame.sequence, 0);
    // The name is sent in lower case without its space: "memyself" has 8 characters, the 0008 in
    // front of it.
    EXPECT_EQ(frames[0].frame.payload, concat({hex("00000001 0001 0008"), bytesOf("memyself")}));
    EXPECT_EQ(frames[1].frame.sequence, 1);
    // The authorizer field names the build's authorizer, or the host connected to when the build names
    // none: no field of the command is ever empty.
    const std::string authorizer =
        build_info::tocAuthorizerHost.empty() ? "toc.test" : std::string(build_info::tocAuthorizerHost);
    EXPECT_EQ(TOCSession::authorizerHost("login.example", "toc.test"), "login.example");
    EXPECT_EQ(commands(out)[0], "toc2_login " + authorizer +
                                    " 5190 memyself 0x6d7325bcbbcc79e0 english \"TIC:Velmorin\" 160 US "
                                    "\"\" \"\" 3 0 30303 -kentucky -utf8 " +
                                    std::to_string(7696 * 'm' * 'p'));
    // A second copy of the server's frame, or of connected(), sends nothing, so the login can't go
    // out twice.
    EXPECT_TRUE(session.received(serverFrame(1, hex("00000001"))).empty());
    EXPECT_TRUE(session.connected().empty());
    EXPECT_TRUE(session.received(line("SIGN_ON:TOC2.0")).empty());
    // SignedOn below reports this spelling, not the one the session was made with, so the line has
    // to come before CONFIG2.
    session.received(line("NICK:Me Myself!"));
    out = session.received(line("CONFIG2:g:Pals\nb:Ann\n"));
    // CONFIG2 is what puts the session online: it brings the two closing commands and both events,
    // while SIGN_ON gave no output.
    EXPECT_EQ(commands(out), (std::vector<std::string>{"toc_init_done",
                                                       "toc_set_caps 0946134E-4C7F-11D1-8222-444553540000"}));
    EXPECT_EQ(events(out), (std::vector<OSCAREvent>{OSCAREvent::SignedOn{"Me Myself!"},
                                                    OSCAREvent::BuddyList{{{"Pals", {"Ann"}}}}}));
    // Once online, another CONFIG2 replaces the list and reports it, with no second SignedOn and
    // no commands.
    EXPECT_EQ(session.received(line("CONFIG2:g:Other\n")),
              (Outputs{event(OSCAREvent::BuddyList{{{"Other", {}}}})}));
}

TEST_F(TOC, PresenceCountsBeyondTheClockSaturate) {
    signOn();
    const auto buddy = [&](std::string_view text) {
        return eventsOf<OSCAREvent::Buddy>(session.received(line(text))).at(0).buddy;
    };
    // Idle for longer than since 1970 counts from 1970; online since after the clock's last second
    // counts from that second.
    for (const char* idle : {"1700000000", "9223372036854775807"}) {
        // 1700000000 minutes is over 3,000 years, far more than the clock has run. The second
        // value is the largest a signed 64-bit number holds, so multiplying it by 60 for seconds
        // would overflow before any comparison with the clock.
        EXPECT_EQ(buddy("UPDATE_BUDDY2:Ann:T:0:0:" + std::string(idle) + ": O").idleSince, Time{}) << idle;
    }
    const OSCARBuddy ann = buddy("UPDATE_BUDDY2:Ann:T:0:9223372036854775807:0: O");
    ASSERT_TRUE(ann.onlineSince);
    // Compares within a second, since a time cut to whole seconds can fall a fraction short of the
    // clock's maximum.
    EXPECT_GT(ann.onlineSince->time_since_epoch(), Time::duration::max() - std::chrono::seconds(1));
    // 16666 minutes is 999,960 seconds, 40 less than the clock, so this start lies just after 1970
    // and must come through exactly.
    EXPECT_EQ(buddy("UPDATE_BUDDY2:Ann:T:0:500:16666: O").idleSince, clock - std::chrono::minutes(16666));
}

TEST_F(TOC, CommandLimitCountsTheZeroByte) {
    signOn();
    // "toc_set_idle " plus digits: pad through the profile command instead, whose length we control.
    const std::string prefix = "toc_set_info \"<HTML><BODY>";
    const std::string suffix = "</BODY></HTML>\"";
    // The prefix has 26 characters and the suffix 15, so 2006 of 'x' make 2047, or 2048 with the
    // zero byte.
    const std::string fits(2047 - prefix.size() - suffix.size(), 'x');
    EXPECT_EQ(commands(session.setProfile(fits)).at(0).size(), 2047u);
    // One character more and the profile is dropped with no output. An IM that is too long is
    // answered instead, under its own id, so the caller can tell which message failed.
    EXPECT_TRUE(session.setProfile(fits + "y").empty());
    const SentIM huge = session.sendIM("bob", std::string(3000, 'x'));
    EXPECT_EQ(
        huge.outputs,
        (Outputs{event(OSCAREvent::NotSent{huge.id, "That's too long for TOC. Try sending it in parts."})}));
}

TEST_F(TOC, BareNamesCannotShiftArguments) {
    signOn();
    // The name goes into the command without quotes, in lower case. The text goes inside quotes,
    // so its own become &quot; and can't close the argument early.
    const SentIM sent = session.sendIM("Bob", "hi \"there\"");
    EXPECT_EQ(commands(sent.outputs).at(0),
              "toc2_send_im_enc bob \"F\" U en \"<HTML><BODY>hi &quot;there&quot;</BODY></HTML>\"");
    // With no quotes around it, a name holding a quote, tab, semicolon or dollar sign could change
    // how the command is split. It is refused before any frame is built.
    const SentIM injected = session.sendIM("bob\" evil", "x");
    EXPECT_EQ(eventsOf<OSCAREvent::NotSent>(injected.outputs).size(), 1u);
    EXPECT_TRUE(sentFrames(injected.outputs).empty());
    EXPECT_TRUE(session.setTyping("a\tb", OSCARTyping::typing).empty());
    // fetchInfo answers a refused name with an event, where setTyping above stays silent.
    EXPECT_EQ(events(session.fetchInfo("x;y$z")).size(), 1u);
    EXPECT_EQ(commands(session.setTyping("Bob", OSCARTyping::typing)).at(0), "toc2_client_event bob 2");
    // A line feed in a name would add a line to the buddy-list block.
    EXPECT_TRUE(session.addBuddy("eve\nb:mallory").empty());
}

// A flood of new names while away: the names answered are kept by the keeping rule, the newest known.
TEST_F(TOC, AutoResponsesRememberOnlyTheNewestNames) {
    signOn();
    session.setAway("out");
    // Gives 1 when the name gets an auto-response and 0 when it already had one that is still
    // remembered.
    const auto answered = [&](const std::string& name) {
        return eventsOf<OSCAREvent::AutoResponseSent>(session.received(line("IM_IN2:" + name + ":F:F:hi")))
            .size();
    };
    // The <= sends one name more than is kept: if kept were 3, flood0 to flood3 would each be
    // answered and flood0 dropped to make room for flood3.
    for (std::size_t n = 0; n <= Keeping::kept; ++n) {
        ASSERT_EQ(answered("flood" + std::to_string(n)), 1u) << n;
    }
    EXPECT_EQ(answered("flood" + std::to_string(Keeping::kept)), 0u);
    EXPECT_EQ(answered("flood0"), 1u) << "the oldest was let go";
}

TEST_F(TOC, ServerLines) {
    signOn();
    session.setAway("out");
    // The text is the last field and keeps its own colon, so it reads "a:b" once the tags are off.
    // The second event tells of the auto-response.
    Outputs out = session.received(line("IM_IN_ENC2:Bob:F:x:x:x:x:x:x:<b>a:b</b>"));
    ASSERT_EQ(events(out).size(), 2u);
    EXPECT_EQ(events(out)[0], OSCAREvent(OSCAREvent::Message{{"Bob", "a:b", false, std::nullopt}}));
    EXPECT_EQ(commands(out).at(0), "toc2_send_im_enc bob \"F\" U en \"<HTML><BODY>out</BODY></HTML>\" auto");
    // BOB is the same name as Bob, who has had the auto-response, so the message is the one event.
    EXPECT_EQ(events(session.received(line("IM_IN2:BOB:F:x:again"))).size(), 1u);
    // One field short, the line has no text: it is noted as malformed, with the command and the
    // session's state, and no message is reported.
    EXPECT_EQ(session.received(line("IM_IN2:Bob:F:x")),
              (Outputs{event(OSCAREvent::Miss{{OSCARMiss::Kind::malformed, "IM_IN2", "online"}})}));

    // After the name come the online flag, the warning level, the sign-on time in seconds since
    // 1970 and the idle time in minutes, which is counted back from the clock.
    out = session.received(line("UPDATE_BUDDY2:Ann:T:10:500:5: OU"));
    OSCARBuddy ann = eventsOf<OSCAREvent::Buddy>(out).at(0).buddy;
    EXPECT_TRUE(ann.online && ann.away);
    EXPECT_EQ(ann.warning, 10);
    EXPECT_EQ(ann.onlineSince, Time(std::chrono::seconds(500)));
    EXPECT_EQ(ann.idleSince, clock - std::chrono::minutes(5));
    // The same idle count a minute later keeps the first start. Working it out again from the
    // moved clock would put idleSince a minute later, though Ann did nothing.
    clock += std::chrono::minutes(1);
    EXPECT_EQ(eventsOf<OSCAREvent::Buddy>(session.received(line("UPDATE_BUDDY2:Ann:T:10:500:5: OU")))
                  .at(0)
                  .buddy.idleSince,
              ann.idleSince);
    // A level no percentage has is shown as the nearest one there is.
    for (const auto& [sent, shown] : {std::pair{"33716", 100}, {"-5", 0}}) {
        EXPECT_EQ(eventsOf<OSCAREvent::Buddy>(
                      session.received(line(std::string("UPDATE_BUDDY2:Ann:T:") + sent + ":500:5: OU")))
                      .at(0)
                      .buddy.warning,
                  shown);
    }
    // Bob was never reported online, so word that he is offline changes nothing and gives no
    // event.
    EXPECT_TRUE(session.received(line("UPDATE_BUDDY2:Bob:F:0:0:0")).empty());
    // A name never listed has no presence, whatever the server says of it.
    EXPECT_TRUE(session.received(line("UPDATE_BUDDY2:Newcomer:F:0:0:0")).empty());
    EXPECT_TRUE(session.received(line("UPDATE_BUDDY2:Newcomer:T:0:500:0: O")).empty());

    // A number other than 1 or 2, such as 7, reads as no typing. A value that isn't a number, as
    // after this loop, is dropped.
    for (const auto& [text, state] :
         {std::pair{"2", OSCARTyping::typing}, {"1", OSCARTyping::typed}, {"7", OSCARTyping::none}}) {
        EXPECT_EQ(session.received(line(std::string("CLIENT_EVENT2:Bob:") + text)),
                  (Outputs{event(OSCAREvent::Typing{"Bob", state})}));
    }
    EXPECT_TRUE(session.received(line("CLIENT_EVENT2:Bob:x")).empty());
    EXPECT_EQ(session.received(line("EVILED:25::x")),
              (Outputs{event(OSCAREvent::Problem{"You've been warned. Your warning level is now 25%."})}));
    EXPECT_EQ(session.received(line("ERROR:901:Zed")),
              (Outputs{event(OSCAREvent::Problem{Sentence::of("%1 isn't signed on.", {"Zed"})})}));
    // An unknown command is noted the first time it comes and passed over after that, even with
    // another argument.
    EXPECT_EQ(session.received(line("MYSTERY:1")).size(), 1u);
    EXPECT_TRUE(session.received(line("MYSTERY:2")).empty());
    // A command in lower case is noted as "<other>" and not word for word.
    EXPECT_EQ(eventsOf<OSCAREvent::Miss>(session.received(line("lower:1"))).at(0).miss.command, "<other>");
}

// TOC says nothing of an IM that went through, only of one it refuses: each refusal answers the newest
// thing still open to it, an IM or a profile, since an earlier IM may have gone through before its
// buddy left.
TEST_F(TOC, RefusalsAnswerTheNewestIMOrProfileAskedOfThatName) {
    signOn();
    const auto notSent = [](uint64_t id, Sentence why) {
        return Outputs{event(OSCAREvent::NotSent{id, why})};
    };
    // The name in an answer is spelled as the caller asked for it, not as the server's line has
    // it: here "Off Bud" for "offbud".
    const Sentence offline = Sentence::of("%1 isn't signed on.", {"Off Bud"});
    const uint64_t first = session.sendIM("Off Bud", "one").id;
    session.fetchInfo("Off Bud");
    const uint64_t second = session.sendIM("OFFBUD", "two").id;
    const uint64_t toAnn = session.sendIM("Ann", "to someone else").id;
    // The IM to Ann is newer but went to another name, so it is passed over. The same line then
    // answers, newest first, the second IM, the profile request and the first IM; the fourth finds
    // nothing open and becomes a problem.
    EXPECT_EQ(session.received(line("ERROR:901:offbud")),
              notSent(second, Sentence::of("%1 isn't signed on.", {"OFFBUD"})));
    EXPECT_EQ(session.received(line("ERROR:901:offbud")),
              (Outputs{event(OSCAREvent::InfoUnavailable{"Off Bud", offline})}));
    EXPECT_EQ(session.received(line("ERROR:901:offbud")), notSent(first, offline));
    EXPECT_EQ(eventsOf<OSCAREvent::Problem>(session.received(line("ERROR:901:offbud"))).size(), 1u);

    // Too fast to a buddy answers the newest IM to that buddy; too fast alone names nobody, so the
    // newest IM still open takes it, and with none it is a problem.
    const Sentence tooFast = TOCSession::error("903", "");
    const uint64_t toBob = session.sendIM("Bob", "three").id;
    const uint64_t toAnnAgain = session.sendIM("Ann", "four").id;
    // Four sends are behind this point, and the IM to Ann from above is still open. The 960 takes
    // Bob's by name, the first 903 takes the newer IM to Ann, the second 903 the older one, and
    // the third has none left.
    EXPECT_EQ(session.received(line("ERROR:960:BOB")), notSent(toBob, TOCSession::error("960", "BOB")));
    EXPECT_EQ(session.received(line("ERROR:903")), notSent(toAnnAgain, tooFast));
    EXPECT_EQ(session.received(line("ERROR:903")), notSent(toAnn, tooFast));
    EXPECT_EQ(session.received(line("ERROR:903")), (Outputs{event(OSCAREvent::Problem{tooFast})}));

    // Long after an IM went out, a refusal can no longer be for it.
    session.sendIM("Off Bud", "late");
    // Two minutes is past the time an IM stays open to a refusal, so the same line that answered
    // one above is now a plain problem.
    clock += std::chrono::minutes(2);
    EXPECT_EQ(eventsOf<OSCAREvent::Problem>(session.received(line("ERROR:901:offbud"))).size(), 1u);
}

TEST_F(TOC, ErrorBeforeOnlineEndsTheSession) {
    // Goes through the steps by hand and stops short of CONFIG2: signOn() would put the session
    // online, where an ERROR line is reported and the session goes on.
    session.start();
    session.connected();
    session.received(serverFrame(1, hex("00000001")));
    const Outputs out = session.received(line("ERROR:980"));
    EXPECT_EQ(out.back(), event(OSCAREvent::SignedOff{"That screen name or password isn't right."}));
    // The same name and password would be refused again, so the session rules out a retry.
    EXPECT_FALSE(session.canRetry());
}

TEST_F(TOC, BuddyListEdits) {
    signOn();
    // Names match without regard to case and spaces, so this is the Ann already listed and nothing
    // is sent.
    EXPECT_TRUE(session.addBuddy("  ANN ").empty());
    // The spaces around the new name are trimmed, and "pals" finds the existing group, whose own
    // spelling "Pals" goes into the command.
    Outputs out = session.addBuddy(" Cy ", "pals");
    EXPECT_EQ(commands(out), std::vector<std::string>{"toc2_new_buddies \"{g:Pals\nb:Cy\n}\""});
    EXPECT_EQ(session.groups(), (std::vector<OSCARGroup>{{"Pals", {"Ann", "Bob", "Cy"}}}));
    // The add goes out before the removal, so the server has Bob in one group or the other at each
    // step.
    out = session.moveBuddy("bob", "New");
    EXPECT_EQ(commands(out), (std::vector<std::string>{"toc2_new_buddies \"{g:New\nb:Bob\n}\"",
                                                       "toc2_remove_buddy \"Bob\" \"Pals\""}));
    EXPECT_TRUE(session.moveBuddy("bob", "NEW").empty());
    // "new" is already another group, so the rename would merge the two and is refused. The rename
    // after it changes only the case of the group's own name and is allowed.
    EXPECT_TRUE(session.renameGroup("pals", "new").empty());
    out = session.renameGroup("pals", "PALS");
    // A rename is built from three steps in this order: the group under its new name with its
    // buddies, their removal from the old one, then the old group's deletion.
    EXPECT_EQ(commands(out), (std::vector<std::string>{"toc2_new_buddies \"{g:PALS\nb:Ann\nb:Cy\n}\"",
                                                       "toc2_remove_buddy \"Ann\" \"Cy\" \"Pals\"",
                                                       "toc2_del_group \"Pals\""}));
    out = session.removeBuddy("ann");
    EXPECT_EQ(commands(out), std::vector<std::string>{"toc2_remove_buddy \"Ann\" \"PALS\""});
    EXPECT_FALSE(session.buddies().contains("ann"));
    EXPECT_TRUE(session.removeBuddy("nobody").empty());

    // A rename whose later command would not fit is refused whole, so the list keeps matching the server's.
    for (int i = 0; i < 120; ++i) {
        // The 120 names come to 1,810 characters. With two quotes and a space for each, one
        // command removing them all would pass 2,170, though each add fits easily by itself.
        session.addBuddy("buddy_number_" + std::to_string(i), "Big");
    }
    const auto before = session.groups();
    EXPECT_THROW(session.renameGroup("Big", "Huge"), std::length_error);
    EXPECT_EQ(session.groups(), before);
    // The same for an add or a removal whose one command doesn't fit: nothing is sent, the list is kept,
    // and the caller hears of it.
    EXPECT_THROW(session.addBuddy(std::string(TOCSession::maxCommand, 'x'), "Big"), std::length_error);
    // The line that removes Far needs 26 characters besides the group's name: 18 for the command
    // and its space, 6 for the quoted buddy and its space, 2 for the group's quotes. Only 20 are
    // left.
    const std::string longGroup(TOCSession::maxCommand - 20, 'g');
    session.received(line("INSERTED2:b:x:Far:" + longGroup));
    const auto withFar = session.groups();
    EXPECT_THROW(session.removeBuddy("far"), std::length_error);
    EXPECT_EQ(session.groups(), withFar);
    EXPECT_TRUE(session.buddies().contains("far"));

    // A server's insert into a group not yet listed makes the group, at the end of the list.
    EXPECT_EQ(events(session.received(line("INSERTED2:b:x:Dee:Fresh"))).size(), 1u);
    EXPECT_EQ(session.groups().back(), (OSCARGroup{"Fresh", {"Dee"}}));
    // A deletion has one field less than an insert: the name comes right after the "b".
    session.received(line("DELETED2:b:Dee:Fresh"));
    EXPECT_FALSE(session.buddies().contains("dee"));
    EXPECT_TRUE(session.received(line("INSERTED2:b:x")).empty());
}

TEST_F(TOC, AListPastItsCapKeepsItsFirstEntriesAndTakesNoMore) {
    constexpr std::size_t cap = TOCSession::maxListEntries;
    // One group and more buddies than the cap leaves room for, in one frame.
    std::string config = "g:Pals\n";
    for (std::size_t i = 0; i < cap + 500; ++i) {
        config += "b:n" + std::to_string(i) + "\n";
    }
    Outputs out = signOn(config);
    ASSERT_EQ(session.groups().size(), 1u);
    // The group takes one entry of the cap, so the buddies get the rest. They are numbered from 0:
    // a cap of 10 would keep n0 to n8.
    EXPECT_EQ(session.groups()[0].buddies.size(), cap - 1);
    EXPECT_EQ(session.groups()[0].buddies.back(), "n" + std::to_string(cap - 2));
    EXPECT_EQ(eventsOf<OSCAREvent::ListFull>(out), std::vector<OSCAREvent::ListFull>{{cap}});
    EXPECT_EQ(session.buddies().size(), cap - 1);

    // Past the cap a server's inserts are dropped, silently after the first word; a buddy moved within
    // the list, or one deleted to make room, still is.
    EXPECT_TRUE(session.received(line("INSERTED2:b:x:Extra:Pals")).empty());
    EXPECT_TRUE(session.received(line("INSERTED2:g:Another")).empty());
    // n1 is listed already, so moving it takes no new entry and is let through at the cap.
    EXPECT_TRUE(session.received(line("INSERTED2:b:x:n1:Pals")).size() == 1);
    // The member's own add at the cap sends nothing and says why.
    const Outputs refused = session.addBuddy("Mine");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(eventsOf<OSCAREvent::Problem>(refused).size(), 1u);
    // Deleting n1 frees one entry, so the insert refused above now goes in, at the end of its
    // group.
    session.received(line("DELETED2:b:n1:Pals"));
    EXPECT_EQ(events(session.received(line("INSERTED2:b:x:Extra:Pals"))).size(), 1u);
    EXPECT_EQ(session.groups()[0].buddies.back(), "Extra");

    // Another whole list: presences are kept for the names it lists, and none for the rest.
    session.received(line("CONFIG2:g:Pals\nb:n2\nb:Zed\n"));
    EXPECT_EQ(session.groups(), (std::vector<OSCARGroup>{{"Pals", {"n2", "Zed"}}}));
    EXPECT_EQ(session.buddies().size(), 2u);
}

TEST_F(TOC, ProfilePages) {
    signOn();
    EXPECT_EQ(commands(session.fetchInfo("Ann")), std::vector<std::string>{"toc_get_info ann"});
    // These three lines open nothing: one isn't for a profile, one names somebody not asked about,
    // and in the last the user reads as "ann HTTP/1.0" and more, which matches no request. Ann's
    // request stays open through all three.
    EXPECT_TRUE(session.received(line("GOTO_URL:other:info?user=ann")).empty());
    EXPECT_TRUE(session.received(line("GOTO_URL:profile:info?user=zed")).empty());
    EXPECT_TRUE(session.received(line("GOTO_URL:profile:info?user=ann HTTP/1.0\r\nX: y")).empty());
    Outputs out = session.received(line("GOTO_URL:profile:info?user=ann&x=1"));
    // The link goes to the host and port the session signed on to; the server's line supplies just
    // the path.
    EXPECT_EQ(out, (Outputs{OSCAROutput::OpenLink{1, "toc.test", 9898}}));
    EXPECT_EQ(
        session.linkOpened(1),
        (Outputs{OSCAROutput::SendLink{
            1, bytesOf(
                   "GET /info?user=ann&x=1 HTTP/1.0\r\nHost: toc.test:9898\r\nConnection: close\r\n\r\n")}}));
    session.linkReceived(1, bytesOf("HTTP/1.0 200 OK\r\n\r\n<html>x<BR><BR>Hello</BODY>"));
    // The page is read when the link closes, not as its bytes arrive, and the event has the name
    // as it was asked for.
    out = session.linkClosed(1, std::nullopt);
    EXPECT_EQ(eventsOf<OSCAREvent::Info>(out).at(0).info.profile, "Hello");
    EXPECT_EQ(eventsOf<OSCAREvent::Info>(out).at(0).info.name, "Ann");

    // A 404 is taken to mean the buddy is offline. The second reply lacks the blank line that ends
    // its headers, so there is no page in it to read.
    for (const auto& [reply, reason] :
         {std::pair{"HTTP/1.0 404 Not Found\r\n\r\n", Sentence::of("%1 isn't signed on.", {"Ann"})},
          {"HTTP/1.0 200 OK\r\n", Sentence::of("Couldn't get %1's profile.", {"Ann"})}}) {
        session.fetchInfo("Ann");
        out = session.received(line("GOTO_URL:profile:info?user=ann"));
        // Takes the id from the output, as this session has opened links before and 1 may not come
        // again.
        const LinkID id = std::get<OSCAROutput::OpenLink>(out.at(0).value).id;
        session.linkReceived(id, bytesOf(reply));
        EXPECT_EQ(session.linkClosed(id, std::nullopt),
                  (Outputs{event(OSCAREvent::InfoUnavailable{"Ann", reason})}));
    }
}

} // namespace
} // namespace velmorin

namespace velmorin {
namespace {

using namespace test;

TEST(TOCText, QueryValuesReadAsTheServerSentThem) {
    // The key has to match in full, so "username" isn't "user", and a key with nothing after it
    // counts as absent. A "%" without two hex digits behind it stays as it is, and a "#" ends the
    // value.
    const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases{
        {"info?user=ann", "ann"},
        {"info?cookie=1&user=Ann%20Lee&x=2", "Ann Lee"},
        {"info?user=Ann+Lee", "Ann Lee"},
        // Not %-encoded: taken as it came.
        {"info?user=Ann Lee", "Ann Lee"},
        {"info?user=Zo\xC3\xAB", "Zo\xC3\xAB"},
        {"info?user=100%", "100%"},
        {"info?user=a%zzb", "a%zzb"},
        {"info?user=ann#top", "ann"},
        {"info?username=ann", std::nullopt},
        {"info?user=", std::nullopt},
        {"info", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [address, value] : cases) {
        EXPECT_EQ(toc_text::queryValue(address, "user"), value) << address;
    }
}

TEST(TOCText, RequestTargetsCarryNothingThatEndsTheLine) {
    // An escape already there is left alone, so "%20" doesn't turn into "%2520", while the lone
    // "%" in "100%" becomes "%25". Bytes beyond ASCII are encoded one at a time.
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"info?user=ann&x=1", "info?user=ann&x=1"},
        {"info?user=Ann%20Lee", "info?user=Ann%20Lee"},
        {"info?user=Ann Lee", "info?user=Ann%20Lee"},
        {"info?user=ann HTTP/1.0\r\nX: y", "info?user=ann%20HTTP/1.0%0D%0AX:%20y"},
        {"info?user=Zo\xC3\xAB", "info?user=Zo%C3%AB"},
        {"info?user=100%", "info?user=100%25"},
        {"a\"<>\\^`{|}#", "a%22%3C%3E%5C%5E%60%7B%7C%7D%23"},
    };
    for (const auto& [address, target] : cases) {
        EXPECT_EQ(toc_text::requestTarget(address), target) << address;
    }
}

// Starts each test online with a buddy whose name has a space in it, the case where the spelling
// and the encoding of a name come apart. The session keeps its default clock.
class TOCInfo : public ::testing::Test {
protected:
    void SetUp() override {
        session.start();
        session.connected();
        session.received(serverFrame(1, hex("00000001")));
        session.received(line("CONFIG2:g:Pals\nb:Ann Lee\n"));
    }
    TOCSession session{{"toc.test", 9898, "Me Myself", "password"}, {"Velmorin"}, countingRandom()};
};

TEST_F(TOCInfo, AnAddressNotEncodedIsFetchedSafelyUnderTheNameAsSent) {
    session.fetchInfo("Ann Lee");
    const Outputs out = session.received(line("GOTO_URL:profile:info?user=Ann Lee"));
    ASSERT_EQ(out, (Outputs{OSCAROutput::OpenLink{1, "toc.test", 9898}}));
    // A raw space would end the target early in the request line, so it goes out as %20, while the
    // event below still says "Ann Lee".
    EXPECT_EQ(session.linkOpened(1),
              (Outputs{OSCAROutput::SendLink{
                  1, bytesOf("GET /info?user=Ann%20Lee HTTP/1.0\r\nHost: toc.test:9898\r\nConnection: "
                             "close\r\n\r\n")}}));
    session.linkReceived(1, bytesOf("HTTP/1.0 404 Not Found\r\n\r\n"));
    EXPECT_EQ(session.linkClosed(1, std::nullopt),
              (Outputs{event(OSCAREvent::InfoUnavailable{
                  "Ann Lee", Sentence::of("%1 isn't signed on.", {"Ann Lee"})})}));
}

TEST_F(TOCInfo, AnAnswerThatNamesNobodyEndsTheEarliestRequestWithWhy) {
    session.fetchInfo("Ann Lee");
    session.fetchInfo("Bob");
    // With no user in the address the answer can't be matched by name. It is noted as a miss and
    // ends the oldest request, so the order of the two calls above decides who gets the event.
    const Outputs out = session.received(line("GOTO_URL:profile:info?cookie=7"));
    EXPECT_EQ(eventsOf<OSCAREvent::Miss>(out).size(), 1u);
    EXPECT_EQ(eventsOf<OSCAREvent::InfoUnavailable>(out),
              (std::vector<OSCAREvent::InfoUnavailable>{
                  {"Ann Lee", Sentence::of("Couldn't get %1's profile: the server's answer couldn't be read.",
                                           {"Ann Lee"})}}));
    // Bob's request still waits for its own answer, which opens its page.
    EXPECT_EQ(session.received(line("GOTO_URL:profile:info?user=bob")),
              (Outputs{OSCAROutput::OpenLink{1, "toc.test", 9898}}));
    // With nothing asked, an unreadable answer is only noted.
    EXPECT_TRUE(eventsOf<OSCAREvent::InfoUnavailable>(session.received(line("GOTO_URL:profile:x"))).empty());
}

TEST_F(TOCInfo, ARefusalForSomeoneOfflineAnswersTheirRequest) {
    session.fetchInfo("Ann Lee");
    // "annlee" matches the request for "Ann Lee" and uses it up, which is why the same line below
    // finds nothing open.
    EXPECT_EQ(session.received(line("ERROR:901:annlee")),
              (Outputs{event(OSCAREvent::InfoUnavailable{
                  "Ann Lee", Sentence::of("%1 isn't signed on.", {"Ann Lee"})})}));
    // Another 901, as for an IM, is the problem it always was.
    EXPECT_EQ(eventsOf<OSCAREvent::Problem>(session.received(line("ERROR:901:annlee"))).size(), 1u);
}

} // namespace
} // namespace velmorin
