// Day names, stamps and stamps read back across the clock changes of America/New_York, against Python's
// zoneinfo. Runs only with TZ=America/New_York (its own test entry sets it).
#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"

#include <QProcess>

#include <cstdlib>

namespace velmorin::testing {
namespace {

// Python's answers, one line of output per line of input.
std::vector<std::string> python(const std::string& program, const std::vector<std::string>& inputs) {
    QProcess process;
    process.start("python3", {"-c", QString::fromStdString(program)});
    std::string input;
    for (const std::string& line : inputs) {
        input += line + "\n";
    }
    process.write(input.data(), static_cast<qint64>(input.size()));
    // The programs passed in read until their input ends, so without this Python would wait for
    // more lines and the 30-second wait below would run out.
    process.closeWriteChannel();
    // EXPECT is needed here: ASSERT returns without a value, which does not compile in a function
    // that returns a list.
    EXPECT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::vector<std::string> out;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        // The output ends in a newline, so split leaves an empty last piece; kept, it would make
        // this list one longer than the caller's.
        if (!line.isEmpty()) {
            out.push_back(line.toStdString());
        }
    }
    return out;
}

class ChatLogTimeZone : public ::testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // The null check comes first because a std::string cannot be made from a null pointer. A
        // skip in SetUp also keeps the test body from running.
        if (zone == nullptr || std::string(zone) != "America/New_York") {
            GTEST_SKIP() << "runs with TZ=America/New_York";
        }
    }
};

TEST_F(ChatLogTimeZone, DaysAndStampsFollowTheLocalClockAcrossItsChanges) {
    std::vector<std::string> seconds;
    std::vector<std::string> ours;
    // Every 10 minutes through both nights of change.
    for (const int64_t night : {int64_t{1772946000}, int64_t{1793505600}}) {
        // Each night starts at local midnight and runs six elapsed hours, 36 samples. The last, 5
        // h 50 min in, reads 06:50 in March, where an hour is skipped, and 04:50 in November,
        // where one comes twice.
        for (int64_t t = night; t < night + 6 * 3600; t += 600) {
            seconds.push_back(std::to_string(t));
            const Date at = dateFromMilliseconds(t * 1000);
            const std::string file = Transcripts::fileURL(Transcripts::IM{.me = "a", .buddy = "b"}, at, "");
            // One-letter names put the day at characters 5 to 14 of the path; longer ones would
            // shift it. The stamp opens with a bracket, so its time is characters 1 to 8.
            ours.push_back(file.substr(5, 10) + " " +
                           Transcripts::format(chatLine("b", "x", at), true).substr(1, 8));
        }
    }
    EXPECT_EQ(ours,
              python("import sys, datetime, zoneinfo\n"
                     "z = zoneinfo.ZoneInfo('America/New_York')\n"
                     "for l in sys.stdin:\n"
                     "    print(datetime.datetime.fromtimestamp(int(l), z).strftime('%Y-%m-%d %H:%M:%S'))\n",
                     seconds));
}

TEST_F(ChatLogTimeZone, StampsReadBackToTheFirstOfARepeatedTimeAndTheNextOfASkippedOne) {
    const struct {
        std::string day;
        std::string stamp;
    } cases[] = {
        {"2026-03-08", "01:59:59"}, {"2026-03-08", "02:30:00"}, {"2026-03-08", "03:00:00"},
        {"2026-03-08", "23:59:59"}, {"2026-11-01", "00:30:00"}, {"2026-11-01", "01:30:00"},
        {"2026-11-01", "02:00:00"}, {"2026-11-01", "23:00:00"},
    };
    std::vector<std::string> asked;
    std::vector<std::string> ours;
    for (const auto& c : cases) {
        // Built from noon, which neither clock change touches, then taken back to the start of the
        // day.
        const Date day = LogTimes::startOfDay(localTime(
            std::stoi(c.day.substr(0, 4)), std::stoi(c.day.substr(5, 2)), std::stoi(c.day.substr(8, 2)), 12));
        // The line holds only a clock time, so the date comes from day. 02:30 on March 8 should
        // give 1772953200, the same second as 03:00; 01:30 on November 1 should give 1793511000,
        // the first of its two moments.
        const auto lines = ChatLogReader::parse("h\n[" + c.stamp + "] b: x\n", day, "a", "b");
        ASSERT_EQ(lines.size(), 1U);
        ours.push_back(std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(lines[0].time.time_since_epoch()).count()));
        asked.push_back(c.day + " " + c.stamp);
    }
    // A skipped time is the moment the clock jumped to; a repeated one the earlier (fold 0).
    EXPECT_EQ(ours,
              python("import sys, datetime, zoneinfo\n"
                     "z = zoneinfo.ZoneInfo('America/New_York')\n"
                     "for l in sys.stdin:\n"
                     "    d = datetime.datetime.strptime(l.strip(), '%Y-%m-%d %H:%M:%S').replace(tzinfo=z)\n"
                     "    if datetime.datetime.fromtimestamp(d.timestamp(), z).replace(tzinfo=None) != "
                     "d.replace(tzinfo=None):\n"
                     "        d = d.replace(minute=0, second=0, hour=d.hour + 1)\n"
                     "    print(int(d.timestamp()))\n",
                     asked));
    // The day before a change is a calendar day, not 24 hours.
    EXPECT_EQ(LogTimes::day(*LogTimes::daysBefore(localTime(2026, 3, 9, 0, 30), 1)), "2026-03-08");
    // March 8 has 23 hours, so 24 hours before 00:30 on March 9 would be 23:30 on March 7, a day
    // too early.
    EXPECT_EQ(LogTimes::day(*LogTimes::daysBefore(localTime(2026, 11, 2, 23, 30), 1)), "2026-11-01");
}

} // namespace
} // namespace velmorin::testing
