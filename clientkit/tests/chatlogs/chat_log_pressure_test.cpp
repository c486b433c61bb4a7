// The writer against what feeds it faster than the disk takes it: it says when it holds too much, so that
// the connections stop reading, and calls back once every line is placed; and it ends at once however
// much waits, the journal holding the lines for the next start, which places each of them once.
#include "clientkit/chatlogs/pending_lines_journal.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "clientkit/tests/eventually.hpp"

#include <QElapsedTimer>

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;

using ChatLogPressure = ChatLogTest;

TEST_F(ChatLogPressure, HoldsTooMuchWhileTheDiskIsBehindAndCallsBackOnceCaughtUp) {
    const Date at = localTime(2026, 3, 7);
    logs->record(chatLine("Bob", "first", at), withBob);
    logs->flush();
    EXPECT_FALSE(logs->holdsTooMuch());
    bool caughtUp = false;
    logs->whenCaughtUp([&] { caughtUp = true; });
    ASSERT_TRUE(eventually([&] { return caughtUp; })) << "nothing waits: at once";

    // Bob's day is locked, as by another program: the placer waits on it with the lines behind.
    logs->limitInHand(1'000);
    const int held = ::open(imFile("Bob", at).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    for (int i = 0; i < 20; ++i) {
        logs->record(chatLine("Bob", "line " + std::to_string(i), at), withBob);
    }
    EXPECT_TRUE(logs->holdsTooMuch());
    caughtUp = false;
    logs->whenCaughtUp([&] { caughtUp = true; });
    const std::string journal = path("Ada/") + std::string(PendingLinesJournal::fileName);
    ASSERT_TRUE(eventually([&] { return fs::exists(journal) && fs::file_size(journal) > 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(caughtUp) << "the lines are not placed yet";

    ::close(held);
    ASSERT_TRUE(eventually([&] { return caughtUp; }));
    EXPECT_FALSE(logs->holdsTooMuch());
    EXPECT_EQ(fileLines(imFile("Bob", at)).size(), 22U);
}

// Thousands of new conversations, each a folder and a file to make, handed over at once and the writer
// ended at once: it ends within a second, whatever it could place by then, and the next start places
// every line once.
TEST_F(ChatLogPressure, EndingLeavesTheJournaledLinesForTheNextStart) {
    const Date at = localTime(2026, 3, 7);
    constexpr int conversations = 2'000;
    const auto buddy = [](int n) { return "Stranger " + std::to_string(n); };
    for (int n = 0; n < conversations; ++n) {
        logs->record(chatLine(buddy(n), "hello " + std::to_string(n), at),
                     Transcripts::IM{.me = "Ada", .buddy = buddy(n)});
    }
    QElapsedTimer ending;
    ending.start();
    logs.reset();
    // How many were placed before the end depends on the machine; that it ends in time does not.
    const qint64 took = ending.elapsed();
    EXPECT_LT(took, 1'000) << "a quit ends within a second";

    FileTranscripts next(*defaults);
    next.flush();
    for (int n = 0; n < conversations; ++n) {
        const auto lines = fileLines(imFile(buddy(n), at));
        ASSERT_EQ(lines.size(), 2U) << buddy(n);
        EXPECT_EQ(lines[1], "[12:00:00] " + buddy(n) + ": hello " + std::to_string(n));
    }
    EXPECT_EQ(fs::file_size(path("Ada/") + std::string(PendingLinesJournal::fileName)), 0U);
}

} // namespace
} // namespace velmorin::testing
