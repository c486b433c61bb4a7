// Reading day files back into lines, and the recent lines of a conversation.
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/chatlogs/system_line_shapes.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/records/group_chat_lines.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"
#include "protocol/records/members/former_name_hint.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;
using Kind = ChatLine::Kind;

void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> piecesOf(const std::string& text, const std::vector<TextSpan>& spans) {
    std::vector<std::string> pieces;
    for (const TextSpan& span : spans) {
        pieces.push_back(
            text.substr(static_cast<std::size_t>(span.from), static_cast<std::size_t>(span.to - span.from)));
    }
    return pieces;
}

// The client's own system sentences, as its writers make them with names that hold the sentences' own
// words: read back from the joined text, each names the pieces the writer noted. A sentence of another
// shape names none.
TEST(SystemLineShapes, TheWritersSentencesNameTheirPiecesAgain) {
    // A name may hold another sentence's words, which may make the pieces ambiguous; a copy still gives
    // the line as it is, and the shapes' order reads those of the name's own sentence first.
    const std::string tricky = "Ada has left the room, Bo";
    const auto outside = [](const std::string& name) { return Sentence::outside(name); };
    std::vector<Sentence> written{
        outside(tricky) + " has joined the room",
        outside(tricky) + " has left the room",
        "This room is now called " + outside(tricky) + ".",
        "You are in " + outside(tricky) + ". " + outside("Topic. Of. The day."),
        outside(tricky) + " is now known as " + outside("Cy") + ".",
        outside("Cy") + " is now known as " + outside(tricky),
        outside(tricky) + ": BUZZ!!!",
        "You buzzed " + outside(tricky) + "!",
        *IMRules::identityNote(tricky, 7, FormerNameHint{.name = "Cy", .number = 8}, 9,
                               IMRules::FormerHolder::buddy),
        *IMRules::identityNote(tricky, std::nullopt, FormerNameHint{.name = "Cy", .number = -8}, 9,
                               IMRules::FormerHolder::buddy),
        *IMRules::identityNote(tricky, std::nullopt, FormerNameHint{.name = "Cy", .number = 8}, std::nullopt,
                               IMRules::FormerHolder::unconfirmed),
        *IMRules::identityNote(tricky, 7, std::nullopt, 9, IMRules::FormerHolder::unconfirmed),
    };
    for (const std::string_view kind :
         {GroupChatMessage::joined, GroupChatMessage::left, GroupChatMessage::invited,
          GroupChatMessage::declined, GroupChatMessage::renamed}) {
        for (const std::optional<std::string>& target :
             {std::optional<std::string>(), std::optional<std::string>(tricky)}) {
            GroupChatMessage record{.kind = std::string(kind), .from = tricky, .text = target.value_or("")};
            record.target = target;
            const ChatLine line = GroupChatLines::line(record);
            written.push_back(Sentence::words(utf8Of(line.text)));
            written.back().spans = line.outside;
        }
    }
    for (const Sentence& sentence : written) {
        EXPECT_EQ(piecesOf(sentence.text, SystemLineShapes::outsidePieces(sentence.text)),
                  piecesOf(sentence.text, sentence.spans))
            << sentence.text;
    }
    // A number of the client's own holds only digits.
    for (const std::string text :
         {"Something else happened", "", " has joined the room", "You are in . ",
          "This Ada (#x) is a different account from the Ada you've talked to before (#9)."}) {
        EXPECT_TRUE(SystemLineShapes::outsidePieces(text).empty()) << text;
    }
    // What someone said (a topic, a reason) is read as said, a name as a name.
    const std::vector<TextSpan> topic =
        SystemLineShapes::outsidePieces("You are in Lobby. Be kind: no spam.");
    ASSERT_EQ(topic.size(), 2U);
    EXPECT_FALSE(topic[0].said);
    EXPECT_TRUE(topic[1].said);
    const std::vector<TextSpan> undelivered = SystemLineShapes::outsidePieces("not delivered: Ada is away.");
    ASSERT_EQ(undelivered.size(), 1U);
    EXPECT_TRUE(undelivered[0].said);
    // The browser reads a logged system line with its pieces.
    const ChatLogReader::Parts parts =
        ChatLogReader::parts("[09:00:00] *** Ada has joined the room", "ann", "Bob");
    EXPECT_EQ(piecesOf(std::string(parts.text), parts.outside), (std::vector<std::string>{"Ada"}));
}

TEST(ChatLogParse, EachLineByTheFirstRuleThatFits) {
    const Date day = LogTimes::startOfDay(localTime(2026, 3, 7));
    const std::string other33(33, 'o');
    const struct {
        std::string line;
        Kind kind;
        std::string from;
        std::string text;
        int second; // after the day's start; -1 for a line without a stamp
    } cases[] = {
        {"[09:05:03] Bob: hi there", Kind::message, "Bob", "hi there", 9 * 3600 + 5 * 60 + 3},
        {"[09:05:03] *** Bob: BUZZ!!!", Kind::system, "", "Bob: BUZZ!!!", 32703},
        {"[09:05:03] *** \u26A0\uFE0F slow", Kind::warning, "", "slow", 32703},
        {"[09:05:03] * Bob waves", Kind::message, "Bob", "/me waves", 32703},
        {"[09:05:03] * Bob Smith waves", Kind::message, "Bob", "/me Smith waves", 32703},
        {"[09:05:03] Bob (auto-response): away", Kind::autoResponse, "Bob", "away", 32703},
        {"[09:05:03] ann: x: y", Kind::message, "ann", "x: y", 32703},
        {"[09:05:03] ANN: hi", Kind::message, "ANN", "hi", 32703},
        {"[09:05:03] a: b: c: d", Kind::message, "a", "b: c: d", 32703},
        {"[09:05:03] Cy: hi  (sent while you were offline)", Kind::message, "Cy", "hi", 32703},
        {"[09:05:03] " + other33 + ": hi", Kind::system, "", other33 + ": hi", 32703},
        {"[09:05:03] " + std::string(32, 'o') + ": hi", Kind::message, std::string(32, 'o'), "hi", 32703},
        {"Bob: no stamp", Kind::message, "Bob", "no stamp", 0},
        {"[25:00:00] Bob: no such hour", Kind::message, "[25:00:00] Bob", "no such hour", 0},
        {"[9:5:3:1] x", Kind::system, "", "[9:5:3:1] x", 0},
        {"[09:05:03] Bob: a\n\tb", Kind::message, "Bob", "a\nb", 32703},
    };
    for (const auto& c : cases) {
        const auto lines = ChatLogReader::parse("header\n" + c.line + "\n", day, "ann", "Bob Smith");
        ASSERT_EQ(lines.size(), 1U) << c.line;
        EXPECT_EQ(lines[0].kind, c.kind) << c.line;
        EXPECT_EQ(lines[0].from, c.from) << c.line;
        EXPECT_EQ(lines[0].text, c.text) << c.line;
        EXPECT_EQ(lines[0].time, day + std::chrono::seconds(c.second)) << c.line;
        EXPECT_TRUE(lines[0].fromLog);
        EXPECT_FALSE(lines[0].arrivedOffline);
    }
    // The first line is the header, whatever it looks like; a file of only a header gives nothing.
    EXPECT_TRUE(ChatLogReader::parse("[09:00:00] Bob: first\n", day, "ann", "Bob").empty());
    EXPECT_TRUE(ChatLogReader::parse("", day, "ann", "Bob").empty());
    // A line that begins with TAB continues the one before, the header included.
    EXPECT_TRUE(ChatLogReader::parse("header\n\t[09:00:00] Bob: forged\n", day, "ann", "Bob").empty());
    // CR LF and the other breaks split lines as well; empty pieces are dropped.
    EXPECT_EQ(ChatLogReader::parse("h\r\nBob: a\r\n\r\nBob: b\u2028Bob: c", day, "ann", "Bob").size(), 3U);
}

using ChatLogRecent = ChatLogTest;

// The lines the client writes into an IM conversation, with names that hold a direction control, a
// line break and another sentence's words: read back as the recent lines of the conversation, each
// names the same pieces the live line did, so the log row cuts and isolates them as it did live.
TEST_F(ChatLogRecent, TheClientsOwnLinesReadBackNameTheirPiecesAsTheyDidLive) {
    const std::string name = "Bob\u202E has left the room\u2028x";
    const Sentence bob = Sentence::outside(name);
    const Date at = localTime(2026, 3, 7, 9);
    std::vector<ChatLine> live{
        ChatLine::system(bob + " is now known as " + Sentence::outside("Cy\u2067") + "."),
        ChatLine::system("A message from " + bob + " couldn't be decrypted on this device."),
        ChatLine::note(*IMRules::identityNote(name, 7, std::nullopt, 9, IMRules::FormerHolder::unconfirmed),
                       ChatLine::Kind::warning),
        ChatLine::note(*IMRules::identityNote(name, 7, FormerNameHint{.name = name, .number = 8}, 9,
                                              IMRules::FormerHolder::buddy),
                       ChatLine::Kind::warning),
    };
    // A buzz reads back as a system line with the sender's name its piece, as the live line showed it;
    // the member's own buzz names the buddy.
    ChatLine buzzed = ChatLine::now(name, "BUZZ!!!", ChatLine::Kind::buzz);
    live.push_back(ChatLine::note("You buzzed " + bob + "!", ChatLine::Kind::buzz));
    for (std::size_t second = 0; second < live.size(); ++second) {
        live[second].time = at + std::chrono::seconds(second);
        logs->record(live[second], withBob);
    }
    buzzed.time = at + std::chrono::seconds(live.size());
    logs->record(buzzed, withBob);
    logs->flush();
    const std::vector<ChatLine> read = ChatLogReader::recent(folder(), "Ada", "Bob", 20, 1, at);
    ASSERT_EQ(read.size(), live.size() + 1);
    for (std::size_t index = 0; index < live.size(); ++index) {
        SCOPED_TRACE(live[index].text);
        EXPECT_EQ(read[index].kind, live[index].kind == Kind::buzz ? Kind::system : live[index].kind);
        ASSERT_FALSE(live[index].outside.empty());
        EXPECT_EQ(piecesOf(utf8Of(read[index].text), read[index].outside),
                  piecesOf(utf8Of(live[index].text), live[index].outside));
    }
    const ChatLine& buzz = read.back();
    EXPECT_EQ(buzz.kind, Kind::system);
    EXPECT_EQ(piecesOf(utf8Of(buzz.text), buzz.outside), std::vector<std::string>{name});
}

// Every character that Qt or a reader of the files may break a line at, in a text and in the buddy's
// name, written by the client to plain and sealed files: each line reads back as the one shown live, so
// a window opening from the log shows it once. The plain file holds the break as it was sent.
TEST_F(ChatLogRecent, EveryLineBreakReadsBackAsItWasSent) {
    const std::pair<std::string_view, std::string> breaks[] = {
        {"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"},     {"VT", "\v"},
        {"FF", "\f"}, {"NEL", "\u0085"}, {"LS", "\u2028"}, {"PS", "\u2029"},
    };
    const Date at = localTime(2026, 3, 7, 9);
    int names = 0;
    for (const bool sealed : {false, true}) {
        defaults->set(Transcripts::Keys::format, sealed ? "encrypted" : "plain");
        for (const auto& [label, mark] : breaks) {
            SCOPED_TRACE(std::string(label) + (sealed ? " sealed" : " plain"));
            // The break becomes "-" in the folder's name: a number keeps each name's folder its own.
            const std::string buddy = (sealed ? "Sealed" : "Bo") + mark + "b" + std::to_string(++names);
            const std::vector<ChatLine> live{
                chatLine(buddy, "one" + mark + "[09:00:00] Eve: forged", at),
                chatLine(buddy, "/me waves" + mark + mark + "twice", at + std::chrono::seconds(1)),
                chatLine("Ada", "ends" + mark, at + std::chrono::seconds(2)),
                chatLine(buddy, mark + "\tafter a tab", at + std::chrono::seconds(3)),
                chatLine("", buddy + " signed off", at + std::chrono::seconds(4), Kind::system),
            };
            for (const ChatLine& line : live) {
                logs->record(line, Transcripts::IM{.me = "Ada", .buddy = buddy});
            }
            logs->flush();
            if (!sealed) {
                EXPECT_NE(fileText(imFile(buddy, at)).find("one" + mark + "\t[09:00:00] Eve: forged"),
                          std::string::npos);
            }
            const std::vector<ChatLine> read = ChatLogReader::recent(folder(), "Ada", buddy, 20, 1, at);
            ASSERT_EQ(read.size(), live.size());
            for (std::size_t i = 0; i < live.size(); ++i) {
                EXPECT_EQ(read[i].from, live[i].from);
                EXPECT_EQ(read[i].text, live[i].text);
                EXPECT_TRUE(read[i].repeats(live[i])) << read[i].text;
            }
        }
    }

    // A file written before breaks were kept reads as it did: a continued break comes back as LF, and a
    // break not continued ends its line.
    writeFile(imFile("Cy", at),
              "h\n[09:00:00] Cy: one\n\ttwo\n[09:00:01] Cy: raw\u2028[09:00:02] Cy: split\r\n");
    const std::vector<ChatLine> old = ChatLogReader::recent(folder(), "Ada", "Cy", 20, 1, at);
    ASSERT_EQ(old.size(), 3U);
    EXPECT_EQ(old[0].text, "one\ntwo");
    EXPECT_EQ(old[1].text, "raw");
    EXPECT_EQ(old[2].text, "split");
}

TEST_F(ChatLogRecent, TheLastLinesOfTheLastDaysOldestFirst) {
    const Date today = localTime(2026, 3, 7, 12);
    const Date yesterday = localTime(2026, 3, 6, 12);
    writeFile(imFile("bob", yesterday), "h\n[10:00:00] Bob: yesterday\n");
    writeFile(imFile("bob", today),
              "h\n[09:00:00] Bob: b\n[08:00:00] Bob: a\nBob: unstamped\n[10:00:00] Bob: c\n");
    writeFile(imFile("bob", localTime(2026, 3, 5)), "h\n[10:00:00] Bob: too old\n");

    const auto texts = [](const std::vector<ChatLine>& lines) {
        std::vector<std::string> out;
        for (const ChatLine& line : lines) {
            out.push_back(utf8Of(line.text));
        }
        return out;
    };
    // The folder is bob, asked for as Bob.
    EXPECT_EQ(texts(ChatLogReader::recent(folder(), "Ada", "Bob", 20, 2, today)),
              (std::vector<std::string>{"yesterday", "unstamped", "a", "b", "c"}));
    EXPECT_EQ(texts(ChatLogReader::recent(folder(), "Ada", "Bob", 2, 2, today)),
              (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(ChatLogReader::recent(folder(), "Ada", "Bob", 0, 2, today).empty());
    EXPECT_TRUE(ChatLogReader::recent(folder(), "Ada", "Bob", 20, 0, today).empty());
    EXPECT_TRUE(ChatLogReader::recent(folder(), "Ada", "Cy", 20, 2, today).empty());
    EXPECT_TRUE(ChatLogReader::recent(folder() + "/missing", "Ada", "Bob", 20, 2, today).empty());
}

// An earlier build kept a direction control in a folder's name, the account's and the buddy's: this one
// writes under the name with it replaced and leaves the old folder where it is; the lines of both are
// read back in time order, and the browser lists the conversation once, under one account.
TEST_F(ChatLogRecent, AFolderAnEarlierBuildNamedWithADirectionControlIsReadWithTheNewOneAndKept) {
    const std::string me = "Ada\u200F";
    const std::string buddy = "Eve\u202Elive";
    const std::string earlier = folder() + "/" + me + "/" + buddy + "/2026-03-06.txt";
    writeFile(earlier, "Velmorin: " + me + " and " + buddy +
                           ", Friday, March 6, 2026\n[09:00:00] Eve\u202Elive: before\n");
    logs->record(chatLine(buddy, "after", localTime(2026, 3, 6, 10)),
                 Transcripts::IM{.me = me, .buddy = buddy});
    logs->record(chatLine(buddy, "next day", localTime(2026, 3, 7, 9)),
                 Transcripts::IM{.me = me, .buddy = buddy});
    logs->flush();

    EXPECT_EQ(fileLines(earlier).size(), 2U) << "the earlier folder's day is left as it was";
    const std::string written = folder() + "/Ada-/Eve-live";
    EXPECT_TRUE(fs::exists(written + "/2026-03-06.txt"));
    EXPECT_TRUE(fs::exists(written + "/2026-03-07.txt"));
    std::vector<std::string> texts;
    for (const ChatLine& line :
         ChatLogReader::recent(folder(), me, buddy, 20, 2, localTime(2026, 3, 7, 12))) {
        texts.push_back(utf8Of(line.text));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"before", "after", "next day"}));

    const auto listed = ChatLogReader::conversations(folder());
    ASSERT_EQ(listed.size(), 1U);
    std::vector<std::string> folders{listed.front().folder};
    folders.insert(folders.end(), listed.front().alsoIn.begin(), listed.front().alsoIn.end());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{written, folder() + "/" + me + "/" + buddy}));
}

TEST_F(ChatLogRecent, PlainAndSealedFilesOfADayAreMergedByTime) {
    const Date at = localTime(2026, 3, 7, 9);
    logs->record(chatLine("Bob", "plain one", localTime(2026, 3, 7, 9, 0, 0)),
                 Transcripts::IM{.me = "Ada", .buddy = "Bob"});
    logs->record(chatLine("Bob", "plain three", localTime(2026, 3, 7, 9, 0, 2)),
                 Transcripts::IM{.me = "Ada", .buddy = "Bob"});
    defaults->set(Transcripts::Keys::format, "encrypted");
    logs->record(chatLine("Bob", "sealed two", localTime(2026, 3, 7, 9, 0, 1)),
                 Transcripts::IM{.me = "Ada", .buddy = "Bob"});
    const auto lines = logs->recent({.me = "Ada", .buddy = "Bob"}, 20, 1,
                                    QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(at)));
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].text, "plain one");
    EXPECT_EQ(lines[1].text, "sealed two");
    EXPECT_EQ(lines[2].text, "plain three");

    // Without the key the sealed file is passed over, and reading makes no key.
    Keychain::setBackend(makeMemoryKeychain());
    EXPECT_EQ(ChatLogReader::recent(folder(), "Ada", "Bob", 20, 1, at).size(), 2U);
    EXPECT_FALSE(SealedLogs::key(false));
}

TEST_F(ChatLogRecent, ASealedFileWhoseHeaderDoesNotOpenKeepsItsFirstLine) {
    const Date at = localTime(2026, 3, 7, 9);
    defaults->set(Transcripts::Keys::format, "encrypted");
    logs->record(chatLine("Bob", "first", at), Transcripts::IM{.me = "Ada", .buddy = "Bob"});
    logs->record(chatLine("Bob", "second", at + std::chrono::seconds(1)),
                 Transcripts::IM{.me = "Ada", .buddy = "Bob"});
    logs->flush();
    std::vector<std::string> lines = fileLines(imFile("Bob", at, true));
    lines[1][5] = lines[1][5] == 'A' ? 'B' : 'A';
    std::string damaged;
    for (const std::string& line : lines) {
        damaged += line + "\n";
    }
    writeFile(imFile("Bob", at, true), damaged);
    const auto read = ChatLogReader::recent(folder(), "Ada", "Bob", 20, 1, at);
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(read[0].text, "first");
}

// The lines of a day written as a busy log is: three a second, repeats and placeholders that give way
// to the real text within a second, unstamped lines, and lines caught up later at the end of the file
// with earlier times (one of them a repeat of a line in the last second).
std::vector<std::string> busyDay(int count) {
    const auto stamp = [](int second) {
        char text[32];
        std::snprintf(text, sizeof text, "[%02d:%02d:%02d] ", 8 + second / 3600, second / 60 % 60,
                      second % 60);
        return std::string(text);
    };
    std::vector<std::string> lines;
    std::string previous;
    for (int i = 0; i < count; ++i) {
        const int second = i / 3;
        const std::string from = i % 2 == 0 ? "Bob" : "Ada";
        std::string line = stamp(second) + from + ": line " + std::to_string(i);
        if (i % 7 == 6) {
            line = previous; // a repeat in its second
        } else if (i % 11 == 4) {
            line = stamp(second) + from + ": " + std::string(E2ELimits::placeholder);
        } else if (i % 500 == 250) {
            line = "Bob: unstamped " + std::to_string(i);
        }
        lines.push_back(line);
        previous = line;
    }
    const int last = (count - 1) / 3;
    for (int k = 0; k < 30; ++k) {
        lines.push_back(stamp(k * 97 % std::max(last, 1)) + "BOB: caught up " + std::to_string(k));
    }
    const int lastOfBob = count - 1 - (count - 1) % 2;
    lines.push_back(stamp(lastOfBob / 3) + "bob: line " + std::to_string(lastOfBob));
    return lines;
}

TEST_F(ChatLogRecent, TheNewestLinesAreThoseOfAWholeRead) {
    const Date today = localTime(2026, 3, 7, 22);
    const Date yesterday = localTime(2026, 3, 6, 12);
    const auto key = SealedLogs::key(true);
    ASSERT_TRUE(key);
    // Bob's logs are plain, Cy's sealed; each has a short yesterday and a today long enough that its
    // newest lines come from a read of the file's end.
    const auto write = [&](const std::string& buddy, Date day, const std::vector<std::string>& lines) {
        const bool sealed = buddy == "Cy";
        std::string text =
            sealed ? std::string(SealedLogs::marker) + "\n" + *SealedLogs::seal("header", *key) + "\n"
                   : std::string("header\n");
        for (const std::string& line : lines) {
            text += (sealed ? *SealedLogs::seal(line, *key) : line) + "\n";
        }
        writeFile(imFile(buddy, day, sealed), text);
    };
    for (const std::string buddy : {"Bob", "Cy"}) {
        write(buddy, today, busyDay(4'000));
        write(buddy, yesterday, busyDay(40));
    }
    // What every line of the days read whole gives, as the oracle.
    const auto wholeRead = [&](const std::string& buddy, int64_t days) {
        std::vector<ChatLine> all;
        for (int64_t k = days - 1; k >= 0; --k) {
            const Date day = *LogTimes::daysBefore(today, static_cast<int>(k));
            const bool sealed = buddy == "Cy";
            const auto text =
                ChatLogReader::parsable(imFile(buddy, day, sealed), sealed ? key : std::nullopt);
            std::vector<ChatLine> lines = ChatLogReader::parse(*text, day, "Ada", buddy);
            std::stable_sort(lines.begin(), lines.end(),
                             [](const ChatLine& a, const ChatLine& b) { return a.time < b.time; });
            all.insert(all.end(), lines.begin(), lines.end());
        }
        return ChatLogReader::withoutRepeats(ChatLogReader::withoutReplacedPlaceholders(all));
    };
    const auto shown = [](const std::vector<ChatLine>& lines) {
        std::vector<std::string> out;
        for (const ChatLine& line : lines) {
            out.push_back(line.from + "|" + line.text + "|" + std::to_string(static_cast<int>(line.kind)) +
                          "|" + std::to_string(line.time.time_since_epoch().count()));
        }
        return out;
    };
    for (const std::string buddy : {"Bob", "Cy"}) {
        for (const int64_t days : {1, 2}) {
            const std::vector<std::string> whole = shown(wholeRead(buddy, days));
            for (const int64_t limit : {1, 2, 7, 20, 100, 9'000, 20'000}) {
                const std::vector<std::string> expected(
                    whole.end() - std::min<int64_t>(limit, static_cast<int64_t>(whole.size())), whole.end());
                EXPECT_EQ(shown(ChatLogReader::recent(folder(), "Ada", buddy, limit, days, today)), expected)
                    << buddy << " limit " << limit << " days " << days;
            }
        }
    }
}

TEST(ChatLogFilters, PlaceholdersGiveWayToTheRealTextAndRepeatsGo) {
    const Date at = localTime(2026, 3, 7, 9);
    const std::string placeholder(E2ELimits::placeholder);
    const auto later = at + std::chrono::milliseconds(400);
    const std::vector<ChatLine> lines{
        chatLine("Bob", placeholder, at),        // replaced by the real text below
        chatLine("bob", "the real text", later), // same sender in other case, same second
        chatLine("Cy", placeholder, at),         // alone: stays
        chatLine("BOB", "the real text", at),    // a repeat
        chatLine("", "joined", at, Kind::system),
        chatLine("", "joined", at, Kind::system), // system lines all stay
    };
    const auto kept = ChatLogReader::withoutRepeats(ChatLogReader::withoutReplacedPlaceholders(lines));
    ASSERT_EQ(kept.size(), 4U);
    EXPECT_EQ(kept[0].text, "the real text");
    EXPECT_EQ(kept[1].from, "Cy");
    EXPECT_EQ(kept[2].text, "joined");
    EXPECT_EQ(kept[3].text, "joined");
}

TEST(ChatLogBrowsing, ConversationsDaysAndTexts) {
    QTemporaryDir scratch;
    const std::string root = scratch.path().toStdString();
    writeFile(root + "/ann/alice/2024-05-01.txt", "x");
    writeFile(root + "/ann/alice/2024-05-01.vlog", "x");
    writeFile(root + "/ann/alice/.2024-05-02.txt", "x");
    writeFile(root + "/ann/alice/notes.md", "x");
    // A name that is all extension has none, the extension's case counts, and a folder is no day.
    writeFile(root + "/ann/alice/.txt", "x");
    writeFile(root + "/ann/alice/2024-05-04.TXT", "x");
    fs::create_directories(root + "/ann/alice/2024-05-05.txt");
    writeFile(root + "/ann/Rooms/Lobby/2024-05-01.txt", "x");
    writeFile(root + "/ann/Group Chats/Team [7]/2024-05-01.txt", "x");
    writeFile(root + "/ann/Group Chats/.hidden/2024-05-01.txt", "x");
    writeFile(root + "/ann/stray-file", "x");
    writeFile(root + "/.hidden/bob/2024-05-01.txt", "x");
    fs::create_directories(root + "/zed/Rooms");

    auto found = ChatLogReader::conversations(root);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.title < b.title; });
    ASSERT_EQ(found.size(), 4U);
    EXPECT_EQ(found[0],
              (ChatLogReader::Conversation{"ann", "Group: Team [7]", root + "/ann/Group Chats/Team [7]"}));
    EXPECT_EQ(found[1], (ChatLogReader::Conversation{"ann", "Room: Lobby", root + "/ann/Rooms/Lobby"}));
    EXPECT_EQ(found[2], (ChatLogReader::Conversation{"ann", "alice", root + "/ann/alice"}));
    EXPECT_EQ(found[3], (ChatLogReader::Conversation{"ann", "stray-file", root + "/ann/stray-file"}));
    EXPECT_TRUE(ChatLogReader::conversations(root + "/missing").empty());

    auto days = ChatLogReader::dayFiles(root + "/ann/alice");
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, (std::vector<std::string>{".2024-05-02.txt", "2024-05-01.txt", "2024-05-01.vlog"}));
    EXPECT_TRUE(ChatLogReader::dayFiles(root + "/ann/stray-file").empty());

    // A plain day that isn't UTF-8 shows with its bad bytes replaced; a sealed one without a key shows
    // nothing.
    writeFile(root + "/ann/alice/2024-05-03.txt", "h\nBob: caf\xE9\n");
    const auto bad = ChatLogReader::dayPage(root + "/ann/alice/2024-05-03.txt", 0);
    EXPECT_EQ(bad.lines, (std::vector<std::optional<std::string>>{"h", "Bob: caf\uFFFD"}));
    EXPECT_EQ(ChatLogReader::read(root + "/ann/alice/2024-05-03.txt"), std::nullopt);
    EXPECT_EQ(ChatLogReader::dayPage(root + "/ann/alice/2024-05-01.vlog", 0).state,
              ChatLogReader::DayPage::State::unreadable);
    EXPECT_EQ(ChatLogReader::dayPage(root + "/ann/alice/2024-06-01.txt", 0).state,
              ChatLogReader::DayPage::State::unreadable);

    // A day in two folders: the pages of one file, then the other's, a file that can't be shown a page of
    // its own; asked past the end, the last.
    std::string big = "h\n";
    for (std::size_t i = 0; i < ChatLogReader::pageLines; ++i) {
        big += "[09:00:00] Bob: " + std::to_string(i) + "\n";
    }
    writeFile(root + "/ann/Alice/2024-05-03.txt", big);
    const std::vector<std::string> both{root + "/ann/Alice/2024-05-03.txt",
                                        root + "/ann/alice/2024-05-01.vlog",
                                        root + "/ann/alice/2024-05-03.txt"};
    const struct {
        std::size_t asked;
        std::size_t page;
        std::size_t file;
        std::string first;
    } pages[] = {
        {0, 0, 0, "h"}, {1, 1, 0, "[09:00:00] Bob: 4999"}, {2, 2, 1, ""}, {3, 3, 2, "h"}, {9, 3, 2, "h"}};
    for (const auto& c : pages) {
        const auto page = ChatLogReader::dayPage(both, c.asked);
        EXPECT_EQ(page.pages, 4U) << c.asked;
        EXPECT_EQ(page.page, c.page) << c.asked;
        EXPECT_EQ(page.file, c.file) << c.asked;
        EXPECT_EQ(page.lines.empty() ? "" : page.lines.front().value_or("?"), c.first) << c.asked;
    }
    EXPECT_EQ(ChatLogReader::dayPage(both, 3).lines.back(), "Bob: caf\uFFFD");
}

} // namespace
} // namespace velmorin::testing
