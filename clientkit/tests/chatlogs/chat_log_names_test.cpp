// The names, settings and line forms that the writer, the reader and the browser agree on.
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/line_breaks.hpp"
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"

namespace velmorin::testing {
namespace {

TEST(ChatLogNames, SafeNames) {
    const auto times = [](std::string_view character, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += character;
        }
        return text;
    };
    const std::string accented64 = times("e\u0301", 64);
    const struct {
        std::string name;
        std::string safe;
    } cases[] = {
        {"", "unnamed"},
        {"...", "unnamed"},
        {" \t\u3000\n", "unnamed"},
        {"a/b:c\\d", "a-b-c-d"},
        {"..x ", "x"},
        {" .x", ".x"},
        {"..", "unnamed"},
        {"../../etc", "-..-etc"},
        {std::string("nul\0byte", 8), "nul-byte"},
        {std::string(70, 'a'), std::string(64, 'a')},
        {accented64, accented64},
        {accented64 + "x", accented64},
        // 64 of them would take 256 bytes, one more than a file name holds.
        {times("\U0001F600", 64), times("\U0001F600", 63)},
        {"Rooms", "Rooms"},
        // Characters that turn, hide or break the name where a folder's name is shown, one "-" each;
        // at the ends, the separators are trimmed as white space first.
        {"Eve\u202Elive.exe", "Eve-live.exe"},
        {"\u2066a\u2067b\u2068c\u2069", "-a-b-c-"},
        {"l\u200Er\u200F", "l-r-"},
        {"one\u2028two\u2029", "one-two"},
        {"tab\tsoft\u00ADhyphen\u0007bell\uFEFF", "tab-soft-hyphen-bell-"},
        {"\u200E.x", "-.x"},
        // The joiners and a flag's tags are part of the letters and emoji they join.
        {"\U0001F469\u200D\U0001F4BB", "\U0001F469\u200D\U0001F4BB"},
        {"\u0645\u200C\u0646", "\u0645\u200C\u0646"},
        {"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
         "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Transcripts::safe(c.name), c.safe) << c.name;
        // What an earlier build named the folder, which kept those characters, with them replaced is
        // this build's folder: the two are read as one.
        const std::vector<std::string> spellings = Transcripts::safeSpellings(c.name);
        ASSERT_FALSE(spellings.empty());
        EXPECT_EQ(spellings.front(), c.safe);
        EXPECT_EQ(Transcripts::visibleName(spellings.back()), c.safe) << c.name;
    }
    EXPECT_EQ(Transcripts::safeSpellings("Eve\u202Elive"),
              (std::vector<std::string>{"Eve-live", "Eve\u202Elive"}));
    EXPECT_EQ(Transcripts::safeSpellings("a/b"), (std::vector<std::string>{"a-b"}));
}

TEST(ChatLogNames, ANameOfManyBytesIsCutAtWholeCharactersToFitOneFileName) {
    // 64 family emoji of 25 bytes each would be 1,600 bytes; ext4 takes 255.
    std::string family;
    for (int i = 0; i < 64; ++i) {
        family += "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    }
    const std::string safe = Transcripts::safe(family);
    EXPECT_LE(safe.size(), 255U);
    EXPECT_EQ(safe.size() % 25, 0U);
    EXPECT_TRUE(family.starts_with(safe));
}

TEST(ChatLogNames, GroupChatFolders) {
    const struct {
        std::string id;
        std::string name;
        std::string folder;
    } cases[] = {
        {"g1", "", "g1"},
        {"g1", "Fun/Times", "Fun-Times [g1]"},
        // An id that could leave the folder or break a name is used in its safe form.
        {"../x", "", "-x"},
        {"..", "Chat", "Chat [unnamed]"},
        {"a/b", "Chat", "Chat [a-b]"},
        {std::string("g\0", 2), "", "g-"},
        {"g1\n", "", "g1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Transcripts::groupChatFolder(c.id, c.name), c.folder) << c.id;
    }
    EXPECT_LE(Transcripts::groupChatFolder("g1", std::string(300, 'x') + "\u00E9").size(), 255U);
}

TEST(ChatLogNames, DayFilesSitUnderTheMembersFolder) {
    const Date on = localTime(2026, 3, 7, 9, 5, 3);
    EXPECT_EQ(Transcripts::fileURL(Transcripts::IM{.me = "ann", .buddy = "Bob"}, on, "/logs"),
              "/logs/ann/Bob/2026-03-07.txt");
    EXPECT_EQ(Transcripts::fileURL(Transcripts::Room{.me = "ann", .room = "Lob:by"}, on, "/logs/"),
              "/logs/ann/Rooms/Lob-by/2026-03-07.txt");
    EXPECT_EQ(Transcripts::fileURL(Transcripts::GroupChat{.me = "ann", .folder = "Fun [g1]", .title = "Fun"},
                                   on, "/logs"),
              "/logs/ann/Group Chats/Fun [g1]/2026-03-07.txt");
    // The day is the line's own, also for the first moment of a day.
    EXPECT_EQ(Transcripts::fileURL(Transcripts::IM{.me = "ann", .buddy = "Bob"},
                                   localTime(2026, 3, 8, 0, 0, 0), "/l"),
              "/l/ann/Bob/2026-03-08.txt");
}

TEST(ChatLogNames, Headers) {
    const Date on = localTime(2026, 3, 7);
    const std::string date = LogTimes::fullDate(on);
    EXPECT_FALSE(date.empty());
    EXPECT_EQ(Transcripts::header(Transcripts::IM{.me = "ann", .buddy = "Bob"}, on),
              "Velmorin: ann and Bob, " + date);
    EXPECT_EQ(Transcripts::header(Transcripts::Room{.me = "ann", .room = "Lobby"}, on),
              "Velmorin: Lobby (as ann), " + date);
    EXPECT_EQ(Transcripts::header(Transcripts::GroupChat{.me = "ann", .folder = "f", .title = "Team"}, on),
              "Velmorin group chat: Team (as ann), " + date);
    // A name holding a break or a backslash keeps the header one line of the file, and reads back as sent.
    for (const std::string name :
         {"B\r\nob", "B\u2028ob", "B\u2029ob", "B\u0085ob", "B\vo\fb", "B\\nob\\", "B\\u2028ob"}) {
        SCOPED_TRACE(name);
        const std::string header =
            Transcripts::header(Transcripts::GroupChat{.me = name, .folder = "f", .title = name}, on);
        EXPECT_EQ(LineBreaks::lines(header), (std::vector<std::string>{header}));
        EXPECT_EQ(header.find('\t'), std::string::npos);
        EXPECT_EQ(ChatLogReader::header(header),
                  "Velmorin group chat: " + name + " (as " + name + "), " + date);
    }
    // A header written before, its names' breaks continued, still reads as one line.
    EXPECT_EQ(ChatLogReader::header(
                  LineBreaks::lines("Velmorin: ann and B\n\tob, " + date + "\n[12:00:00] B: hi").front()),
              "Velmorin: ann and B\nob, " + date);
}

TEST(ChatLogNames, LineForms) {
    using Kind = ChatLine::Kind;
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    const struct {
        ChatLine line;
        bool offline;
        std::string written;
    } cases[] = {
        {chatLine("Bob", "hi there", at), false, "[09:05:03] Bob: hi there"},
        {chatLine("Bob", "/me waves", at), false, "[09:05:03] * Bob waves"},
        {chatLine("Bob", "/me ", at), false, "[09:05:03] Bob: /me "},
        {chatLine("Bob", "/mewaves", at), false, "[09:05:03] Bob: /mewaves"},
        {chatLine("Bob", "back soon", at, Kind::autoResponse), false,
         "[09:05:03] Bob (auto-response): back soon"},
        {chatLine("Bob", "back soon", at, Kind::autoResponse), true,
         "[09:05:03] Bob (auto-response): back soon"},
        {chatLine("", "Bob signed off", at, Kind::system), true, "[09:05:03] *** Bob signed off"},
        {chatLine("Bob", "BUZZ!!!", at, Kind::buzz), false, "[09:05:03] *** Bob: BUZZ!!!"},
        {chatLine("Bob", "Bob buzzed you", at, Kind::buzz), false, "[09:05:03] *** Bob buzzed you"},
        {chatLine("", "slow down", at, Kind::warning), false, "[09:05:03] *** \u26A0\uFE0F slow down"},
        {chatLine("ann", "see you", at), true, "[09:05:03] ann: see you  (sent while you were offline)"},
        {chatLine("ann", "/me naps", at), true, "[09:05:03] * ann naps  (sent while you were offline)"},
        // Every line break is kept and followed by TAB, so no text can begin a line of its own.
        {chatLine("Bob",
                  "one\n[09:00:00] Eve: forged\r\nthree\rfour\u2028five\u0085six\u000Bseven\u000Ceight", at),
         false,
         "[09:05:03] Bob: one\n\t[09:00:00] Eve: "
         "forged\r\n\tthree\r\tfour\u2028\tfive\u0085\tsix\u000B\tseven\u000C\teight"},
        {chatLine("Bo\u2028b", "/me a\nb", at), false, "[09:05:03] * Bo\u2028\tb a\n\tb"},
    };
    for (const auto& c : cases) {
        ChatLine line = c.line;
        line.arrivedOffline = c.offline;
        EXPECT_EQ(Transcripts::format(line, true), c.written);
    }
    EXPECT_EQ(Transcripts::format(chatLine("Bob", "hi", at), false), "Bob: hi");
    EXPECT_EQ(Transcripts::format(chatLine("Bob", "hi", localTime(2026, 3, 7, 0, 0, 0)), true),
              "[00:00:00] Bob: hi");
}

TEST(ChatLogNames, Settings) {
    auto defaults = UserDefaults::inMemory();
    EXPECT_TRUE(Transcripts::includesTimestamps(*defaults));
    EXPECT_FALSE(Transcripts::sealsLogs(*defaults));
    EXPECT_FALSE(Transcripts::showsRecent(*defaults));
    defaults->set(Transcripts::Keys::timestamps, "no");
    EXPECT_TRUE(Transcripts::includesTimestamps(*defaults));
    defaults->set(Transcripts::Keys::timestamps, false);
    EXPECT_FALSE(Transcripts::includesTimestamps(*defaults));
    defaults->set(Transcripts::Keys::format, "Encrypted");
    EXPECT_FALSE(Transcripts::sealsLogs(*defaults));
    defaults->set(Transcripts::Keys::format, "encrypted");
    EXPECT_TRUE(Transcripts::sealsLogs(*defaults));
    defaults->set(Transcripts::Keys::showRecent, true);
    EXPECT_FALSE(Transcripts::showsRecent(*defaults));
    defaults->set(Transcripts::Keys::ims, true);
    EXPECT_TRUE(Transcripts::showsRecent(*defaults));
    defaults->set(Transcripts::Keys::showRecent, "yes");
    EXPECT_TRUE(Transcripts::showsRecent(*defaults));
    defaults->set(Transcripts::Keys::showRecent, false);
    EXPECT_FALSE(Transcripts::showsRecent(*defaults));

    EXPECT_TRUE(Transcripts::defaultFolder().ends_with("/Velmorin Logs"));
    EXPECT_EQ(Transcripts::folder(*defaults), Transcripts::defaultFolder());
    defaults->set(Transcripts::Keys::folder, "/elsewhere");
    EXPECT_EQ(Transcripts::folder(*defaults), "/elsewhere");
    // Each of the member's accounts keeps its own place in a group chat.
    EXPECT_EQ(Transcripts::Keys::groupChatSeq("Ada", "g1"), "transcripts.groupChatSeq.ada.g1");
}

} // namespace
} // namespace velmorin::testing
