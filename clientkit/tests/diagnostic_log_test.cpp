/*
 * Exercises the diagnostic log through real files and through its static formatting functions. The
 * file tests share a fixture that points a log at a folder not yet created inside a temporary
 * directory; they append, flush and only then read the file back, because appended lines may still
 * be waiting in the buffer. Rotation and export are set up by planting file contents by hand next
 * to what the log writes. The format tests at the end need no log object and compare strings
 * directly.
 */
#include "clientkit/logging/diagnostic_log.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace velmorin {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, so sizes and line ends can be compared exactly. A file
// that can't be opened reads as an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DiagnosticLogTest : public ::testing::Test {
protected:
    // The order of these members matters: `dir` is built from `temp`, and `log` from `dir`.
    // Destruction runs the other way, so the log is gone before the temporary directory is
    // deleted.
    QTemporaryDir temp;
    fs::path dir = fs::path(temp.path().toStdString()) / "Logs" / "Velmorin";
    DiagnosticLog log{dir};
};

TEST_F(DiagnosticLogTest, FirstLineCreatesTheFolderAndFile) {
    // Constructing the log touches nothing on disk; the folder appears with the first line
    // written.
    EXPECT_FALSE(fs::exists(dir));
    log.append("info", "connection", "Connected to example.org:5190");
    log.flush();
    const std::string text = readAll(log.file());
    EXPECT_TRUE(std::regex_match(
        text,
        std::regex(
            R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[info\] \[connection\] Connected to example\.org:5190\n)")))
        << text;
}

TEST_F(DiagnosticLogTest, ControlCharactersCannotForgeALine) {
    // The message imitates a complete second entry. With its newline turned into a backslash and
    // an n, the file still holds one line, and the escape byte 1B can't start a terminal sequence.
    log.append("ERROR", "session", "bad\n2026-01-01T00:00:00.000Z [info] [app] forged\x1b[0m");
    log.flush();
    const std::string text = readAll(log.file());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NE(text.find("[ERROR] [session] bad\\n2026"), std::string::npos);
    EXPECT_NE(text.find("\\u{1B}[0m"), std::string::npos);
}

TEST_F(DiagnosticLogTest, RotatesOnlyPastAMillionBytes) {
    fs::create_directories(dir);
    // The size is checked before a line is written: a file exactly at the maximum still takes "a"
    // and grows past it. The next line, "b", then moves that file over the old generation and
    // starts a new one.
    std::ofstream(log.file(), std::ios::binary) << std::string(DiagnosticLog::maximumSize, 'x');
    std::ofstream(log.previousFile(), std::ios::binary) << "old generation";
    log.append("info", "app", "a"); // exactly a million bytes: no rotation yet
    log.flush();
    EXPECT_EQ(readAll(log.previousFile()), "old generation");
    EXPECT_GT(fs::file_size(log.file()), DiagnosticLog::maximumSize);
    log.append("info", "app", "b");
    log.flush();
    EXPECT_GT(fs::file_size(log.previousFile()), DiagnosticLog::maximumSize);
    const std::string current = readAll(log.file());
    EXPECT_EQ(std::count(current.begin(), current.end(), '\n'), 1);
    EXPECT_NE(current.find("[app] b\n"), std::string::npos);
}

// Lines coming faster than the disk takes them wait in a bounded buffer: whatever the writer kept up
// with, every line is either in the file or counted in a note of the dropped.
TEST_F(DiagnosticLogTest, AFloodOfLinesIsWrittenOrCountedNeverHeldWithoutBound) {
    // Short of a rotation, so that the file holds all that was written.
    constexpr int sent = 5'000;
    // Each line comes to at most 98 bytes with its timestamp and tags, so 5,000 of them stay under
    // 490,000 bytes, about half the rotation size.
    const std::string padding(20, 'p');
    for (int i = 0; i < sent; ++i) {
        log.append("info", "session", "group chat invitation " + std::to_string(i) + " dropped " + padding);
    }
    log.flush();
    std::ifstream in(log.file(), std::ios::binary);
    int written = 0;
    int64_t dropped = 0;
    int last = -1;
    // The messages contain the word "dropped" as well, but never a number followed by "lines
    // dropped", so they aren't mistaken for a note.
    const std::regex note(R"(\[log\] (\d+) lines dropped: they came faster than they could be written)");
    for (std::string line; std::getline(in, line);) {
        std::smatch counted;
        if (std::regex_search(line, counted, note)) {
            // Notes can appear more than once, each with its own count, so they are added up.
            dropped += std::stoll(counted[1]);
            continue;
        }
        const auto at = line.find("invitation ");
        ASSERT_NE(at, std::string::npos) << line;
        // "invitation " is 11 characters long, and stoi stops at the space after the number.
        const int number = std::stoi(line.substr(at + 11));
        EXPECT_GT(number, last) << "in the order they came";
        last = number;
        ++written;
    }
    EXPECT_EQ(written + dropped, sent);
    // Without this, a log that dropped everything and merely counted it would pass.
    EXPECT_GT(written, 0);
}

TEST_F(DiagnosticLogTest, ExportHasHeaderThenBothGenerationsInOrder) {
    log.append("info", "app", "current line");
    fs::create_directories(dir);
    log.flush();
    // Planted by hand, which gives an older generation without having to fill a file up to
    // rotation.
    std::ofstream(log.previousFile(), std::ios::binary) << "previous line\n";
    const fs::path out = fs::path(temp.path().toStdString()) / "export.txt";
    log.exportTo(out, std::nullopt);
    const std::string text = readAll(out);
    // The version About shows, with its build.
    EXPECT_EQ(text.rfind("Velmorin diagnostic log\nApp: Velmorin 0.63.2 (93) (protocol v2)\n", 0), 0u);
    EXPECT_NE(text.find("\nServer: not signed on\n"), std::string::npos);
    // One search string spans both section headings, so it also proves that the older generation
    // comes first and that a blank line separates the two.
    EXPECT_NE(text.find("\nContains connection events and errors only: no passwords, no message contents.\n"
                        "\n==> Velmorin.1.log <==\nprevious line\n\n==> Velmorin.log <==\n"),
              std::string::npos);
    EXPECT_NE(text.find("[app] current line\n"), std::string::npos);
    // The export doesn't create a missing target folder; the failure reaches the caller as an
    // exception.
    EXPECT_THROW(log.exportTo(fs::path(temp.path().toStdString()) / "missing" / "x.txt", "h:1"),
                 fs::filesystem_error);
}

// A line keeps every character it was given, the controls and separators among them escaped, whether
// they stand among plain ASCII or among other letters; a 10,000-character name costs one copy.
TEST(DiagnosticLogFormat, EscapesControlsAndKeepsEveryOtherCharacter) {
    const struct {
        std::string_view message;
        std::string_view logged;
    } cases[] = {
        {"plain words", "plain words"},
        {"a\\b\tc", "a\\\\b\\tc"},
        {"\x01\x7F", "\\u{1}\\u{7F}"},
        {"Ada\u0085\u009C\u00E9", "Ada\\u{85}\\u{9C}\u00E9"},
        {"\u00E9\u2028\u00FC\u2029x", "\u00E9\\u{2028}\u00FC\\u{2029}x"},
        {"\U0001F98A\r\n", "\U0001F98A\\r\\n"},
        {"Ad\u202Ea\u2066b\u200Fc", "Ad\\u{202E}a\\u{2066}b\\u{200F}c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiagnosticLog::escaped(c.message), c.logged) << c.message;
    }
    const std::string name(10'000, 'w');
    EXPECT_EQ(DiagnosticLog::escaped(name), name);
}

TEST(DiagnosticLogFormat, TimestampIsUtcWithMilliseconds) {
    using namespace std::chrono;
    // The last three digits are the milliseconds, and 7 has to be padded to .007.
    const auto t = system_clock::time_point(milliseconds(1'765'855'512'007));
    EXPECT_EQ(DiagnosticLog::timestamp(t), "2025-12-16T03:25:12.007Z");
}

} // namespace
} // namespace velmorin
