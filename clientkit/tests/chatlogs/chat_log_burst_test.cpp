// A burst of IMs from new senders behind a queue of readings of recent lines, as a flood of new
// conversations makes them: the lines reach the disk at the writer's own pace, never waiting for the
// readings queued before them, and the readings still give what was logged before.
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"

#include <QElapsedTimer>
#include <QTest>

namespace velmorin::testing {
namespace {

using ChatLogBurst = ChatLogTest;

TEST_F(ChatLogBurst, LinesReachTheDiskWithoutWaitingForTheReadingsQueuedBeforeThem) {
    constexpr int readings = 400;
    constexpr int lines = 50;
    const Date at = localTime(2026, 3, 7, 12, 0, 0);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(at));
    // Yesterday's logs of the conversations read, under their names in other letters, so that every
    // reading looks the folder up by its name in any case and reads a day.
    for (int i = 0; i < readings; ++i) {
        logs->record(chatLine("r" + std::to_string(i), "yesterday", localTime(2026, 3, 6, 12, 0, 0)),
                     Transcripts::IM{.me = "Ada", .buddy = "r" + std::to_string(i)});
    }
    logs->flush();

    QElapsedTimer clock;
    clock.start();
    int answered = 0;
    int withYesterday = 0;
    for (int i = 0; i < readings; ++i) {
        logs->recentInBackground({.me = "Ada", .buddy = "R" + std::to_string(i)}, 20, 2, now, {},
                                 [&](std::vector<ChatLine> recent) {
                                     answered += 1;
                                     withYesterday +=
                                         recent.size() == 1 && recent.front().text == "yesterday" ? 1 : 0;
                                 });
    }
    for (int i = 0; i < lines; ++i) {
        const std::string buddy = "S" + std::to_string(i);
        logs->record(chatLine(buddy, "line " + std::to_string(i), at),
                     Transcripts::IM{.me = "Ada", .buddy = buddy});
    }
    // The writer's durability point: every line handed over is on disk when it returns.
    logs->flush();
    const qint64 written = clock.elapsed();
    for (int i = 0; i < lines; ++i) {
        const std::string buddy = "S" + std::to_string(i);
        const auto logged = fileLines(imFile(buddy, at));
        ASSERT_GE(logged.size(), 2U) << buddy;
        EXPECT_EQ(logged[1], "[12:00:00] " + buddy + ": line " + std::to_string(i));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == readings; }, 120'000));
    const qint64 read = clock.elapsed();
    EXPECT_EQ(withYesterday, readings);
    // Behind the readings, the lines would be on disk only after the last of them was answered.
    EXPECT_LT(written, read) << "the lines took " << written << " ms, the readings before them " << read;
}

} // namespace
} // namespace velmorin::testing
