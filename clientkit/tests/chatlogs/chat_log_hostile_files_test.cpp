// The reader and the browser's pages over files nobody's writer made: a FIFO and a link to /dev/zero in
// the log folder, a line of megabytes, a day of many pages or of many gigabytes, and sealed days with a
// damaged line or under another key.
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/day_file_lines.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;
using State = ChatLogReader::DayPage::State;

class ChatLogHostileFiles : public ChatLogTest {
protected:
    // Runs `read` on a thread of its own and says whether it ended within ten seconds; `unblock` frees
    // a reader that didn't, so that the test can end.
    static bool endsSoon(const std::function<void()>& read, const std::function<void()>& unblock) {
        auto done = std::async(std::launch::async, read);
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            return true;
        }
        unblock();
        return false;
    }

    std::vector<std::string> texts(const ChatLogReader::DayPage& page) {
        std::vector<std::string> out;
        for (const auto& line : page.lines) {
            out.push_back(line.value_or("<unopened>"));
        }
        return out;
    }

    const Date at = localTime(2026, 3, 7, 9, 0, 0);
};

TEST_F(ChatLogHostileFiles, AFifoAndALinkToDevZeroAreNeitherListedNorRead) {
    fs::create_directories(path("Ada/Bob"));
    const std::string fifo = imFile("Bob", at);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = imFile("Bob", at - std::chrono::hours(24));
    fs::create_symlink("/dev/zero", zero);

    EXPECT_TRUE(ChatLogReader::dayFiles(path("Ada/Bob")).empty());
    const auto openWriter = [&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        }
    };
    for (const std::string& day : {fifo, zero}) {
        ChatLogReader::DayPage page;
        ASSERT_TRUE(endsSoon([&] { page = ChatLogReader::dayPage(day, 0); }, openWriter)) << day;
        EXPECT_EQ(page.state, State::unreadable);
    }
    std::vector<ChatLine> recent;
    ASSERT_TRUE(
        endsSoon([&] { recent = ChatLogReader::recent(folder(), "Ada", "Bob", 10, 2, at); }, openWriter));
    EXPECT_TRUE(recent.empty());

    // The writer neither blocks on the FIFO nor writes into it.
    ASSERT_TRUE(endsSoon(
        [&] {
            logs->record(chatLine("Bob", "hi", at), withBob);
            logs->flush();
        },
        openWriter));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(ChatLogHostileFiles, ALineFarOverTheLongestMessageIsSkippedAndCounted) {
    logs->record(chatLine("Bob", "before", at), withBob);
    logs->flush();
    {
        std::ofstream file(imFile("Bob", at), std::ios::app | std::ios::binary);
        file << "[09:00:01] Bob: " << std::string(3 * DayFileLines::longestLine, 'x') << "\n";
    }
    logs->record(chatLine("Bob", "after", at + std::chrono::seconds(2)), withBob);
    logs->flush();

    const auto page = ChatLogReader::dayPage(imFile("Bob", at), 0);
    EXPECT_EQ(page.state, State::shown);
    EXPECT_EQ(page.skipped, 1U);
    ASSERT_EQ(page.lines.size(), 3U);
    EXPECT_EQ(page.lines[1], "[09:00:00] Bob: before");
    EXPECT_EQ(page.lines[2], "[09:00:02] Bob: after");

    const auto recent = ChatLogReader::recent(folder(), "Ada", "Bob", 10, 1, at + std::chrono::hours(1));
    ASSERT_EQ(recent.size(), 2U);
    EXPECT_EQ(recent[0].text, "before");
    EXPECT_EQ(recent[1].text, "after");
}

TEST_F(ChatLogHostileFiles, TheRecentLinesOfAHugeDayAreReadFromItsEnd) {
    // A day of 16 GB, all but its last lines a hole in the file: read whole, it would take minutes.
    logs->record(chatLine("Bob", "the first line", at), withBob);
    logs->flush();
    const std::string day = imFile("Bob", at);
    const auto huge = static_cast<off_t>(16) << 30;
    {
        const int fd = ::open(day.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const bool grown = ::ftruncate(fd, huge) == 0;
        struct stat info {};
        const bool sparse = grown && ::fstat(fd, &info) == 0 && info.st_blocks * 512 < (off_t{1} << 20);
        ::close(fd);
        if (!sparse) {
            fs::remove(day);
            GTEST_SKIP() << "this file system keeps no holes";
        }
    }
    {
        std::ofstream file(day, std::ios::app | std::ios::binary);
        file << "\n";
        for (int i = 0; i < 50; ++i) {
            file << "[09:" << 10 + i / 60 << ":" << 10 + i % 50 << "] Bob: late " << i << "\n";
        }
    }
    EXPECT_GT(*DayFileLines::tailStart(day, 20, 0), static_cast<uint64_t>(huge));
    std::vector<ChatLine> recent;
    ASSERT_TRUE(endsSoon(
        [&] { recent = ChatLogReader::recent(folder(), "Ada", "Bob", 20, 1, at + std::chrono::hours(1)); },
        [] {}));
    ASSERT_EQ(recent.size(), 20U);
    EXPECT_EQ(recent.front().text, "late 30");
    EXPECT_EQ(recent.back().text, "late 49");
    fs::remove(day);
}

TEST_F(ChatLogHostileFiles, ALongDayIsReadAPageAtATime) {
    const std::size_t total = 2 * ChatLogReader::pageLines + 10;
    fs::create_directories(folder());
    {
        std::ofstream file(path("day.txt"), std::ios::binary);
        file << "header\n";
        for (std::size_t i = 1; i < total; ++i) {
            file << "line " << i << "\n";
        }
    }
    const struct {
        std::size_t asked;
        std::size_t page;
        std::size_t lines;
        std::string first;
    } cases[] = {
        {0, 0, ChatLogReader::pageLines, "header"},
        {1, 1, ChatLogReader::pageLines, "line " + std::to_string(ChatLogReader::pageLines)},
        {2, 2, 10, "line " + std::to_string(2 * ChatLogReader::pageLines)},
        {7, 2, 10, "line " + std::to_string(2 * ChatLogReader::pageLines)},
    };
    for (const auto& c : cases) {
        const auto page = ChatLogReader::dayPage(path("day.txt"), c.asked);
        EXPECT_EQ(page.pages, 3U);
        EXPECT_EQ(page.page, c.page) << c.asked;
        ASSERT_EQ(page.lines.size(), c.lines) << c.asked;
        EXPECT_EQ(page.lines.front(), c.first) << c.asked;
    }
    // A page also ends at its most bytes, so a day of long lines shows at once too.
    {
        std::ofstream file(path("wide.txt"), std::ios::binary);
        for (int i = 0; i < 5; ++i) {
            file << std::string(ChatLogReader::pageBytes / 2, 'a' + i) << "\n";
        }
    }
    const auto wide = ChatLogReader::dayPage(path("wide.txt"), 0);
    EXPECT_EQ(wide.pages, 5U);
    EXPECT_EQ(wide.lines.size(), 1U);
}

class ChatLogSealedDays : public ChatLogHostileFiles {
protected:
    void SetUp() override {
        ChatLogHostileFiles::SetUp();
        defaults->set(Transcripts::Keys::format, "encrypted");
        for (int i = 0; i < 3; ++i) {
            logs->record(chatLine("Bob", "line " + std::to_string(i), at + std::chrono::seconds(i)), withBob);
        }
        logs->flush();
    }
    std::string day() const { return imFile("Bob", at, true); }
};

// Two stray bytes in one box cost that line alone: the page says so, and the rest of the day reads,
// in the browser and in the recent lines.
TEST_F(ChatLogSealedDays, ADamagedLineIsCountedAndTheRestOfTheDayReads) {
    std::string text = fileText(day());
    // The marker, the header's box, then the first line's box.
    const std::size_t third = text.find('\n', text.find('\n') + 1) + 1;
    text.insert(third + 10, "\xFF\xFE");
    std::ofstream(day(), std::ios::binary | std::ios::trunc) << text;

    const auto page = ChatLogReader::dayPage(day(), 0);
    EXPECT_EQ(page.state, State::shown);
    EXPECT_EQ(page.unopened, 1U);
    const auto lines = texts(page);
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_TRUE(lines[0].starts_with("Velmorin: Ada and Bob, "));
    EXPECT_EQ(lines[1], "<unopened>");
    EXPECT_EQ(lines[2], "[09:00:01] Bob: line 1");
    EXPECT_EQ(lines[3], "[09:00:02] Bob: line 2");

    const auto recent = ChatLogReader::recent(folder(), "Ada", "Bob", 10, 1, at + std::chrono::hours(1));
    ASSERT_EQ(recent.size(), 2U);
    EXPECT_EQ(recent[0].text, "line 1");
}

TEST_F(ChatLogSealedDays, ADayUnderAnotherKeySaysSoAndIsNotAnEmptyDay) {
    Keychain::setBackend(makeMemoryKeychain());
    ASSERT_TRUE(SealedLogs::key(true));
    const auto page = ChatLogReader::dayPage(day(), 0);
    EXPECT_EQ(page.state, State::otherKey);
    EXPECT_TRUE(page.lines.empty());

    // Lines sealed under the new key after the old ones read, and the old ones are counted.
    logs->record(chatLine("Bob", "under the new key", at + std::chrono::seconds(9)), withBob);
    logs->flush();
    const auto mixed = ChatLogReader::dayPage(day(), 0);
    EXPECT_EQ(mixed.state, State::shown);
    EXPECT_EQ(mixed.unopened, 4U);
    EXPECT_EQ(texts(mixed).back(), "[09:00:09] Bob: under the new key");
}

} // namespace
} // namespace velmorin::testing
