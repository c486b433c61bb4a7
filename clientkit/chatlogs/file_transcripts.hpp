#pragma once
// The chat logs on disk: the session and the outside networks hand every line to one FileTranscripts,
// which decides from the member's settings whether it is logged, forms it on the caller's thread and
// appends it on its own serial queue, plain or sealed, under an exclusive lock on the day file. Lines
// handed over while the queue is busy wait together and are written in one pass, each day file opened
// once for all of its lines, so a burst costs the writer little more per line than one line does. A line
// that the end of the file already holds from another writer within two seconds is left out.
// Each batch is first appended to its account's journal of pending lines, in one write, and only then
// placed into its day files on a queue of its own: a burst of new conversations, each with a folder and
// a file to make, is on disk as fast as it is shown, and a killed client's lines are placed at the next
// start of its logs. Lines a day file has no room for (a full disk, a folder that can't be written) stay
// in their journal and wait, in order, ahead of the lines after them, until the next line or a retry a
// little later finds room; meanwhile the member is told that logging is behind (StoreNotices).
#include "clientkit/chatlogs/log_folder_walk.hpp"
#include "clientkit/chatlogs/log_folders.hpp"
#include "clientkit/chatlogs/pending_lines_journal.hpp"
#include "clientkit/platform/file_replacement.hpp"
#include "clientkit/platform/serial_queue.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"
#include "clientkit/session/session_services.hpp"
#include "crypto/aead/aes_gcm.hpp"
#include "protocol/keeping/kept.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class UserDefaults;

class FileTranscripts final : public Transcripts {
public:
    // The settings are read on the caller's thread, at each call. What the journals in the log folder
    // still hold is placed first.
    explicit FileTranscripts(UserDefaults& defaults);
    // Ends within a moment however much was handed over: what the moment doesn't place of the lines
    // already in their journals is left there, and placed at the next start of the logs.
    ~FileTranscripts() override;
    FileTranscripts(const FileTranscripts&) = delete;
    FileTranscripts& operator=(const FileTranscripts&) = delete;

    // Places what the journals of the log folder still hold, in the background: called at start-up, so
    // that the chat-log browser finds a killed client's lines. Any line handed over or read does it too.
    void placeJournaled();

    void record(const ChatLine& line, const Conversation& in) override;
    // Looks on the queue, so the caller never waits; the order of lines stays as handed over.
    void recordUnlessLogged(const ChatLine& line, const Conversation& in) override;
    void recordGroupChat(const std::vector<ChatLine>& lines, const std::string& me, const std::string& id,
                         const std::string& name, const std::string& title) override;
    void note(const std::string& text, const Conversation& in, Date at) override;
    void flush() override;
    bool holdsTooMuch() const override;
    void whenCaughtUp(std::function<void()> then) override;
    // What the lines handed over and not yet placed may hold (near enough, in bytes) before the
    // connections that feed the logs stop reading; they read again once every line is placed, so that
    // the journals empty between the bursts of a flood.
    static constexpr std::size_t inHandMost = 4 * 1024 * 1024;
    // For tests: another bound, from now on.
    void limitInHand(std::size_t most);
    // The most lines a batch takes: an ending writer waits for the placing of one batch at most.
    static constexpr std::size_t batchMost = 256;
    bool showsRecent() const override;
    bool readsBackLinesOf(const IM& with) const override;
    // The lines of strangers past the day's bound that were left out of the log (stranger_keeping.hpp).
    uint64_t strangersLinesUnlogged() const;
    // For tests: how many strangers a day the log takes, from now on.
    void limitStrangersADay(std::size_t most);
    // What lines that wait for room may hold in memory while no journal holds them too. Past it the
    // oldest such lines are let go and counted, and the member is told how many (StoreNotices).
    static constexpr std::size_t waitingBytesMost = 16 * 1024 * 1024;
    // For tests: another bound, from now on.
    void limitWaitingBytes(std::size_t most);
    std::vector<ChatLine> recent(const IM& with, int64_t limit, int64_t days,
                                 const QDateTime& now) const override;
    // Within the days read when the settings show recent lines: the calendar days of the computer's time
    // zone.
    bool readsBack(Date time, int64_t days, Date now) const override;
    // Read after every line handed over before is on disk, on a queue of their own, so that neither a
    // caller nor a line logged meanwhile waits on the reading.
    std::optional<Date> logDay(Date time) const override;
    void recentInBackground(const IM& with, int64_t limit, int64_t days, const QDateTime& now,
                            const std::vector<Date>& alsoOn,
                            std::function<void(std::vector<ChatLine>)> done) const override;
    void renameConversation(const std::string& me, const std::string& from, const std::string& to,
                            std::optional<int64_t> number, bool withOlderLogs) override;
    void renameAccount(const std::string& from, const std::string& to) override;
    void renameGroupChat(const std::string& me, const std::string& id, const std::string& from,
                         const std::string& to) override;

    // The time stamp of a logged line: seconds after midnight and the rest of the line after "[hh:mm:ss] ".
    struct Stamp {
        int at = 0;
        std::string rest;
    };
    static std::optional<Stamp> stamp(std::string_view line);

    // The files whose stamps are kept: the latest written. A file none of them is, is checked against the
    // end of the file alone, which tells a repeat by another writer from one of this writer's only while
    // this one remembers its own lines: a flood of new conversations costs bounded memory. Of each file
    // the stamps of every line this writer put (or found) in the part of the file the check reads are
    // kept, and no more: each line handed over is one line, so that a burst of the same words from one
    // sender is written whole however long it is, and the memory is bounded by what that part can hold.
    static constexpr std::size_t rememberedFiles = 512;
    // How many files' stamps are kept now, once the lines handed over before are written.
    std::size_t rememberedFileCount() const;
    // How far back from the end of a file the repeat check reads.
    static constexpr std::size_t tailBytes = 65'536;

private:
    // A line made ready on the caller's thread; the day's header is made by the writer, only for a file it
    // begins.
    using Entry = PendingLine;
    // The chat-log key, looked up once a pass when a sealed line comes: nothing yet, or what was found.
    using PassKey = std::optional<std::optional<crypto::AesGcmKey>>;
    // The lines of a day file read for the catch-up by their second, kept so that the next look reads
    // only what was added.
    struct Parsed {
        std::string me;
        std::string buddy;
        uint64_t size = 0;
        std::multimap<int64_t, ChatLine> bySecond;
    };

    class LockedFile;
    struct Replay;

    std::optional<Entry> prepare(const ChatLine& line, const Conversation& in) const;
    // Queues the job behind every line handed over before it; lines handed over after it come after it.
    void later(std::function<void()> job) const;
    // Returns once every line handed over before is written.
    void waitForLines() const;
    // A batch's lines of one account folder in its journal, by their number there.
    struct Journaled {
        std::string account;
        std::shared_ptr<PendingLinesJournal> journal;
        uint64_t number = 0;
    };
    // On the queue: the batch in the journals of its accounts, and whether every line of it is in one.
    struct JournaledBatch {
        std::vector<Journaled> journals;
        bool whole = true;
    };
    JournaledBatch journal(const std::vector<Entry>& entries, PassKey& key) const;
    // Lines handed over, and placed (or set to wait for room): what they count towards holdsTooMuch().
    void handedOver(std::size_t bytes) const;
    void placed(std::size_t bytes) const;
    // The account's journal, opened at its first line or at the first use of its log folder; what it
    // still held is placed before anything handed over after. None when it can't be opened, or (unless
    // `make`) isn't there.
    std::shared_ptr<PendingLinesJournal> journalOf(const std::string& logs, const std::string& account,
                                                   LogFolderWalk& walk, bool make) const;
    // At the first use of a log folder, before any line is placed in it or read from it: what the
    // journals of its accounts still hold is placed.
    void replayOnce(const std::string& logs) const;
    // Where the lines of a batch stopped for want of room: the day file (counted in the order they are
    // placed in) and its size before them, and why.
    struct Stop {
        std::size_t group = 0;
        uint64_t size = 0;
        WriteFailure failure;
    };
    // On the placer's queue. Each journal that holds the batch hears of each day file before its lines
    // go in. A batch read back from a journal goes on from where it stopped: `resume`; a batch tried
    // again from where it stopped in this run: `retry`. Where it stops when a day file has no room.
    using Resume = PendingLinesJournal::Resume;
    std::optional<Stop> write(const std::vector<Entry>& entries, PassKey& key,
                              const std::vector<Journaled>& journaled = {},
                              std::optional<Resume> resume = std::nullopt, const Stop* retry = nullptr,
                              Replay* replay = nullptr) const;
    // A batch whose lines couldn't all be placed, with what it needs to go on: it stays in its journals
    // (which hear it is placed only once it is), and is placed when there is room.
    struct Behind {
        std::vector<Entry> entries;
        std::vector<Journaled> journaled;
        std::optional<Resume> resume;
        std::optional<Stop> from;
        // Shared by the batches of one journal's replay.
        std::shared_ptr<Replay> replay;
    };
    // On the placer's queue: the batch placed after those that wait, or waiting behind them.
    void place(Behind batch, PassKey& key) const;
    // Places what waits, in order, as far as there is room: whether nothing waits any more.
    bool catchUp(PassKey& key) const;
    // Past the bound, lets go of the oldest waiting batches no journal holds, but the one being placed.
    void letGoPastBound() const;
    void tellBehind() const;
    // Tries what waits again after a while, when no line comes to try it first.
    void retryLater() const;
    // How the lines of one day file are placed: read back from a journal or not, the file's size before
    // them when some of them may be in it already, and what to tell the journal first.
    struct Placing {
        bool replayed = false;
        std::optional<uint64_t> from;
        std::function<void(uint64_t size)> mark;
        Replay* replay = nullptr;
    };
    // How far back a replay whose sizes were lost looks for its lines in a day file.
    static constexpr std::size_t replayLookBack = 16 * tailBytes;
    // Lines already in a day file: how many, and where they begin.
    struct Found {
        std::size_t count = 0;
        uint64_t start = 0;
    };
    // A journal's replay, whose sizes may be lost (the journal cut short by a power cut), by day file:
    // where the lines replayed so far were found in it or end, and the lines of the batches still to
    // come, in order, from those of the batch being placed on.
    struct Replay {
        std::map<std::string, uint64_t> cursor;
        std::map<std::string, std::deque<std::string>> ahead;
        // The next `lines` of the day file's are placed or passed over.
        void passed(const std::string& path, std::size_t lines);
    };
    // The bytes the entries take in their day file, after its header when they begin it.
    uint64_t lengthOf(std::span<const Entry* const> entries, bool sealed, bool beginning) const;
    // The run of lines near the end of the file (within replayLookBack) that are the entries from the
    // first on: all of them, or those up to the end of the file.
    static Found foundAtEnd(const std::deque<std::string>& texts, const LockedFile& file,
                            const std::optional<crypto::AesGcmKey>& key, off_t size);
    // Lines of one day file, in their order.
    // Where they stopped for want of room.
    std::optional<Stop> append(std::span<const Entry* const> entries, LogFolderWalk& walk, PassKey& key,
                               const Placing& placing) const;
    // The errno of a write that failed (the file as it was), or 0.
    int append(const Entry& entry, const LockedFile& file, const std::optional<crypto::AesGcmKey>& key,
               bool checkRepeats) const;
    // How many of the entries, from the first, the file holds from byte `from` on (of its `size`).
    std::size_t placedFrom(std::span<const Entry* const> entries, const LockedFile& file,
                           const std::optional<crypto::AesGcmKey>& key, uint64_t from, off_t size) const;
    bool logged(const ChatLine& line, const Entry& entry, const IM& im);
    // Where a line remembered is: it begins at byte `start` of its file, which is now `end` bytes long and
    // may hold another writer's lines up to `foreignUpTo`.
    struct Place {
        uint64_t start = 0;
        uint64_t end = 0;
        uint64_t foreignUpTo = 0;
    };
    void remember(const std::string& path, const Stamp& stamp, const Place& place) const;
    // The written date of the entry's day for a header: made once a day, not for each new conversation.
    const std::string& fullDate(const Entry& entry) const;
    // What moves on a rename: the day files of one account (those of no number with them when
    // `olderLogs`), or the whole folder without one.
    struct Moving {
        std::optional<int64_t> number;
        bool olderLogs = false;
    };
    void move(const std::string& from, const std::string& to, Moving what);
    // Both ends of a move as the folders are named on disk, each found in any letter case as the writer
    // finds it: the source's folder, and the target's, or the target's own name where there is none or
    // the folder found is the source's (a rename of the letter case alone). Nothing without a source.
    struct Ends {
        std::filesystem::path source;
        std::filesystem::path target;
        bool sameFolder = false;
    };
    std::optional<Ends> onDisk(const std::string& from, const std::string& to) const;
    static void moveNow(const std::string& logs, const Ends& ends);
    // A rename of the account `number`: only its day files leave the folder.
    void moveDays(const std::string& logs, const Ends& ends, const Moving& what) const;

    UserDefaults& defaults_;
    // Lines handed over together, and what waits for them to be on disk (readings of recent lines).
    struct Batch {
        std::vector<Entry> entries;
        std::vector<std::function<void()>> after;
    };
    // The batch whose job is queued and hasn't taken it yet: later lines and readings join it.
    Batch& pending() const;
    // Which strangers' lines the log takes, by account and lower-cased name.
    static std::string strangerKey(const IM& with);
    mutable std::mutex strangersMutex_;
    mutable StrangerKeeping::LogBudget strangers_;
    mutable std::mutex pendingMutex_;
    mutable std::shared_ptr<Batch> pending_;
    // What the repeat check remembers of a line: its moment, its words (hashed: a collision only makes
    // a line be written) and where it begins in the file.
    struct Remembered {
        int at = 0;
        std::size_t rest = 0;
        uint64_t start = 0;
    };
    // Of a file: the lines remembered, its length when this writer last looked, and up to where it may
    // hold another writer's lines.
    struct Written {
        std::deque<Remembered> lines;
        uint64_t end = 0;
        uint64_t foreignUpTo = 0;
    };
    // Read and changed only on the placer's queue; the files by their latest line.
    mutable Keeping::KeptMap<std::string, Written> written_{rememberedFiles};
    // The day file's name and its day's written date.
    mutable std::pair<std::string, std::string> fullDate_;
    std::map<std::string, Parsed> parsed_;
    // Made by the writer, found by the readers.
    mutable LogFolders folders_;
    // By account folder, opened on the queue; an account whose journal can't be opened has none.
    mutable std::map<std::string, std::shared_ptr<PendingLinesJournal>> journals_;
    mutable std::set<std::string> replayed_;
    // On the placer's queue: the batches that wait for room, oldest first.
    mutable std::deque<Behind> behind_;
    // On the placer's queue: what the waiting batches hold, and lines let go since the logs were last
    // caught up.
    mutable std::size_t behindBytes_ = 0;
    mutable uint64_t linesLetGo_ = 0;
    std::atomic<std::size_t> waitingBytesBound_{waitingBytesMost};
    // The errno of a journal that couldn't take a batch, set on the writer's queue, until the logs catch up.
    mutable std::atomic<int> journalFailedWith_{0};
    // What the lines handed over and not placed yet hold, and who waits for them all to be placed.
    mutable std::atomic<std::size_t> inHand_{0};
    std::atomic<std::size_t> inHandBound_{inHandMost};
    mutable std::mutex caughtUpMutex_;
    mutable std::vector<std::function<void()>> caughtUp_;
    // When the writer ends it places what it can for a moment (`closingGrace`); past that, what is
    // journaled waits in the journal for the next start. The moment on the steady clock, in its ticks.
    static constexpr std::chrono::milliseconds closingGrace{250};
    std::atomic<std::chrono::steady_clock::rep> closingBy_{0};
    // Whether the writer ends and its moment has passed.
    bool pastClosing() const;
    // Whether the writer is still there, for a retry's timer on the main thread.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // The key of the writer's pass, shared by the batches handed to the placer while it is busy.
    mutable std::shared_ptr<PassKey> passKey_;
    mutable std::atomic<int> placing_{0};
    // Last, so that they end (running what is left) while the state above still exists; the journal's
    // first, then the placer's, each passing requests on to the next.
    mutable SerialQueue readers_{"velmorin.log-reader"};
    mutable SerialQueue placer_{"velmorin.log-placer"};
    mutable SerialQueue queue_{"velmorin.log-writer"};
};

} // namespace velmorin
