// Names made from outside text: the one check every path built from a name goes through, and the real
// log writer given each hostile name, checked on the file system.
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/platform/file_names.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"

#include <filesystem>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// 75 emoji of four bytes: 300 bytes.
const std::string emoji300 = repeated("\U0001F600", 75);

const struct {
    std::string name;
    // What the name check gives, and what the log folder's name rule gives.
    std::string entry;
    std::string logName;
} hostileNames[] = {
    {" ..", " ..", "%2E%2E"},
    {" .", " .", "%2E"},
    {"..", "%2E%2E", "unnamed"},
    {".", "%2E", "unnamed"},
    {"/", "%2F", "-"},
    {"a/b", "a%2Fb", "a-b"},
    {std::string("\0", 1), "%00", "-"},
    {"", "%20", "unnamed"},
    {emoji300, repeated("\U0001F600", 63), repeated("\U0001F600", 63)},
    {"Bob", "Bob", "Bob"},
    {"bob", "bob", "bob"},
};

TEST(FileNames, EveryNameBecomesOneEntryOfItsFolder) {
    for (const auto& c : hostileNames) {
        EXPECT_EQ(FileNames::entry(c.name), c.entry) << c.name;
        EXPECT_EQ(Transcripts::safe(c.name), c.logName) << c.name;
        for (const std::string& made :
             {FileNames::entry(c.name), Transcripts::safe(c.name),
              Transcripts::groupChatFolder(c.name, c.name), Transcripts::groupChatFolder(c.name, "")}) {
            EXPECT_TRUE(FileNames::isEntry(made)) << c.name << " -> " << made;
            EXPECT_LE(made.size(), 255U);
        }
    }
    // A name that is an entry already stays as it is, and one check of a stand-in changes nothing more.
    EXPECT_EQ(FileNames::entry(".hidden"), ".hidden");
    EXPECT_EQ(FileNames::entry(FileNames::entry("..")), "%2E%2E");
}

TEST(FileNames, InsideFollowsComponentsAndLinks) {
    QTemporaryDir scratch;
    const fs::path root = scratch.path().toStdString();
    fs::create_directories(root / "logs" / "ann");
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", root / "logs" / "out");
    fs::create_directory_symlink(root / "logs" / "ann", root / "logs" / "in");
    const struct {
        fs::path path;
        bool inside;
    } cases[] = {
        {root / "logs" / "ann" / "2026-03-07.txt", true},
        {root / "logs" / "new" / "deeper" / "x.txt", true},
        {root / "logs" / "in" / "x.txt", true},
        {root / "logs" / ".." / "zed" / "x.txt", false},
        {root / "logs" / "ann" / ".." / ".." / "x.txt", false},
        {root / "logs" / "out" / "x.txt", false},
        {root / "logs", false},
        {root / "logsmore" / "x.txt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNames::inside(root / "logs", c.path), c.inside) << c.path;
        EXPECT_EQ(FileNames::inside((root / "logs").string() + "/", c.path), c.inside) << c.path;
    }
}

using ChatLogFileNames = ChatLogTest;

// Each hostile name as the buddy, the room, the group chat's id and name, and the member's own name:
// every file the writer makes is under the log folder, and nothing else appears beside it.
TEST_F(ChatLogFileNames, TheWriterWritesOnlyInsideTheLogFolder) {
    const Date at = localTime(2026, 3, 7, 9, 0, 0);
    int seq = 0;
    for (const auto& c : hostileNames) {
        logs->record(chatLine(c.name, "hi", at), Transcripts::IM{.me = "Ada", .buddy = c.name});
        logs->record(chatLine("Ada", "hi", at), Transcripts::IM{.me = c.name, .buddy = "zed"});
        logs->record(chatLine("Cy", "hi", at), Transcripts::Room{.me = "Ada", .room = c.name});
        ChatLine grouped = chatLine("Eve", "hi", at);
        grouped.seq = ++seq;
        logs->recordGroupChat({grouped}, "Ada", c.name, c.name, "Chat");
        logs->recordGroupChat({grouped}, c.name, c.name, "", "Chat");
    }
    logs->flush();

    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(scratch.path().toStdString())) {
        beside.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(beside, std::vector<std::string>{"logs"});
    const fs::path logsFolder = fs::canonical(folder());
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(logsFolder)) {
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
        if (entry.is_regular_file() && entry.path().filename() != PendingLinesJournal::fileName) {
            ++files;
            EXPECT_TRUE(FileNames::inside(logsFolder, entry.path())) << entry.path();
            EXPECT_EQ(entry.path().filename(), "2026-03-07.txt") << entry.path();
        }
    }
    // "Bob" and "bob" are one conversation in the folder of the first; the empty name and "." and ".."
    // share "unnamed".
    EXPECT_EQ(fileLines(path("Ada/Bob/2026-03-07.txt")).size(), 3U);
    EXPECT_FALSE(fs::exists(path("Ada/bob")));
    EXPECT_TRUE(fs::is_regular_file(path("Ada/%2E%2E/2026-03-07.txt")));
    EXPECT_TRUE(fs::is_regular_file(path("%2E%2E/zed/2026-03-07.txt")));
    EXPECT_GT(files, 0U);

    // The reader finds a buddy's lines under the same stand-in.
    const auto recent = ChatLogReader::recent(folder(), "Ada", " ..", 10, 1, at + std::chrono::hours(1));
    ASSERT_EQ(recent.size(), 1U);
    EXPECT_EQ(recent[0].from, " ..");
}

// A day file or a conversation folder that is a link gets no line, wherever it points.
TEST_F(ChatLogFileNames, ALinkedDayFileOrFolderIsNeverWrittenThrough) {
    const Date at = localTime(2026, 3, 7, 9, 0, 0);
    const fs::path outside = scratch.path().toStdString() + "/outside";
    fs::create_directories(outside);
    { std::ofstream(outside / "kept.txt") << "kept\n"; }
    fs::create_directories(path("Ada/Bob"));
    fs::create_symlink(outside / "kept.txt", imFile("Bob", at));
    fs::create_directory_symlink(outside, path("Ada/Cy"));
    // A link that stays inside the log folder is no day file either.
    fs::create_directories(path("Ada/Dee"));
    { std::ofstream(path("Ada/notes.txt")) << "notes\n"; }
    fs::create_symlink(path("Ada/notes.txt"), imFile("Dee", at));
    // Nor a conversation's folder linked to another one inside, nor an account's folder linked out.
    fs::create_directories(path("Ada/Fay"));
    fs::create_directory_symlink(path("Ada/Fay"), path("Ada/Eve"));
    fs::create_directory_symlink(outside, path("Zoe"));

    for (const std::string buddy : {"Bob", "Cy", "Dee", "Eve"}) {
        logs->record(chatLine(buddy, "hi", at), Transcripts::IM{.me = "Ada", .buddy = buddy});
    }
    logs->record(chatLine("Bob", "hi", at), Transcripts::IM{.me = "Zoe", .buddy = "Bob"});
    // Nor is a folder that leads out moved by a rename.
    logs->renameConversation("Ada", "Cy", "Cyril", 1003, true);
    logs->flush();
    EXPECT_TRUE(fs::is_symlink(path("Ada/Cy")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("Ada/Cyril"))));

    EXPECT_EQ(fileText((outside / "kept.txt").string()), "kept\n");
    EXPECT_EQ(fileText(path("Ada/notes.txt")), "notes\n");
    EXPECT_TRUE(fs::is_empty(path("Ada/Fay")));
    std::vector<std::string> there;
    for (const auto& entry : fs::directory_iterator(outside)) {
        there.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(there, std::vector<std::string>{"kept.txt"});
}

} // namespace
} // namespace velmorin::testing
