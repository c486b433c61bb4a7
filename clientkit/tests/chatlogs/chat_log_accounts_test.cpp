// A name can be held, or claimed, by more than one account: the lines logged with each account number
// keep to day files of their own, a conversation reads back only its account's lines and, when its
// account is the name's own, those logged with no number (every older log's); a rename moves only its
// account's, in any letter case, and a journal keeps the number across a killed client. Plain and
// sealed alike, on real files.
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/day_file_names.hpp"
#include "clientkit/chatlogs/pending_lines_journal.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <filesystem>
#include <map>
#include <set>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;

// The account the name Hedy belongs to in these tests; the next one is another account using the
// same name.
constexpr int64_t buddy = 1005;
constexpr int64_t impostor = 4546;

// The older lines go to a conversation with no number or with the name's own account: true for
// none and 1005, false for 4546 and 7777.
Transcripts::IM hedy(std::optional<int64_t> number, std::string name = "Hedy") {
    return {
        .me = "Ada", .buddy = std::move(name), .number = number, .ownsOlderLogs = !number || number == buddy};
}

std::vector<std::string> texts(const std::vector<ChatLine>& lines) {
    std::vector<std::string> out;
    for (const ChatLine& line : lines) {
        out.push_back(utf8Of(line.text));
    }
    return out;
}

// A set, because directory order is unspecified. A folder that does not exist makes the iterator
// throw, which fails the test.
std::set<std::string> names(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.insert(entry.path().filename().string());
    }
    return found;
}

// Runs each test twice, the parameter choosing sealed or plain files. SetUp logs five lines under
// one name from no account, the buddy and the impostor, all on one day and with the two accounts'
// lines interleaved.
class ChatLogAccounts : public ChatLogTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ChatLogTest::SetUp();
        // Set before the first line is recorded, so that the files get the ending day() expects.
        if (sealed()) {
            defaults->set(Transcripts::Keys::format, "encrypted");
        }
        // Logged before numbers were: the day's file of no number, read by every account under the name.
        logs->record(chatLine("Hedy", "from before numbers", at(8, 0)), hedy(std::nullopt));
        logs->record(chatLine("Hedy", "buddy one", at(9, 0)), hedy(buddy));
        logs->record(chatLine("Hedy", "I am Hedy too", at(9, 1)), hedy(impostor));
        logs->record(chatLine("Ada", "to the impostor", at(9, 2)), hedy(impostor));
        logs->record(chatLine("Hedy", "buddy two", at(9, 3)), hedy(buddy));
        // Puts the lines on disk before a test lists the folder.
        logs->flush();
    }
    bool sealed() const { return GetParam(); }
    // Noon stands for the whole day: lines logged from 8:00 to 9:03 are expected under this same
    // file name.
    std::string day(std::optional<int64_t> number) const {
        return DayFileNames::stem(at(12, 0), number) + (sealed() ? ".vlog" : ".txt");
    }
    static Date at(int hour, int minute) { return localTime(2026, 3, 7, hour, minute); }
    // Asked as of noon on the logged day, after the last line at 9:03, so the answer does not
    // depend on when the test runs.
    std::vector<std::string> recent(const Transcripts::IM& with) const {
        return texts(
            logs->recent(with, 20, 1, QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(at(12, 0)))));
    }
};

TEST_P(ChatLogAccounts, EachAccountUnderANameReadsBackItsOwnLinesAndTheNamesOwnTheOlderOnes) {
    EXPECT_EQ(names(path("Ada/Hedy")), (std::set<std::string>{day(std::nullopt), day(buddy), day(impostor)}));
    // The lines come from two files, the one without a number and the buddy's, and are expected in
    // time order with the impostor's 9:01 and 9:02 lines left out.
    EXPECT_EQ(recent(hedy(buddy)),
              (std::vector<std::string>{"from before numbers", "buddy one", "buddy two"}));
    EXPECT_EQ(recent(hedy(impostor)), (std::vector<std::string>{"I am Hedy too", "to the impostor"}));
    // A conversation whose account isn't known has the older lines alone; another account none.
    EXPECT_EQ(recent(hedy(std::nullopt)), (std::vector<std::string>{"from before numbers"}));
    // 7777 has no file of its own and does not own the older logs, so nothing is left to read.
    EXPECT_TRUE(recent(hedy(7777)).empty());
}

// Each case on a log folder of its own: the days logged under a folder (by account, none for those of
// no number), one rename, and every folder of the member's with its days after it.
class ChatLogRenames : public ChatLogAccounts {
protected:
    // Calls the base fixture directly, passing over the SetUp of ChatLogAccounts, so that its five
    // lines are not logged and each case starts from an empty folder.
    void SetUp() override {
        ChatLogTest::SetUp();
        if (sealed()) {
            defaults->set(Transcripts::Keys::format, "encrypted");
        }
    }
};

TEST_P(ChatLogRenames, MoveOnlyTheAccountsDaysInAnyLetterCase) {
    using Days = std::set<std::optional<int64_t>>;
    // Holds path separators that climb two folders up, control characters and far more letters
    // than file systems commonly allow in one name.
    const std::string hostile = "../../out/" + std::string("\x01\x1b[2J") + std::string(10'000, 'y');
    const std::optional<int64_t> none;
    // In the case joining eve, both folders hold a file of 1005 for the same day. The one in eve
    // stays as it is, Hedy's stays behind in Hedy, and only the file without a number moves.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::optional<int64_t>>> logged;
        std::string from;
        std::string to;
        int64_t number;
        std::map<std::string, Days> after;
    } cases[] = {
        {"the buddy's rename takes its days and the older ones, the other account's stay",
         {{"Hedy", none}, {"Hedy", buddy}, {"Hedy", impostor}},
         "Hedy",
         "Hedy Two",
         buddy,
         {{"Hedy", {impostor}}, {"Hedy Two", {none, buddy}}}},
        {"the other account's rename, alone with the older days, takes its own alone",
         {{"Hedy", none}, {"Hedy", impostor}},
         "Hedy",
         "Not Hedy",
         impostor,
         {{"Hedy", {none}}, {"Not Hedy", {impostor}}}},
        {"the buddy's rename alone under the name takes the whole folder",
         {{"Hedy", none}, {"Hedy", buddy}},
         "Hedy",
         "Hedy Three",
         buddy,
         {{"Hedy Three", {none, buddy}}}},
        {"letter case alone beside the other account's days leaves one folder",
         {{"Hedy", none}, {"Hedy", buddy}, {"Hedy", impostor}},
         "Hedy",
         "HEDY",
         buddy,
         {{"Hedy", {none, buddy, impostor}}}},
        {"letter case alone of the folder's one account spells the folder anew",
         {{"Hedy", none}, {"Hedy", buddy}},
         "Hedy",
         "HEDY",
         buddy,
         {{"HEDY", {none, buddy}}}},
        {"onto a folder there in another case the days join it, the one it holds not written over",
         {{"Hedy", none}, {"Hedy", buddy}, {"eve", buddy}},
         "Hedy",
         "Eve",
         buddy,
         {{"Hedy", {buddy}}, {"eve", {none, buddy}}}},
        {"from a folder on disk in another letter case",
         {{"hedy", none}, {"hedy", buddy}},
         "Hedy",
         "Hedy Two",
         buddy,
         {{"Hedy Two", {none, buddy}}}},
        {"to a hostile name, kept inside the member's folder",
         {{"Hedy", none}, {"Hedy", buddy}},
         "Hedy",
         hostile,
         buddy,
         {{Transcripts::safe(hostile), {none, buddy}}}},
    };
    int run = 0;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const std::string root = folder() + "/" + std::to_string(++run);
        // A fresh root for each case keeps files of earlier ones out of the comparison; the same
        // logs object has to follow the changed setting.
        defaults->set(Transcripts::Keys::folder, root);
        for (const auto& [name, number] : entry.logged) {
            // The folder comes from the buddy name in the conversation, not from the sender, which
            // is Hedy throughout.
            logs->record(chatLine("Hedy", "hi", at(9, 0)), hedy(number, name));
        }
        logs->flush();
        // The last argument says whether the account is the name's own, and so whether the days
        // without a number go along. In the first case it is true and 4546 alone stays; in the
        // second it is false and the older day stays.
        logs->renameConversation("Ada", entry.from, entry.to, entry.number, entry.number == buddy);
        // Flushed again so that the rename is finished before the folders are listed.
        logs->flush();
        std::map<std::string, std::set<std::string>> found;
        for (const auto& conversation : fs::directory_iterator(root + "/Ada")) {
            // Files lying directly in the member's folder are passed over; only conversation
            // folders are compared.
            if (conversation.is_directory()) {
                found[conversation.path().filename().string()] = names(conversation.path().string());
            }
        }
        std::map<std::string, std::set<std::string>> wanted;
        for (const auto& [name, days] : entry.after) {
            for (const std::optional<int64_t>& number : days) {
                // Turns accounts into file names, so {none, buddy} becomes two names with the
                // ending of the format under test.
                wanted[name].insert(day(number));
            }
        }
        EXPECT_EQ(found, wanted);
        // No folder may appear beside Ada's. A conversation moved out of Ada's folder would also
        // be missing from the comparison above.
        EXPECT_EQ(names(root), (std::set<std::string>{"Ada"}));
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndSealed, ChatLogRenames, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "sealed" : "plain"; });

// The derived suite's instantiation does not cover this one; GoogleTest needs one for each
// parameterized suite.
INSTANTIATE_TEST_SUITE_P(PlainAndSealed, ChatLogAccounts, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "sealed" : "plain"; });

TEST(DayFileNames, NameTheAccountOnlyWithAWholeNumberAfterTheMark) {
    // A number that is not whole, is negative or does not fit in 64 bits does not reject the file:
    // the entire stem becomes the day. The same holds when nothing stands before the mark. Only an
    // empty stem or another ending gives no result.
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
        {"2026-03-07 #99999999999999999999.txt",
         DayFileNames::Parsed{.day = "2026-03-07 #99999999999999999999"}},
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
    PendingLine line{.text = "[09:00:00] Hedy: hi",
                     .folder = folder(),
                     .path = account + "/Hedy/2026-03-07 #4546.txt",
                     .in = hedy(impostor),
                     .time = localTime(2026, 3, 7, 9)};
    PendingLine older = line;
    // Replaces the conversation with one that names no account, keeping text, path and time the
    // same.
    older.in = Transcripts::IM{.me = "Ada", .buddy = "Hedy"};
    for (const PendingLine& written : {line, older}) {
        const PendingLine* one = &written;
        // The journal takes a span of pointers to lines, here a span of one over a local pointer.
        const auto record = PendingLinesJournal::record({&one, 1}, account, std::nullopt);
        ASSERT_TRUE(record);
        const auto read =
            PendingLinesJournal::read(*record + "\n", folder(), account, [] { return std::nullopt; });
        // These checks stop the test before the batch is indexed and dereferenced below, which
        // would be undefined on an empty result.
        ASSERT_EQ(read.batches.size(), 1U);
        ASSERT_TRUE(read.batches[0]);
        // std::get throws if the line came back as another kind of conversation, so the kind is
        // checked along with its content.
        EXPECT_EQ(std::get<Transcripts::IM>(read.batches[0]->at(0).in),
                  std::get<Transcripts::IM>(written.in));
    }
}

} // namespace
} // namespace velmorin::testing
