// Chat logs on a full disk: lines a day file has no room for wait in their journal, in order, and are
// placed once when there is room, in this run or at the next start; a line cut short is cut off the day
// file; the member is told that logging is behind, and that lines may be lost while the journal has no
// room either.
#include "clientkit/chatlogs/pending_lines_journal.hpp"
#include "clientkit/platform/store_notices.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "clientkit/tests/full_disk.hpp"

#include <algorithm>
#include <filesystem>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;

class ChatLogFullDisk : public ChatLogTest {
protected:
    void useDisk(const std::string& folder) {
        logsFolder = folder + "/logs";
        defaults->set(Transcripts::Keys::folder, logsFolder);
        logs = std::make_unique<FileTranscripts>(*defaults);
    }
    std::string dayFile(const std::string& buddy) const {
        return Transcripts::fileURL(Transcripts::IM{.me = "Ada", .buddy = buddy}, at, logsFolder);
    }
    void say(const std::string& buddy, const std::string& text) {
        logs->record(chatLine(buddy, text, at), Transcripts::IM{.me = "Ada", .buddy = buddy});
    }
    std::vector<std::string> day(const std::string& buddy, const std::vector<std::string>& texts) const {
        std::vector<std::string> lines{Transcripts::header(Transcripts::IM{.me = "Ada", .buddy = buddy}, at)};
        for (const std::string& text : texts) {
            lines.push_back(Transcripts::format(chatLine(buddy, text, at), true));
        }
        return lines;
    }
    std::uintmax_t journalSize() const {
        std::error_code error;
        const auto size =
            fs::file_size(logsFolder + "/Ada/" + std::string(PendingLinesJournal::fileName), error);
        return error ? 0 : size;
    }
    // Inside the namespace: the logs on the disk to fill, Bob's day begun with one line. Outside it,
    // nothing: the test runs again inside.
    std::optional<FullDisk> begun() {
        auto disk = FullDisk::inside();
        if (!disk) {
            FullDisk::runInside();
            return std::nullopt;
        }
        useDisk(disk->full);
        say("Bob", "before");
        logs->flush();
        return disk;
    }
    // Lines long enough that a few of them fill more than the pages left.
    static std::string longLine(int n) { return "line " + std::to_string(n) + " " + std::string(1'500, 'x'); }

    const Date at = localTime(2026, 3, 7, 9, 0, 0);
    std::string logsFolder;
};

TEST_F(ChatLogFullDisk, LinesWithoutRoomWaitInTheJournalAndArePlacedAtTheNextStart) {
    const auto disk = begun();
    if (!disk) {
        return;
    }
    ASSERT_EQ(fileLines(dayFile("Bob")), day("Bob", {"before"}));
    // One page free: the journal takes the batch, Carol's new day file has none.
    FullDisk::fill(disk->full, 1);
    FullDisk::spare(disk->full);
    say("Carol", "one");
    say("Carol", "two");
    logs->flush();
    EXPECT_FALSE(fs::exists(dayFile("Carol")) && !fileText(dayFile("Carol")).empty());
    EXPECT_GT(journalSize(), 0u);
    EXPECT_EQ(StoreNotices::shared().logging(), (StoreNotices::Logging{.problem = WriteProblem::diskFull}));

    // Ended while behind, started again with room: placed once, in order.
    logs.reset();
    FullDisk::makeRoom(disk->full);
    logs = std::make_unique<FileTranscripts>(*defaults);
    logs->placeJournaled();
    logs->flush();
    EXPECT_EQ(fileLines(dayFile("Carol")), day("Carol", {"one", "two"}));
    EXPECT_EQ(fileLines(dayFile("Bob")), day("Bob", {"before"}));
}

TEST_F(ChatLogFullDisk, LinesWithoutRoomEvenInTheJournalArePlacedWhenThereIsRoomAgain) {
    const auto disk = begun();
    if (!disk) {
        return;
    }
    // Two pages free: the first long lines take them, in the day file and the journal, and the later ones
    // find room in neither.
    FullDisk::fill(disk->full, 2);
    FullDisk::spare(disk->full);
    const int lines = 12;
    for (int n = 0; n < lines; ++n) {
        say("Bob", longLine(n));
        logs->flush();
    }
    const auto told = StoreNotices::shared().logging();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->problem, WriteProblem::diskFull);
    EXPECT_TRUE(told->journalToo);
    // Nothing written in part: each line in the file is whole.
    for (const std::string& line : fileLines(dayFile("Bob"))) {
        EXPECT_TRUE(line.size() < 100 || line.ends_with(std::string(1'500, 'x'))) << line.substr(0, 30);
    }

    // With room, the next line places those that waited before it, each once.
    FullDisk::makeRoom(disk->full);
    say("Bob", "after");
    logs->flush();
    std::vector<std::string> texts{"before"};
    for (int n = 0; n < lines; ++n) {
        texts.push_back(longLine(n));
    }
    texts.push_back("after");
    EXPECT_EQ(fileLines(dayFile("Bob")), day("Bob", texts));
    EXPECT_FALSE(StoreNotices::shared().logging());
    EXPECT_EQ(journalSize(), 0u);
}

// With room in neither the day files nor the journal, what waits in memory is bounded: past the bound the
// oldest waiting lines are let go, all but those being placed, and counted; the member is told how many,
// also once the logs are written again; the rest are placed in order.
TEST_F(ChatLogFullDisk, LinesWaitingPastTheirBoundAreLetGoAndCounted) {
    const auto disk = begun();
    if (!disk) {
        return;
    }
    logs->limitWaitingBytes(10'000);
    FullDisk::fill(disk->full);
    const int lines = 40;
    for (int n = 0; n < lines; ++n) {
        say("Bob", longLine(n));
        logs->flush();
    }
    const auto told = StoreNotices::shared().logging();
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->behind);
    EXPECT_TRUE(told->journalToo);
    const uint64_t lost = told->lost;
    EXPECT_GT(lost, 20u) << "about six long lines fit the bound";

    FullDisk::makeRoom(disk->full);
    say("Bob", "after");
    logs->flush();
    const std::vector<std::string> written = fileLines(dayFile("Bob"));
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written.at(1), day("Bob", {"before"}).at(1));
    EXPECT_EQ(written.back(), day("Bob", {"after"}).at(1));
    // Each line shown is in the file, in order, or counted: the newest are kept, the oldest let go.
    const std::vector<std::string> kept(written.begin() + 2, written.end() - 1);
    EXPECT_EQ(kept.size() + lost, static_cast<std::size_t>(lines));
    std::vector<std::string> expected;
    for (int n = 0; n < lines; ++n) {
        expected.push_back(longLine(n));
    }
    std::vector<std::string> keptTexts;
    for (const std::string& line : kept) {
        keptTexts.push_back(line.substr(line.find("line ")));
    }
    EXPECT_TRUE(std::includes(expected.begin(), expected.end(), keptTexts.begin(), keptTexts.end(),
                              [&](const std::string& a, const std::string& b) {
                                  return std::find(expected.begin(), expected.end(), a) <
                                         std::find(expected.begin(), expected.end(), b);
                              }));
    ASSERT_FALSE(keptTexts.empty());
    EXPECT_EQ(keptTexts.back(), longLine(lines - 1));
    EXPECT_EQ(StoreNotices::shared().logging(),
              (StoreNotices::Logging{.problem = WriteProblem::diskFull, .lost = lost, .behind = false}));
    EXPECT_EQ(journalSize(), 0u);
}

} // namespace
} // namespace velmorin::testing
