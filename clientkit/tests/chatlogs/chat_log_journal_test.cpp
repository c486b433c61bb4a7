// The journal of pending lines as a killed client leaves it: the next start of the logs places what it
// holds once, drops a batch cut short, keeps sealed lines sealed and leaves the day files whole whatever
// the journal holds.
#include "clientkit/chatlogs/pending_lines_journal.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"

#include <QTest>

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmorin::testing {
namespace {

namespace fs = std::filesystem;

class ChatLogJournal : public ChatLogTest {
protected:
    // A line of Ada's IM with the buddy, as the writer makes it ready.
    PendingLine pending(const std::string& buddy, const std::string& text, bool sealed = false) const {
        return {.text = Transcripts::format(chatLine(buddy, text, at), true),
                .folder = folder(),
                .path = imFile(buddy, at, sealed),
                .in = Transcripts::IM{.me = "Ada", .buddy = buddy},
                .time = at,
                .sealed = sealed};
    }
    std::string batch(const std::vector<PendingLine>& lines,
                      const std::optional<crypto::AesGcmKey>& key = {}) const {
        std::vector<const PendingLine*> pointers;
        for (const PendingLine& line : lines) {
            pointers.push_back(&line);
        }
        return *PendingLinesJournal::record(pointers, path("Ada"), key) + "\n";
    }
    std::string journal() const { return path("Ada/") + std::string(PendingLinesJournal::fileName); }
    void leave(const std::string& bytes) const {
        fs::create_directories(path("Ada"));
        std::ofstream(journal(), std::ios::binary) << bytes;
    }
    // The day file of Ada's IM with the buddy, as it should read.
    std::vector<std::string> day(const std::string& buddy, const std::vector<std::string>& texts) const {
        std::vector<std::string> lines{Transcripts::header(Transcripts::IM{.me = "Ada", .buddy = buddy}, at)};
        for (const std::string& text : texts) {
            lines.push_back(Transcripts::format(chatLine(buddy, text, at), true));
        }
        return lines;
    }

    const Date at = localTime(2026, 3, 7, 9, 0, 0);
};

TEST_F(ChatLogJournal, ABatchCutShortIsDroppedAndTheOnesBeforeArePlacedOnce) {
    const std::string torn = batch({pending("Dee", "three")});
    leave(batch({pending("Bob", "one"), pending("Cy", "two")}) + torn.substr(0, torn.size() / 2));
    logs->flush();
    EXPECT_EQ(fileLines(imFile("Bob", at)), day("Bob", {"one"}));
    EXPECT_EQ(fileLines(imFile("Cy", at)), day("Cy", {"two"}));
    EXPECT_FALSE(fs::exists(imFile("Dee", at)));
    EXPECT_EQ(fs::file_size(journal()), 0U);

    // The journal goes on taking lines, and a second start places nothing again.
    logs->record(chatLine("Dee", "four", at), Transcripts::IM{.me = "Ada", .buddy = "Dee"});
    logs->flush();
    FileTranscripts again(*defaults);
    again.flush();
    EXPECT_EQ(fileLines(imFile("Bob", at)), day("Bob", {"one"}));
    EXPECT_EQ(fileLines(imFile("Dee", at)), day("Dee", {"four"}));
}

// Killed between placing lines and saying so: the day file's size before the batch, in the journal,
// shows which of them are in already, also when they repeat lines before them.
TEST_F(ChatLogJournal, ABatchPlacedInPartGoesOnWhereItStoppedWithNothingTwice) {
    const std::vector<std::string> before{"ok"};
    const std::vector<std::string> texts{"ok", "ok", "bye"};
    for (const bool sealed : {false, true}) {
        defaults->set(Transcripts::Keys::format, sealed ? "encrypted" : "plain");
        const auto key = SealedLogs::key(true);
        ASSERT_TRUE(key);
        for (std::size_t placed = 0; placed <= texts.size(); ++placed) {
            SCOPED_TRACE(std::to_string(placed) + (sealed ? " sealed" : " plain"));
            fs::remove_all(folder());
            logs = std::make_unique<FileTranscripts>(*defaults);
            logs->record(chatLine("Bob", before[0], at), withBob);
            logs->flush();
            const uint64_t size = fs::file_size(imFile("Bob", at, sealed));
            // The writer's lines of the batch that got in, as the writer writes them.
            for (std::size_t i = 0; i < placed; ++i) {
                logs->record(chatLine("Bob", texts[i], at), withBob);
            }
            logs->flush();
            std::vector<PendingLine> lines;
            for (const std::string& text : texts) {
                lines.push_back(pending("Bob", text, sealed));
            }
            leave(batch({pending("Bob", before[0], sealed)}, sealed ? key : std::nullopt) + "D 1\n" +
                  batch(lines, sealed ? key : std::nullopt) + "F 2 0 " + std::to_string(size) + "\n");

            FileTranscripts next(*defaults);
            next.flush();
            const auto read = fileLines(imFile("Bob", at, sealed));
            std::vector<std::string> opened;
            for (std::size_t i = sealed ? 1 : 0; i < read.size(); ++i) {
                opened.push_back(sealed ? SealedLogs::open(read[i], *key).value_or("?") : read[i]);
            }
            EXPECT_EQ(opened, day("Bob", {"ok", "ok", "ok", "bye"}));
            EXPECT_EQ(fs::file_size(journal()), 0U);
        }
    }
}

// A power cut took the end of the journal: of the batches after the last it says are placed, the day
// files hold some whole, one in part and none of the rest, with no size to say so. Each line found at
// the end of its day file is in; nothing is written twice and nothing left out, plain or sealed.
TEST_F(ChatLogJournal, AJournalCutShortByAPowerCutPlacesEachLineOnce) {
    const Transcripts::IM withCy{.me = "Ada", .buddy = "Cy"};
    for (const bool sealed : {false, true}) {
        SCOPED_TRACE(sealed ? "sealed" : "plain");
        defaults->set(Transcripts::Keys::format, sealed ? "encrypted" : "plain");
        const auto key = SealedLogs::key(true);
        ASSERT_TRUE(key);
        fs::remove_all(folder());
        logs = std::make_unique<FileTranscripts>(*defaults);
        // What the writer had placed when the power went: Bob's first four lines, Cy's first.
        for (const std::string text : {"one", "ok", "two", "ok"}) {
            logs->record(chatLine("Bob", text, at), withBob);
        }
        logs->record(chatLine("Cy", "x1", at), withCy);
        logs->flush();
        const auto journaled = [&](std::vector<std::pair<std::string, std::string>> lines) {
            std::vector<PendingLine> pending;
            for (const auto& [buddy, text] : lines) {
                pending.push_back(this->pending(buddy, text, sealed));
            }
            return batch(pending, sealed ? key : std::nullopt);
        };
        leave(journaled({{"Bob", "one"}}) + "D 1\n" + journaled({{"Bob", "ok"}, {"Cy", "x1"}}) +
              journaled({{"Bob", "two"}}) + journaled({{"Bob", "ok"}, {"Bob", "three"}, {"Cy", "x2"}}) +
              journaled({{"Bob", "ok"}}));

        FileTranscripts next(*defaults);
        next.flush();
        const auto opened = [&](const std::string& buddy) {
            const auto read = fileLines(imFile(buddy, at, sealed));
            std::vector<std::string> lines;
            for (std::size_t i = sealed ? 1 : 0; i < read.size(); ++i) {
                lines.push_back(sealed ? SealedLogs::open(read[i], *key).value_or("?") : read[i]);
            }
            return lines;
        };
        EXPECT_EQ(opened("Bob"), day("Bob", {"one", "ok", "two", "ok", "three", "ok"}));
        EXPECT_EQ(opened("Cy"), day("Cy", {"x1", "x2"}));
        EXPECT_EQ(fs::file_size(journal()), 0U);
    }
}

TEST_F(ChatLogJournal, ASealedLogsJournalHoldsNoLineInTheClearAndIsPlacedSealed) {
    defaults->set(Transcripts::Keys::format, "encrypted");
    const auto key = SealedLogs::key(true);
    ASSERT_TRUE(key);
    logs->record(chatLine("Bob", "first", at), withBob);
    logs->flush();
    // Bob's day is locked, as by another program, so that the next lines wait in the journal.
    const int held = ::open(imFile("Bob", at, true).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    logs->record(chatLine("Bob", "a secret for Bob", at), withBob);
    logs->record(chatLine("Zed", "a secret for Zed", at), Transcripts::IM{.me = "Ada", .buddy = "Zed"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::file_size(journal()) > 0; }, 10'000));
    const std::string journaled = fileText(journal());
    for (const std::string_view clear : {"secret", "for Bob", "for Zed", "2026-03-07"}) {
        EXPECT_EQ(journaled.find(clear), std::string::npos) << clear;
    }
    EXPECT_EQ(fs::status(journal()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ::close(held);
    logs->flush();
    EXPECT_EQ(fs::file_size(journal()), 0U);

    // A killed client's sealed journal is placed sealed at the next start.
    leave(batch({pending("Cy", "sealed away", true)}, key));
    FileTranscripts next(*defaults);
    next.flush();
    const auto lines = fileLines(imFile("Cy", at, true));
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], SealedLogs::marker);
    EXPECT_EQ(SealedLogs::open(lines[2], *key), "[09:00:00] Cy: sealed away");
    EXPECT_FALSE(fs::exists(imFile("Cy", at)));
}

// Garbage, a batch under a key that is gone, a link in the journal's place, or a journal past its
// account's deleted logs: each is passed over, and no day file is lost or brought back.
TEST_F(ChatLogJournal, AJournalThatDoesNotReadLeavesTheDayFilesWhole) {
    static constexpr char garbage[] = "\x00\xff garbage\n\n\nL 00000000 AAAA\nS !!!\nD 99\nF 1 0 0\n";
    std::string badSum = batch({pending("Bob", "two")});
    badSum[3] = badSum[3] == '0' ? '1' : '0';
    const std::vector<std::string> journals{
        std::string(garbage, sizeof garbage - 1) + std::string(100'000, 'x') + "\n",
        batch({pending("Bob", "under another key", true)}, crypto::AesGcmKey::generate()),
        badSum,
    };
    for (const std::string& bytes : journals) {
        fs::remove_all(folder());
        logs = std::make_unique<FileTranscripts>(*defaults);
        logs->record(chatLine("Bob", "one", at), withBob);
        logs->flush();
        leave(bytes + batch({pending("Cy", "after it")}));
        FileTranscripts next(*defaults);
        next.flush();
        EXPECT_EQ(fileLines(imFile("Bob", at)), day("Bob", {"one"}));
        EXPECT_EQ(fileLines(imFile("Cy", at)), day("Cy", {"after it"}));
        EXPECT_EQ(fs::file_size(journal()), 0U);
    }

    // A link in the journal's place is never followed: the lines go to their day files all the same.
    fs::remove_all(folder());
    fs::create_directories(path("Ada"));
    const std::string outside = scratch.path().toStdString() + "/outside";
    std::ofstream(outside) << batch({pending("Eve", "forged")});
    fs::create_symlink(outside, journal());
    logs = std::make_unique<FileTranscripts>(*defaults);
    logs->record(chatLine("Bob", "linked", at), withBob);
    logs->flush();
    EXPECT_EQ(fileLines(imFile("Bob", at)), day("Bob", {"linked"}));
    EXPECT_FALSE(fs::exists(imFile("Eve", at)));
    EXPECT_EQ(fileText(outside), batch({pending("Eve", "forged")}));

    // The member deleted the account's logs, journal and all: nothing comes back.
    leave(batch({pending("Dee", "gone")}));
    fs::remove_all(path("Ada"));
    FileTranscripts next(*defaults);
    next.flush();
    EXPECT_FALSE(fs::exists(path("Ada")));
}

} // namespace
} // namespace velmorin::testing
