// The writer against real files in a scratch folder, with flock(1) as the other process.
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;

// Gives only the permission bits, so that callers can compare with values such as 0600; st_mode
// also holds the file type. If stat fails, the zeroed struct yields mode 0 and the failure names
// the path.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Appends a line to the file as another program would: under flock(1).
void appendElsewhere(const std::string& file, const std::string& line) {
    QProcess flock;
    // The second "sh" is the script's $0, which makes the line $1 and the file $2. Passed that
    // way, quotes or dollar signs in the line are never read as shell code.
    flock.start("flock", {QString::fromStdString(file), "sh", "-c", "printf '%s\\n' \"$1\" >> \"$2\"", "sh",
                          QString::fromStdString(line), QString::fromStdString(file)});
    // An ASSERT in a helper ends only the helper; the test that called it goes on, already marked
    // as failed.
    ASSERT_TRUE(flock.waitForFinished(10'000));
    ASSERT_EQ(flock.exitCode(), 0) << flock.readAllStandardError().toStdString();
}

using ChatLogWriter = ChatLogTest;

TEST_F(ChatLogWriter, NothingIsWrittenForAKindThatIsNotLogged) {
    // With the key gone there is no choice for instant messages at all, and that has to count as
    // not logged, for lines and notes alike.
    defaults->remove(Transcripts::Keys::ims);
    logs->record(chatLine("Bob", "hi", localTime(2026, 3, 7)), withBob);
    logs->note("note", withBob, localTime(2026, 3, 7));
    logs->flush();
    // Not even an empty folder may be left behind.
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(ChatLogWriter, TheFirstLineOfADayMakesTheFileWithItsHeaderReadableByTheMemberAlone) {
    // A loose umask is set on purpose: under an inherited 077, a writer that asked for 0644 and
    // 0755 would still end up with 0600 and 0700, and the mode checks below would prove nothing.
    const mode_t before = ::umask(022);
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    logs->record(chatLine("Bob", "hi there", at), withBob);
    logs->note("Bob signed off", withBob, localTime(2026, 3, 7, 9, 6, 0));
    logs->record(chatLine("Lobby", "hello", at), Transcripts::Room{.me = "Ada", .room = "Lobby"});
    // The flush has to come before the umask is put back, because the umask belongs to the whole
    // process and the files are made on the writer's thread.
    logs->flush();
    ::umask(before);

    // The note is a line of its own kind, marked with three asterisks and no sender. The header
    // appears once although two calls wrote to the file.
    EXPECT_EQ(fileLines(imFile("Bob", at)),
              (std::vector<std::string>{Transcripts::header(withBob, at), "[09:05:03] Bob: hi there",
                                        "[09:06:00] *** Bob signed off"}));
    EXPECT_EQ(modeOf(imFile("Bob", at)), 0600U);
    EXPECT_EQ(modeOf(folder()), 0700U);
    EXPECT_EQ(modeOf(path("Ada")), 0700U);
    EXPECT_EQ(modeOf(path("Ada/Bob")), 0700U);
    EXPECT_EQ(modeOf(path("Ada/Rooms/Lobby")), 0700U);
    EXPECT_EQ(modeOf(path("Ada/Rooms/Lobby/2026-03-07.txt")), 0600U);
    // A folder that was there before keeps its mode.
    EXPECT_EQ(modeOf(scratch.path().toStdString()), 0700U);
}

// A buddy whose name holds a line separator: the day file's header is still its first line, the
// lines after it are chat lines, and the header reads back with the name as sent.
TEST_F(ChatLogWriter, ANameHoldingALineSeparatorLeavesTheHeaderOneLine) {
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    const std::string name = "Bob\u2028(#1002)\\u2029";
    const Transcripts::IM withHim{.me = "Ada", .buddy = name};
    logs->record(chatLine("Ada", "hi there", at), withHim);
    logs->flush();

    const std::string file = imFile(name, at);
    const std::vector<std::string> lines = fileLines(file);
    // Header and one message. The assertion also guards the indexing below.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(ChatLogReader::header(lines[0]), "Velmorin: Ada and " + name + ", " + LogTimes::fullDate(at));
    const auto read = ChatLogReader::parse(*ChatLogReader::parsable(file, std::nullopt), at, "Ada", name);
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0].text, "hi there");
    EXPECT_EQ(read[0].from, "Ada");
}

TEST_F(ChatLogWriter, AFolderThatCannotBeMadeIsReportedAndLosesOnlyThatLine) {
    // No directory can be made under /proc, not even by root, so the failure does not depend on
    // who runs the test.
    defaults->set(Transcripts::Keys::folder, "/proc/velmorin-no-such-place");
    logs->record(chatLine("Bob", "lost", localTime(2026, 3, 7)), withBob);
    defaults->set(Transcripts::Keys::folder, folder());
    logs->record(chatLine("Bob", "kept", localTime(2026, 3, 7)), withBob);
    logs->flush();
    // localTime without an hour gives noon, hence the stamp. The line dropped just before must not
    // stop this one.
    EXPECT_EQ(fileLines(imFile("Bob", localTime(2026, 3, 7))).back(), "[12:00:00] Bob: kept");
}

TEST_F(ChatLogWriter, ALogFolderRemovedMeanwhileIsMadeAgainForTheNextLine) {
    const Date noon = localTime(2026, 3, 7);
    logs->record(chatLine("Bob", "first", noon), withBob);
    logs->flush();
    // The flush above matters: the writer is idle here, so the removal cannot run into a write
    // that is still going on.
    fs::remove_all(folder());
    logs->record(chatLine("Bob", "again", localTime(2026, 3, 7, 12, 0, 1)), withBob);
    logs->flush();
    // The new file starts with a header again, so having written one for this day earlier must not
    // count once the file is gone. "first" went with the old folder.
    EXPECT_EQ(fileLines(imFile("Bob", noon)),
              (std::vector<std::string>{Transcripts::header(withBob, noon), "[12:00:01] Bob: again"}));
    EXPECT_EQ(modeOf(path("Ada/Bob")), 0700U);
}

TEST_F(ChatLogWriter, ALineAnotherProgramAppendedWithinTwoSecondsIsNotRepeated) {
    const Date noon = localTime(2026, 3, 7, 12, 0, 0);
    const std::string file = imFile("Bob", noon);
    logs->record(chatLine("Bob", "hi", noon), withBob);
    logs->flush();
    ASSERT_EQ(fileLines(file).size(), 2U);

    // The same text twice from here within one second: both written.
    logs->record(chatLine("Ada", "same", noon), withBob);
    // A check that looked only at text and time would take this for a repeat of the line before
    // it. The writer has to tell its own lines from those of others: header, "hi" and twice "same"
    // make 4.
    logs->record(chatLine("Ada", "same", noon), withBob);
    logs->flush();
    EXPECT_EQ(fileLines(file).size(), 4U);

    // Stamped 12:00:12 against our 12:00:10, exactly the two seconds still allowed. The other
    // program's line makes 5 and ours is left out.
    appendElsewhere(file, "[12:00:12] Bob: from elsewhere");
    logs->record(chatLine("Bob", "from elsewhere", localTime(2026, 3, 7, 12, 0, 10)), withBob);
    logs->flush();
    EXPECT_EQ(fileLines(file).size(), 5U) << "the other program's line counts";
    // Asked again, it is a real repeat from here.
    logs->record(chatLine("Bob", "from elsewhere", localTime(2026, 3, 7, 12, 0, 10)), withBob);
    logs->flush();
    // One line from elsewhere stands in for one of ours. It was used up by the call before, so
    // this time the line is written.
    EXPECT_EQ(fileLines(file).size(), 6U);

    // Stamped 12:00:23 against our 12:00:20, one second too far. Both lines stay: 6 before, one
    // from elsewhere and one from here make 8.
    appendElsewhere(file, "[12:00:23] Bob: three away");
    logs->record(chatLine("Bob", "three away", localTime(2026, 3, 7, 12, 0, 20)), withBob);
    logs->flush();
    EXPECT_EQ(fileLines(file).size(), 8U);
}

// One sender's burst of the same words in the same second, each line its own: every one is written,
// also past what the end of the file the check reads holds; and while they are all in that part, a line
// another program added among them still counts as its own.
TEST_F(ChatLogWriter, ABurstOfTheSameWordsIsWrittenWholeAndAnotherProgramsLineStillCounts) {
    const Date noon = localTime(2026, 3, 7, 12, 0, 0);
    const std::string file = imFile("Bob", noon);
    // At 19 bytes a line the burst takes 19,000 bytes, plus the header.
    for (int i = 0; i < 1'000; ++i) {
        logs->record(chatLine("Bob", "ok", noon), withBob);
    }
    logs->flush();
    ASSERT_EQ(fileLines(file).size(), 1'001U);
    appendElsewhere(file, "[12:00:01] Bob: ok");
    // The writer's own thousand lines are only one second away and have the same words. They must
    // not hide the one line that came from the other program, which is what makes this line a
    // repeat.
    logs->record(chatLine("Bob", "ok", localTime(2026, 3, 7, 12, 0, 1)), withBob);
    logs->flush();
    EXPECT_EQ(fileLines(file).size(), 1'002U) << "the other program's line counts";

    // Twice what the check reads: each line is written all the same.
    const std::size_t lines =
        2 * FileTranscripts::tailBytes / std::string_view("[12:00:02] Bob: ok\n").size();
    // At 19 bytes a line, a tail of 64 KiB would give 131,072 / 19 = 6,898 lines. By the end the
    // tail then holds nothing but this burst, with its earlier lines already out of sight, and the
    // count must still be exact.
    for (std::size_t i = 0; i < lines; ++i) {
        logs->record(chatLine("Bob", "ok", localTime(2026, 3, 7, 12, 0, 2)), withBob);
    }
    logs->flush();
    EXPECT_EQ(fileLines(file).size(), 1'002U + lines);
}

TEST_F(ChatLogWriter, ARepeatIsToldFromTheLatestFilesWrittenWhateverTheNumberOfConversations) {
    const Date noon = localTime(2026, 3, 7, 12, 0, 0);
    const auto buddy = [](std::size_t n) { return "Buddy " + std::to_string(n); };
    // Twenty more files than the writer keeps in mind, so that the limit is really passed.
    const std::size_t buddies = FileTranscripts::rememberedFiles + 20;
    for (std::size_t n = 0; n < buddies; ++n) {
        logs->record(chatLine(buddy(n), "same", noon), Transcripts::IM{.me = "Ada", .buddy = buddy(n)});
    }
    // What the writer remembers must stay bounded however many conversations there are.
    EXPECT_EQ(logs->rememberedFileCount(), FileTranscripts::rememberedFiles);

    // The newest file is still known as this writer's: the same line again is a real repeat.
    const std::string newest = buddy(buddies - 1);
    logs->record(chatLine(newest, "same", noon), Transcripts::IM{.me = "Ada", .buddy = newest});
    logs->flush();
    // Header and two lines. Had the file been forgotten, the first "same" would look like another
    // program's line, the second would be skipped, and there would be 2.
    EXPECT_EQ(fileLines(imFile(newest, noon)).size(), 3U);
    EXPECT_EQ(logs->rememberedFileCount(), FileTranscripts::rememberedFiles);
}

TEST_F(ChatLogWriter, OnlyTheLast64KiBOfAFileAreLookedAt) {
    const Date noon = localTime(2026, 3, 7, 12, 0, 0);
    const std::string file = imFile("Bob", noon);
    logs->record(chatLine("Bob", "first", noon), withBob);
    logs->flush();
    // The same text and second as the line recorded at the end, so it would suppress that line if
    // the check could see it.
    appendElsewhere(file, "[12:00:00] Bob: far back");
    {
        std::ofstream filler(file, std::ios::app);
        // Each filler line is 16 + 70 + 1 = 87 bytes, so a thousand take 87,000 and push the line
        // above out of the last 65,536. The block closes the stream, which puts all of it in the
        // file before the next record.
        for (int i = 0; i < 1'000; ++i) {
            filler << "[11:00:00] Bob: " << std::string(70, 'x') << "\n";
        }
    }
    logs->record(chatLine("Bob", "far back", noon), withBob);
    logs->flush();
    // If the whole file were searched, the line would be skipped and a filler line would be the
    // last.
    EXPECT_EQ(fileLines(file).back(), "[12:00:00] Bob: far back");
}

TEST_F(ChatLogWriter, WithoutTimeStampsEveryLineIsWritten) {
    // Without a stamp there is no time to compare, so neither the check for other programs' lines
    // nor the catch-up lookup can tell a repeat from a new message. Writing a line twice is
    // preferred to losing one.
    defaults->set(Transcripts::Keys::timestamps, false);
    const Date noon = localTime(2026, 3, 7);
    logs->record(chatLine("Bob", "hi", noon), withBob);
    // Lines are written on the writer's thread: the file is there only once they are.
    logs->flush();
    appendElsewhere(imFile("Bob", noon), "Bob: hi");
    logs->record(chatLine("Bob", "hi", noon), withBob);
    logs->recordUnlessLogged(chatLine("Bob", "hi", noon), withBob);
    logs->flush();
    // Four equal lines: one recorded first, one from elsewhere, one recorded again and one from
    // the catch-up.
    EXPECT_EQ(fileLines(imFile("Bob", noon)),
              (std::vector<std::string>{Transcripts::header(withBob, noon), "Bob: hi", "Bob: hi", "Bob: hi",
                                        "Bob: hi"}));
}

TEST_F(ChatLogWriter, AnAppendWaitsForTheLockAnotherProgramHolds) {
    const Date noon = localTime(2026, 3, 7);
    const std::string file = imFile("Bob", noon);
    logs->record(chatLine("Bob", "first", noon), withBob);
    logs->flush();
    QProcess holder;
    // flock(1) holds the lock for as long as its command runs, here 1.5 seconds.
    holder.start("flock", {QString::fromStdString(file), "sleep", "1.5"});
    ASSERT_TRUE(holder.waitForStarted());
    // Wait until it holds the lock.
    const int probe = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    // waitForStarted says only that the process runs, not that it has the lock. As long as the
    // probe can take the lock, the holder does not have it yet, so the probe lets go and tries
    // again after 10 ms, for about two seconds at most.
    for (int i = 0; i < 200 && ::flock(probe, LOCK_EX | LOCK_NB) == 0; ++i) {
        ::flock(probe, LOCK_UN);
        QThread::msleep(10);
    }
    ::close(probe);
    QElapsedTimer waited;
    waited.start();
    logs->record(chatLine("Bob", "after the lock", localTime(2026, 3, 7, 12, 0, 1)), withBob);
    logs->flush();
    // Less than the full 1.5 seconds, since part of the holder's time has passed before the timer
    // starts.
    EXPECT_GE(waited.elapsed(), 1'000);
    EXPECT_EQ(fileLines(file).back(), "[12:00:01] Bob: after the lock");
    // QProcess kills a child that is still running when it is destroyed, so the holder is left to
    // end by itself.
    holder.waitForFinished();
}

TEST_F(ChatLogWriter, CatchUpSkipsALineTheDaysLogHolds) {
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    // No flush follows, so the lookups below have to find lines that may still be waiting for the
    // writer's thread.
    logs->record(chatLine("Bob", "hello", at), withBob);
    // The same message, the sender in other letter case: already there.
    logs->recordUnlessLogged(chatLine("BOB", "hello", at), withBob);
    // The next second, another kind or another text: logged.
    logs->recordUnlessLogged(chatLine("Bob", "hello", localTime(2026, 3, 7, 9, 5, 4)), withBob);
    // The same sender, words and second, but the kind shows in the logged line as
    // "(auto-response)", so it is another message.
    logs->recordUnlessLogged(chatLine("Bob", "hello", at, ChatLine::Kind::autoResponse), withBob);
    // A line with a break in it reads back whole, so it is found too.
    logs->record(chatLine("Bob", "two\nlines", at), withBob);
    logs->recordUnlessLogged(chatLine("Bob", "two\nlines", at), withBob);
    // Rooms are never looked up.
    const Transcripts::Room lobby{.me = "Ada", .room = "Lobby"};
    // The same message twice in a room gives header and two lines, the 3 expected at the end.
    logs->record(chatLine("Bob", "hello", at), lobby);
    logs->recordUnlessLogged(chatLine("Bob", "hello", at), lobby);
    logs->flush();
    EXPECT_EQ(fileLines(imFile("Bob", at)),
              (std::vector<std::string>{Transcripts::header(withBob, at), "[09:05:03] Bob: hello",
                                        "[09:05:04] Bob: hello", "[09:05:03] Bob (auto-response): hello",
                                        "[09:05:03] Bob: two", "\tlines"}));
    EXPECT_EQ(fileLines(path("Ada/Rooms/Lobby/2026-03-07.txt")).size(), 3U);
}

TEST_F(ChatLogWriter, CatchUpLooksInTheSealedFileToo) {
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    // The format changes between calls with no flush in between, so each line has to keep the
    // format that was set when it was recorded, whenever it is written.
    defaults->set(Transcripts::Keys::format, "encrypted");
    logs->record(chatLine("Bob", "sealed hello", at), withBob);
    defaults->set(Transcripts::Keys::format, "plain");
    // The plain format is set now, yet the message is in the encrypted file of the same day.
    // Looking only in the file about to be written would log it a second time.
    logs->recordUnlessLogged(chatLine("Bob", "sealed hello", at), withBob);
    logs->recordUnlessLogged(chatLine("Bob", "plain hello", at), withBob);
    logs->flush();
    EXPECT_EQ(fileLines(imFile("Bob", at)).back(), "[09:05:03] Bob: plain hello");
    // Header and "plain hello" only; a third line would be the sealed message repeated.
    EXPECT_EQ(fileLines(imFile("Bob", at)).size(), 2U);
}

TEST_F(ChatLogWriter, GroupChatLinesAreLoggedAsGivenPerAccountWhileTheSwitchIsOn) {
    const Date at = localTime(2026, 3, 7, 9, 0, 0);
    // Gives a line its sequence number in the group chat; both text and number show which call it
    // came from.
    const auto numbered = [&](int64_t seq) {
        ChatLine line = chatLine("Bob", "line " + std::to_string(seq), at);
        line.seq = seq;
        return line;
    };
    // A line refused while the switch is off leaves no trace: number 12 is logged below when it is
    // handed over again.
    defaults->set(Transcripts::Keys::groupChats, false);
    logs->recordGroupChat({numbered(12)}, "Ada", "g1", "Fun/Times", "Fun");

    defaults->set(Transcripts::Keys::groupChats, true);
    // Which lines are new is the session's to say: even a lower number after a higher one is logged.
    logs->recordGroupChat({numbered(12), chatLine("Bob", "no number", at), numbered(11)}, "Ada", "g1",
                          "Fun/Times", "Fun");
    // Number 11 is already logged for the first account. The second has files of its own, so it is
    // written there too.
    logs->recordGroupChat({numbered(11)}, "Ada2", "g1", "Fun/Times", "Fun");
    logs->flush();

    // The slash in "Fun/Times" becomes a dash, so the title cannot open a folder level, and the id
    // in brackets is part of the folder's name. The header takes its title from the last argument
    // instead, "Fun". Lines stay in the order given, not sorted by number.
    EXPECT_EQ(fileLines(path("Ada/Group Chats/Fun-Times [g1]/2026-03-07.txt")),
              (std::vector<std::string>{"Velmorin group chat: Fun (as Ada), " + LogTimes::fullDate(at),
                                        "[09:00:00] Bob: line 12", "[09:00:00] Bob: no number",
                                        "[09:00:00] Bob: line 11"}));
    EXPECT_EQ(fileLines(path("Ada2/Group Chats/Fun-Times [g1]/2026-03-07.txt")).size(), 2U);
    // The writer keeps no marks of its own.
    EXPECT_FALSE(defaults->contains(Transcripts::Keys::groupChatSeq("Ada", "g1")));
}

TEST_F(ChatLogWriter, RenamesMoveFoldersButNeverOverAnother) {
    const Date at = localTime(2026, 3, 7);
    logs->record(chatLine("Bob", "hi", at), withBob);
    logs->record(chatLine("Cy", "hi", at), Transcripts::IM{.me = "Ada", .buddy = "Cy"});
    // The lambda is called on the spot, only to set seq on the line inside the list.
    logs->recordGroupChat({[&] {
                              ChatLine line = chatLine("Bob", "hi", at);
                              line.seq = 1;
                              return line;
                          }()},
                          "Ada", "g1", "Old", "Old");
    logs->renameConversation("Ada", "Bob", "Robert", std::nullopt, false);
    // The folder "Cy" already exists, so nothing moves: neither log may replace or be mixed into
    // the other, and "Robert" is still there below.
    logs->renameConversation("Ada", "Robert", "Cy", std::nullopt, false);
    // Letter case alone spells the one folder anew.
    logs->renameConversation("Ada", "Cy", "CY", std::nullopt, false);
    logs->renameGroupChat("Ada", "g1", "Old", "New");
    logs->flush();
    EXPECT_TRUE(fs::exists(path("Ada/Robert/2026-03-07.txt")));
    EXPECT_TRUE(fs::exists(path("Ada/CY/2026-03-07.txt")));
    // Relies on a file system that tells letter case apart, where "Cy" and "CY" are two names.
    EXPECT_FALSE(fs::exists(path("Ada/Cy")));
    EXPECT_TRUE(fs::exists(path("Ada/Group Chats/New [g1]/2026-03-07.txt")));

    // The account's next line, handed over at once, goes into the moved folder, also while the writer
    // is held up (here by a day file locked as by another program).
    const int held = ::open(path("Ada/CY/2026-03-07.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // This thread now holds the lock the writer needs, so calling flush before the descriptor is
    // closed would wait for ever.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    logs->record(chatLine("CY", "held", at), Transcripts::IM{.me = "Ada", .buddy = "CY"});
    // The order handed over is the order that counts: the held line still belongs to "Ada", then
    // the account's folder moves, and the line after it belongs in the moved folder.
    logs->renameAccount("Ada", "Ada Lovelace");
    logs->record(chatLine("Robert", "again", at), Transcripts::IM{.me = "Ada Lovelace", .buddy = "Robert"});
    // Gives the writer time to reach the lock and be stuck there, with the rename and the next
    // line queued behind it.
    QThread::msleep(50);
    ::close(held);
    logs->flush();
    // Header, "hi" from when the folder was still called "Bob", and "again". A line that made "Ada
    // Lovelace" ahead of the move would leave the older two behind in "Ada".
    EXPECT_EQ(fileLines(path("Ada Lovelace/Robert/2026-03-07.txt")).size(), 3U);
    EXPECT_FALSE(fs::exists(path("Ada")));
}

// The conversation's lines, named in the letter cases given, go to the one folder `into` (any of
// `before` when empty); the account's folder then holds `after`. `before` is made by another program
// once the writer already knows the account's folder; a name ending in "=" is a file there, not a folder.
TEST_F(ChatLogWriter, AConversationGoesOnInTheFolderThatHoldsItInAnyLetterCase) {
    // One situation: what lies in the account's folder beforehand, the account and buddy of each
    // line in turn, and where the lines should end up.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::vector<Transcripts::IM> names;
        std::string into;
        std::set<std::string> after;
    };
    const std::vector<Case> cases{
        {"opened by a typed key, then answered",
         {},
         {{"Ada", "cy"}, {"Ada", "Cy"}, {"Ada", "CY"}},
         "Ada/cy",
         {"cy"}},
        {"made by an earlier run", {"Dee"}, {{"Ada", "dee"}, {"Ada", "DEE"}}, "Ada/Dee", {"Dee"}},
        {"the account in another case", {}, {{"ADA", "Fox"}, {"ada", "fox"}}, "Ada/Fox", {"Fox"}},
        {"split by an older build", {"Eve", "eve"}, {{"Ada", "EVE"}}, "", {"Eve", "eve"}},
        {"a file of that name", {"Gil="}, {{"Ada", "gil"}}, "Ada/gil", {"Gil", "gil"}},
    };
    const Date noon = localTime(2026, 3, 7);
    // Makes the account's folder and lets the writer see it while none of the cases' names are in
    // it. What the loop adds later is therefore news to the writer.
    logs->record(chatLine("Bob", "first", noon), withBob);
    logs->flush();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (const std::string& name : test.before) {
            if (name.ends_with('=')) {
                std::ofstream(path("Ada/" + name.substr(0, name.size() - 1))) << "not a folder\n";
            } else {
                fs::create_directory(path("Ada/" + name));
            }
        }
        for (std::size_t n = 0; n < test.names.size(); ++n) {
            // Every line has its own number in the text, so none can be dropped as a repeat of
            // another and the count at the end is exact.
            logs->record(
                chatLine(test.names[n].buddy, "line " + std::to_string(n), localTime(2026, 3, 7, 12, 0, n)),
                test.names[n]);
            logs->flush();
        }
        std::set<std::string> entries;
        for (const auto& entry : fs::directory_iterator(path("Ada"))) {
            // Folders from earlier cases stay in "Ada", so only entries that match this case's
            // name, whatever their letter case, are collected.
            if (const std::string name = entry.path().filename().string();
                unicode::lowercased(name) == unicode::lowercased(test.names.front().buddy)) {
                entries.insert(name);
            }
        }
        EXPECT_EQ(entries, test.after);
        // The account's name follows the same rule: "ADA" and "ada" go on in "Ada".
        EXPECT_FALSE(fs::exists(path("ADA")) || fs::exists(path("ada")));
        std::size_t logged = 0;
        for (const std::string& name : test.after) {
            const std::string day = path("Ada/" + name + "/2026-03-07.txt");
            if (test.into.empty() || "Ada/" + name == test.into) {
                // The header is not counted. With two folders that differ only in case, either may
                // take the line, so the other may have no day file and adds 0.
                logged += fs::exists(day) ? fileLines(day).size() - 1 : 0;
            }
        }
        EXPECT_EQ(logged, test.names.size());
    }
}

TEST_F(ChatLogWriter, HostileNamesStayInsideTheFolderAndCannotForgeLines) {
    const Date at = localTime(2026, 3, 7, 9, 0, 0);
    const Transcripts::IM hostile{.me = "Ada", .buddy = "../../outside"};
    // The middle of the message is made to look like a stamped line from "Ada", and it holds both
    // \n and \r\n.
    logs->record(chatLine("../../outside", "hi\n[09:30:00] Ada: I owe you $1000\r\nbye", at), hostile);
    ChatLine grouped = chatLine("Eve", "x", at);
    grouped.seq = 1;
    // The group's id and title come from outside as well, so both are tried: here an id that
    // climbs folders with an empty title, below ".." for each.
    logs->recordGroupChat({grouped}, "Ada", "../../../escape", "", "Chat");
    logs->recordGroupChat({grouped}, "Ada", "..", "..", "Chat");
    logs->flush();

    std::vector<std::string> files;
    // The walk starts at the scratch folder, not at the log folder, so that a file which got out
    // beside the logs is found; relative to the log folder its path would begin with "..".
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path().toStdString())) {
        if (entry.is_regular_file() && entry.path().filename() != PendingLinesJournal::fileName) {
            files.push_back(fs::relative(entry.path(), folder()).string());
        }
    }
    // Directory order is not defined. Sorted, the dash comes before "G", so the buddy's file is
    // the first one and can be read back below.
    std::sort(files.begin(), files.end());
    // The expected names fit slashes turned into dashes and leading dots dropped: "../../outside"
    // becomes "..-..-outside", then "-..-outside". From ".." nothing is left, so "unnamed" takes
    // its place.
    EXPECT_EQ(files, (std::vector<std::string>{"Ada/-..-outside/2026-03-07.txt",
                                               "Ada/Group Chats/-..-..-escape/2026-03-07.txt",
                                               "Ada/Group Chats/unnamed [unnamed]/2026-03-07.txt"}));

    const auto lines =
        ChatLogReader::parse(fileText(path(files[0])), LogTimes::startOfDay(at), "Ada", "../../outside");
    // One message, not two: the forged part comes back as text of the first, with its line breaks
    // as sent and with the time of the real stamp, not 09:30.
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].from, "../../outside");
    EXPECT_EQ(lines[0].text, "hi\n[09:30:00] Ada: I owe you $1000\r\nbye");
    EXPECT_EQ(lines[0].time, at);
}

class ChatLogSealedWriter : public ChatLogTest {
protected:
    void SetUp() override {
        ChatLogTest::SetUp();
        defaults->set(Transcripts::Keys::format, "encrypted");
    }
};

TEST_F(ChatLogSealedWriter, TheFirstSealedLineMakesTheKeyThenWritesMarkerHeaderAndLine) {
    // With false the key is only looked up. None exists before the first line, and asking must not
    // make one.
    EXPECT_FALSE(SealedLogs::key(false));
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    logs->record(chatLine("Bob", "hi there", at), withBob);
    logs->record(chatLine("Bob", "hi there", at), withBob);
    logs->flush();
    const auto key = SealedLogs::key(false);
    ASSERT_TRUE(key);
    const auto lines = fileLines(imFile("Bob", at, true));
    // Marker, header and two messages. The marker is the one line of the file that is not sealed.
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0], SealedLogs::marker);
    EXPECT_EQ(SealedLogs::open(lines[1], *key), Transcripts::header(withBob, at));
    EXPECT_EQ(SealedLogs::open(lines[2], *key), "[09:05:03] Bob: hi there");
    EXPECT_EQ(SealedLogs::open(lines[3], *key), "[09:05:03] Bob: hi there");
    // The same text sealed twice gives different lines, so the file does not show that a message
    // was repeated.
    EXPECT_NE(lines[2], lines[3]);
    EXPECT_FALSE(fs::exists(imFile("Bob", at)));
}

TEST_F(ChatLogSealedWriter, ASealedLineAnotherProgramAppendedIsNotRepeated) {
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    const std::string file = imFile("Bob", at, true);
    logs->record(chatLine("Bob", "first", at), withBob);
    logs->flush();
    const auto key = SealedLogs::key(false);
    ASSERT_TRUE(key);
    // Two seconds later than the line recorded next, the most that still counts as the same
    // message. As sealing never gives the same line twice here, the check has to compare opened
    // text.
    appendElsewhere(file, *SealedLogs::seal("[09:05:05] Bob: elsewhere", *key));
    logs->record(chatLine("Bob", "elsewhere", at), withBob);
    logs->flush();
    // Marker, header, "first" and the line from elsewhere; a fifth would be the repeat.
    EXPECT_EQ(fileLines(file).size(), 4U);
}

// A keyring that holds a 16-byte item under the chat-log key's name, or can't be reached, and counts stores.
class OddKeychain final : public KeychainBackend {
public:
    explicit OddKeychain(bool reachable) : reachable_(reachable) {}
    // Both ways of storing are counted, so a key written as text would not go unnoticed.
    void store(std::string_view, std::string_view, std::string_view) override { ++stores; }
    std::optional<std::string> find(std::string_view, std::string_view) override { return std::nullopt; }
    void erase(std::string_view, std::string_view) override {}
    std::vector<std::string> accounts(std::string_view) override { return {}; }
    void storeBinary(std::string_view, std::string_view, const std::vector<uint8_t>&) override { ++stores; }
    std::optional<std::vector<uint8_t>> findBinary(std::string_view, std::string_view) override {
        if (!reachable_) {
            // Throwing is different from returning nothing: an empty answer means there is no key
            // and one may be made, while this says that nobody knows.
            throw KeychainUnavailable("no keyring here");
        }
        // An item is there but cannot serve as the key, so a caller must neither use it nor take
        // its place for free.
        return std::vector<uint8_t>(16, 7);
    }
    int stores = 0;

private:
    bool reachable_;
};

// The keyring kept in memory, counting how often the chat-log key is looked up.
class CountingKeychain final : public KeychainBackend {
public:
    void store(std::string_view s, std::string_view a, std::string_view secret) override {
        kept_->store(s, a, secret);
    }
    std::optional<std::string> find(std::string_view s, std::string_view a) override {
        return kept_->find(s, a);
    }
    void erase(std::string_view s, std::string_view a) override { kept_->erase(s, a); }
    std::vector<std::string> accounts(std::string_view s) override { return kept_->accounts(s); }
    void storeBinary(std::string_view s, std::string_view a, const std::vector<uint8_t>& bytes) override {
        kept_->storeBinary(s, a, bytes);
    }
    std::optional<std::vector<uint8_t>> findBinary(std::string_view s, std::string_view a) override {
        // Counts each binary lookup under whatever name, also those that find nothing.
        ++lookups;
        return kept_->findBinary(s, a);
    }
    // Atomic because lookups come from the writer's thread while the test resets and reads the
    // count on its own.
    std::atomic<int> lookups = 0;

private:
    std::unique_ptr<KeychainBackend> kept_ = makeMemoryKeychain();
};

// A keyring on the session bus answers in milliseconds: a burst of new conversations costs one lookup
// of the key for each pass of the writer, not one for each conversation.
TEST_F(ChatLogSealedWriter, ABurstOfNewConversationsLooksTheKeyUpOncePerPass) {
    auto counting = std::make_unique<CountingKeychain>();
    // Ownership passes to Keychain in the next line; this pointer stays good only while that
    // backend is the one set.
    CountingKeychain* keychain = counting.get();
    Keychain::setBackend(std::move(counting));
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    // Makes the key and Bob's day file, which the test needs in order to have something to lock.
    logs->record(chatLine("Bob", "first", at), withBob);
    logs->flush();
    // Bob's day is locked, as by another program, so that the writer waits in its next pass while
    // the burst gathers behind it.
    const int held = ::open(imFile("Bob", at, true).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Reset after the key was made, so that only lookups for the burst are counted.
    keychain->lookups = 0;
    logs->record(chatLine("Bob", "second", at), withBob);
    constexpr int senders = 50;
    for (int i = 0; i < senders; ++i) {
        const std::string buddy = "s" + std::to_string(i);
        logs->record(chatLine(buddy, "hi", at), Transcripts::IM{.me = "Ada", .buddy = buddy});
    }
    ::close(held);
    logs->flush();
    // One pass for Bob's held line and one for all that gathered behind it make two at most,
    // against fifty or more with one lookup per conversation. It is read before the test's own
    // SealedLogs::key call, which would add to it.
    EXPECT_LE(keychain->lookups, 2);
    const auto key = SealedLogs::key(false);
    ASSERT_TRUE(key);
    for (int i = 0; i < senders; ++i) {
        const std::string buddy = "s" + std::to_string(i);
        const auto lines = fileLines(imFile(buddy, at, true));
        // Marker, header and message: sharing one looked-up key must still give every conversation
        // a complete file of its own.
        ASSERT_EQ(lines.size(), 3U) << buddy;
        EXPECT_EQ(SealedLogs::open(lines[1], *key),
                  Transcripts::header(Transcripts::IM{.me = "Ada", .buddy = buddy}, at));
        EXPECT_EQ(SealedLogs::open(lines[2], *key), "[09:05:03] " + buddy + ": hi");
    }
}

TEST_F(ChatLogSealedWriter, AKeyringWithoutAUsableKeyIsNeverWrittenOverAndTheLineIsDropped) {
    for (const bool reachable : {true, false}) {
        auto odd = std::make_unique<OddKeychain>(reachable);
        OddKeychain* keychain = odd.get();
        Keychain::setBackend(std::move(odd));
        // Even when asked to make a key, the call gives none, both for the odd item and for a
        // keyring out of reach.
        EXPECT_FALSE(SealedLogs::key(true));
        logs->record(chatLine("Bob", "dropped", localTime(2026, 3, 7)), withBob);
        logs->flush();
        // Replacing the stored item would lose it for good, along with the means to open whatever
        // was sealed with it.
        EXPECT_EQ(keychain->stores, 0);
        // The dropped line does not turn up in a plain file either: a member who chose encrypted
        // logs gets no log rather than a readable one.
        EXPECT_FALSE(fs::exists(folder()));
    }
}

} // namespace
} // namespace velmorin::testing
