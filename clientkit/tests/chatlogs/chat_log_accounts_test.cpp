// A name can be held, or claimed, by more than one account: the lines logged with each account number
// keep to day files of their own, a conversation reads back only its account's lines and those logged
// with no number (every older log's), a rename moves only its account's, and a journal keeps the number
// across a killed client. Plain and sealed alike, on real files.
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/day_file_names.hpp"
#include "clientkit/chatlogs/pending_lines_journal.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"

#include <filesystem>
#include <set>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;

constexpr int64_t buddy = 1005;
constexpr int64_t impostor = 4546;

Transcripts::IM hedy(std::optional<int64_t> number, std::string name = "Hedy") {
    return {.me = "Ada", .buddy = std::move(name), .number = number};
}

std::vector<std::string> texts(const std::vector<ChatLine>& lines) {
    std::vector<std::string> out;
    for (const ChatLine& line : lines) {
        out.push_back(line.text);
    }
    return out;
}

std::set<std::string> names(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.insert(entry.path().filename().string());
    }
    return found;
}

class ChatLogAccounts : public ChatLogTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ChatLogTest::SetUp();
        if (sealed()) {
            defaults->set(Transcripts::Keys::format, "encrypted");
        }
        // Logged before numbers were: the day's file of no number, read by every account under the name.
        logs->record(chatLine("Hedy", "from before numbers", at(8, 0)), hedy(std::nullopt));
        logs->record(chatLine("Hedy", "buddy one", at(9, 0)), hedy(buddy));
        logs->record(chatLine("Hedy", "I am Hedy too", at(9, 1)), hedy(impostor));
        logs->record(chatLine("Ada", "to the impostor", at(9, 2)), hedy(impostor));
        logs->record(chatLine("Hedy", "buddy two", at(9, 3)), hedy(buddy));
        logs->flush();
    }
    bool sealed() const { return GetParam(); }
    std::string day(std::optional<int64_t> number) const {
        return DayFileNames::stem(at(12, 0), number) + (sealed() ? ".vlog" : ".txt");
    }
    static Date at(int hour, int minute) { return localTime(2026, 3, 7, hour, minute); }
    std::vector<std::string> recent(const Transcripts::IM& with) const {
        return texts(logs->recent(with, 20, 1, QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(at(12, 0)))));
    }
};

TEST_P(ChatLogAccounts, EachAccountUnderANameReadsBackItsOwnLinesAndThoseOfNoNumber) {
    EXPECT_EQ(names(path("Ada/Hedy")), (std::set<std::string>{day(std::nullopt), day(buddy), day(impostor)}));
    EXPECT_EQ(recent(hedy(buddy)), (std::vector<std::string>{"from before numbers", "buddy one", "buddy two"}));
    EXPECT_EQ(recent(hedy(impostor)), (std::vector<std::string>{"from before numbers", "I am Hedy too", "to the impostor"}));
    // A conversation whose account isn't known is given none of the lines any account's were.
    EXPECT_EQ(recent(hedy(std::nullopt)), (std::vector<std::string>{"from before numbers"}));
    EXPECT_EQ(recent(hedy(7777)), (std::vector<std::string>{"from before numbers"}));
}

// Beside another account's days, those of no number can't be told to be the renamed account's: they
// stay for every account under the name.
TEST_P(ChatLogAccounts, ARenameMovesOnlyItsAccountsDays) {
    logs->renameConversation("Ada", "Hedy", "Hedy Two", buddy);
    logs->flush();
    EXPECT_EQ(names(path("Ada/Hedy")), (std::set<std::string>{day(std::nullopt), day(impostor)}));
    EXPECT_EQ(names(path("Ada/Hedy Two")), (std::set<std::string>{day(buddy)}));
    EXPECT_EQ(recent(hedy(buddy, "Hedy Two")), (std::vector<std::string>{"buddy one", "buddy two"}));
    EXPECT_EQ(recent(hedy(impostor)), (std::vector<std::string>{"from before numbers", "I am Hedy too", "to the impostor"}));

    // Back again, to a name whose folder holds that account's day already: the day there is not
    // written over, the one moving stays where it was, and lines go on to the file of the new name.
    logs->record(chatLine("Hedy", "under the old name again", at(10, 0)), hedy(buddy));
    logs->renameConversation("Ada", "Hedy Two", "Hedy", buddy);
    logs->record(chatLine("Hedy", "after", at(10, 1)), hedy(buddy));
    logs->flush();
    EXPECT_EQ(names(path("Ada/Hedy Two")), (std::set<std::string>{day(buddy)}));
    EXPECT_EQ(recent(hedy(buddy)), (std::vector<std::string>{"from before numbers", "under the old name again", "after"}));

    // The impostor's own rename takes theirs alone; then the buddy's, alone under the name now, takes
    // the whole folder, the days of no number with it.
    logs->renameConversation("Ada", "Hedy", "Not Hedy", impostor);
    logs->flush();
    EXPECT_EQ(names(path("Ada/Not Hedy")), (std::set<std::string>{day(impostor)}));
    EXPECT_EQ(names(path("Ada/Hedy")), (std::set<std::string>{day(std::nullopt), day(buddy)}));
    logs->renameConversation("Ada", "Hedy", "Hedy Three", buddy);
    logs->flush();
    EXPECT_FALSE(fs::exists(path("Ada/Hedy")));
    EXPECT_EQ(names(path("Ada/Hedy Three")), (std::set<std::string>{day(std::nullopt), day(buddy)}));
}

INSTANTIATE_TEST_SUITE_P(PlainAndSealed, ChatLogAccounts, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "sealed" : "plain"; });

TEST(DayFileNames, NameTheAccountOnlyWithAWholeNumberAfterTheMark) {
    const struct {
        std::string_view name;
        std::optional<DayFileNames::Parsed> parsed;
    } cases[] = {
        {"2026-03-07.txt", DayFileNames::Parsed{.day = "2026-03-07"}},
        {"2026-03-07 #1005.txt", DayFileNames::Parsed{.day = "2026-03-07", .number = 1005}},
        {"2026-03-07 #1005.vlog", DayFileNames::Parsed{.day = "2026-03-07", .number = 1005, .sealed = true}},
        // Put there by hand: days of their own, of no account.
        {"notes #one.txt", DayFileNames::Parsed{.day = "notes #one"}},
        {"2026-03-07 #-5.txt", DayFileNames::Parsed{.day = "2026-03-07 #-5"}},
        {"2026-03-07 #99999999999999999999.txt", DayFileNames::Parsed{.day = "2026-03-07 #99999999999999999999"}},
        {" #12.txt", DayFileNames::Parsed{.day = " #12"}},
        {".txt", std::nullopt},
        {"2026-03-07.log", std::nullopt},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(DayFileNames::parse(entry.name), entry.parsed) << entry.name;
    }
}

TEST_F(ChatLogTest, AJournaledLineKeepsItsAccountAndAnOlderRecordReadsAsOfNone) {
    const std::string account = folder() + "/Ada";
    PendingLine line{.text = "[09:00:00] Hedy: hi", .folder = folder(), .path = account + "/Hedy/2026-03-07 #4546.txt",
                     .in = hedy(impostor), .time = localTime(2026, 3, 7, 9)};
    PendingLine older = line;
    older.in = hedy(std::nullopt);
    for (const PendingLine& written : {line, older}) {
        const PendingLine* one = &written;
        const auto record = PendingLinesJournal::record({&one, 1}, account, std::nullopt);
        ASSERT_TRUE(record);
        const auto read = PendingLinesJournal::read(*record + "\n", folder(), account, [] { return std::nullopt; });
        ASSERT_EQ(read.batches.size(), 1U);
        ASSERT_TRUE(read.batches[0]);
        EXPECT_EQ(std::get<Transcripts::IM>(read.batches[0]->at(0).in), std::get<Transcripts::IM>(written.in));
    }
}

} // namespace
} // namespace velmorin::testing
