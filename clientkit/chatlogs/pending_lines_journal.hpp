#pragma once
// The journal of lines shown but not yet in their day files, one append-only file per account folder. The
// writer appends each batch to it in one write before placing the batch into its day files, which for a
// burst of new conversations takes far longer (a folder and a file each); once placed, the journal says so,
// and is emptied when nothing is left. Whatever a killed client left in it is read back the next time the
// account's journal is opened, and placed then. A batch is one line of the file: plain, with its checksum,
// or sealed with the chat-log key when any of its lines is; a line that says how many batches are placed;
// and before each day file of a batch, a line with the file's size then: a batch placed in part when the
// client was killed goes on exactly where it stopped, so no line is left out or written twice.
// The file's name begins with a dot, which no conversation's folder can, and the readers pass over.
#include "clientkit/session/session_services.hpp"
#include "crypto/aead/aes_gcm.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class LogFolderWalk;

// A line made ready for its day file: its logged form and the file, with what its header needs.
struct PendingLine {
    std::string text;
    // The log folder, and the day file in it.
    std::string folder;
    std::string path;
    Transcripts::Conversation in;
    Date time;
    bool sealed = false;
};

class PendingLinesJournal {
public:
    static constexpr std::string_view fileName = ".pending-lines";

    // The account folder a line's day file is in.
    static std::string accountFolder(const PendingLine& line);

    // One batch of lines of the account folder as a line of the journal (without its LF), sealed when
    // `key` is given. Nothing when it can't be sealed.
    static std::optional<std::string> record(std::span<const PendingLine* const> lines,
                                             const std::string& account,
                                             const std::optional<crypto::AesGcmKey>& key);

    // How far a batch was placed: its day files (its lines ordered by file, stably) before `file` are
    // done, and the day file `file` was `size` bytes long before its lines, when known.
    struct Resume {
        uint64_t file = 0;
        std::optional<uint64_t> size;
    };
    // What a journal's bytes hold: its batches in order, each read back (in the account folder `account`
    // of the log folder `logs`) or empty when it doesn't read; how many are placed already, and how far
    // the next one is.
    struct Contents {
        std::vector<std::optional<std::vector<PendingLine>>> batches;
        uint64_t placed = 0;
        // The batch being placed when the writer stopped (a batch that doesn't read is passed over).
        uint64_t next = 0;
        Resume from;
        // The bytes of whole lines; a last line without its LF is a write cut short.
        uint64_t whole = 0;
    };
    // `key` is asked for only when a sealed batch is found.
    static Contents read(std::string_view bytes, const std::string& logs, const std::string& account,
                         const std::function<std::optional<crypto::AesGcmKey>()>& key);

    // The journal of the account folder `account` in the log folder `logs`, made when missing if
    // `make`; no journal when it can't be opened. What it held and isn't placed yet comes in `unplaced`,
    // oldest first: the first of them may have been placed in part when the writer was stopped; once
    // they are placed, placed(through) says so. A cut last line is cut off, batches that don't read are
    // reported in the log and left out; a journal with nothing left to place is emptied at once.
    struct Unplaced {
        uint64_t number = 0;
        std::vector<PendingLine> lines;
        Resume from;
    };
    struct Opened {
        std::shared_ptr<PendingLinesJournal> journal;
        std::vector<Unplaced> unplaced;
        // The batches it held, placed or not.
        uint64_t through = 0;
    };
    static Opened open(LogFolderWalk& walk, const std::string& logs, const std::string& account, bool make);

    ~PendingLinesJournal();
    PendingLinesJournal(const PendingLinesJournal&) = delete;
    PendingLinesJournal& operator=(const PendingLinesJournal&) = delete;

    // Appends a batch made by record(): its number, for placed(), or 0 when it wasn't written. After a
    // write that failed the journal takes no batch until every one it holds is placed and it is emptied.
    uint64_t append(std::string record);
    // The errno of the write that failed, or 0 while none has.
    int failedWith() const;
    // Batch `number` is about to place its lines into its day file `file` (counted from 0, in the order
    // of Resume), which is `size` bytes long.
    void placing(uint64_t number, uint64_t file, uint64_t size);
    // Every batch up to number `through` is in its day files: the journal empties when it holds no
    // other, and otherwise says how far it is placed.
    void placed(uint64_t through);

private:
    PendingLinesJournal(int fd, std::string path, uint64_t batches, uint64_t placed);
    // With the lock held.
    bool write(const std::string& bytes);

    mutable std::mutex mutex_;
    const int fd_;
    const std::string path_;
    uint64_t batches_;
    uint64_t placed_;
    bool failed_ = false;
    int failedWith_ = 0;
};

} // namespace velmorin
