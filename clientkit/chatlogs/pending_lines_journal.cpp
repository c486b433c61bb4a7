/*
 * Keeps batches of chat-log lines in an append-only text file until they are in their day files.
 * record() packs lines into length-prefixed fields and encodes them, append() writes the result
 * and numbers it, and placing() and placed() add notes of progress; open() reads all of it back
 * and hands over what is still to be placed. A batch's number is its position among the file's
 * batches, counted from 1, so the reader and the writer must count alike. The order is append(),
 * then placing() before each day file, then placed(). One lock guards the counts and the writes.
 */
#include "clientkit/chatlogs/pending_lines_journal.hpp"

#include "clientkit/chatlogs/log_folder_walk.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/logging/log.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/encoding/base64.hpp"
#include "protocol/packages/zip/crc32.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorin {
namespace {

// The associated data of a sealed batch: a batch's box is never taken for a line of a day file, nor one
// of those for a batch.
constexpr std::string_view sealedBatchData = "Velmorin pending lines v1";
// Each line of the journal begins with one of these: "L " goes before eight checksum digits, a
// space and base64, "S " before base64 alone, "D " before a count and "F " before three numbers.
// read() splits the file at line feeds, so none of these may contain one.
constexpr std::string_view plainTag = "L ";
constexpr std::string_view sealedTag = "S ";
constexpr std::string_view placedTag = "D ";
constexpr std::string_view placingTag = "F ";
// The fields of one line in a batch.
constexpr int fieldsPerLine = 8;

// The length in bytes, a colon, then the value as it is: "hello" becomes "5:hello" and an empty
// value "0:". The length makes escaping needless, so a value may itself hold colons or line feeds.
void field(std::string& into, std::string_view value) {
    into += std::to_string(value.size());
    into += ':';
    into += value;
}

// The next field of `from`, taken off its front; nothing when it isn't one.
std::optional<std::string_view> takeField(std::string_view& from) {
    // From "5:hello0:" this takes "hello" and leaves "0:". The length may have at most ten digits,
    // and `from` stays as it was when the field is refused.
    const std::size_t colon = from.find(':');
    std::size_t length = 0;
    if (colon == std::string_view::npos || colon == 0 || colon > 10) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(from.data(), from.data() + colon, length);
    // The colon lies inside `from`, so the subtraction can't wrap; a length that reaches past the
    // end is refused before anything is cut.
    if (error != std::errc() || end != from.data() + colon || length > from.size() - colon - 1) {
        return std::nullopt;
    }
    const std::string_view value = from.substr(colon + 1, length);
    from.remove_prefix(colon + 1 + length);
    return value;
}

// The whole text must be the number: "12a", an empty text and a value too large for the type all
// give nothing.
template <typename Number> std::optional<Number> number(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Writes eight fields for each line: path, kind, own name, other side, number or title, time,
// sealed, text. lines() picks them by position, so the two must change together. The path is
// stored without the account folder: "me/bob/x" in the account folder "me" is written as "bob/x",
// which relies on the path beginning with that folder.
std::string payload(std::span<const PendingLine* const> lines, const std::string& account) {
    std::string bytes;
    for (const PendingLine* line : lines) {
        field(bytes, std::string_view(line->path).substr(std::min(line->path.size(), account.size() + 1)));
        std::visit(
            [&](const auto& where) {
                using Where = std::decay_t<decltype(where)>;
                if constexpr (std::is_same_v<Where, Transcripts::IM>) {
                    // The account number in the field a group chat's title takes: empty when unknown,
                    // as every IM's was before numbers were logged.
                    field(bytes, "i"), field(bytes, where.me), field(bytes, where.buddy),
                        field(bytes, where.number ? std::to_string(*where.number) : std::string());
                } else if constexpr (std::is_same_v<Where, Transcripts::Room>) {
                    // The empty last field keeps a room at the same count of fields as the other
                    // kinds.
                    field(bytes, "r"), field(bytes, where.me), field(bytes, where.room), field(bytes, "");
                } else {
                    field(bytes, "g"), field(bytes, where.me), field(bytes, where.folder),
                        field(bytes, where.title);
                }
            },
            line->in);
        // The raw count of Date's own ticks, which lines() turns back without rounding.
        field(bytes, std::to_string(line->time.time_since_epoch().count()));
        field(bytes, line->sealed ? "1" : "0");
        field(bytes, line->text);
    }
    return bytes;
}

// The reverse of payload(). The log folder and the account folder aren't in the bytes, so the
// caller's are put back. One line that doesn't read refuses the whole batch, since without its
// lengths nothing tells where the next one begins.
std::optional<std::vector<PendingLine>> lines(std::string_view bytes, const std::string& logs,
                                              const std::string& account) {
    std::vector<PendingLine> read;
    while (!bytes.empty()) {
        std::optional<std::string_view> fields[fieldsPerLine];
        for (auto& value : fields) {
            value = takeField(bytes);
            if (!value) {
                return std::nullopt;
            }
        }
        const std::string_view kind = *fields[1];
        const auto ticks = number<Date::rep>(*fields[5]);
        // The day file's names below the account folder are checked again by the walk that opens it.
        if (fields[0]->empty() || fields[0]->front() == '/' || !ticks ||
            (kind != "i" && kind != "r" && kind != "g") || (*fields[6] != "0" && *fields[6] != "1")) {
            return std::nullopt;
        }
        const std::string me(*fields[2]);
        const std::string other(*fields[3]);
        // An empty field leaves an IM's number unset, while one that holds something other than a
        // number refuses the batch.
        const std::optional<int64_t> with = kind == "i" ? number<int64_t>(*fields[4]) : std::nullopt;
        if (kind == "i" && !fields[4]->empty() && !with) {
            return std::nullopt;
        }
        Transcripts::Conversation in =
            kind == "i" ? Transcripts::Conversation(Transcripts::IM{.me = me, .buddy = other, .number = with})
            : kind == "r" ? Transcripts::Conversation(Transcripts::Room{.me = me, .room = other})
                          : Transcripts::Conversation(Transcripts::GroupChat{
                                .me = me, .folder = other, .title = std::string(*fields[4])});
        read.push_back({.text = std::string(*fields[7]),
                        .folder = logs,
                        .path = account + "/" + std::string(*fields[0]),
                        .in = std::move(in),
                        .time = Date(Date::duration(*ticks)),
                        .sealed = *fields[6] == "1"});
    }
    return read;
}

// Padded to eight digits, 255 giving "000000ff", because read() cuts the checksum out by position.
std::string hex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Reads at explicit offsets from 0, so the descriptor's own position neither matters nor moves. An
// interrupted read is tried again.
std::optional<std::string> wholeFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

// The result begins with the log folder, unlike the `account` the other functions take, which is
// the folder's name below it.
std::string PendingLinesJournal::accountFolder(const PendingLine& line) {
    std::string account = line.folder;
    if (account.empty() || account.back() != '/') {
        account += '/';
    }
    account += Transcripts::safe(
        std::visit([](const auto& where) -> const std::string& { return where.me; }, line.in));
    return account;
}

// The plain form's checksum is taken over the fields before base64, as read() compares it after
// decoding. The sealed form needs none: AES-GCM itself refuses a box that was changed.
std::optional<std::string> PendingLinesJournal::record(std::span<const PendingLine* const> lines,
                                                       const std::string& account,
                                                       const std::optional<crypto::AesGcmKey>& key) {
    const std::string bytes = payload(lines, account);
    if (!key) {
        return std::string(plainTag) + hex(CRC32::of(bytesOf(bytes))) + " " +
               crypto::base64Encode(bytesOf(bytes));
    }
    try {
        return std::string(sealedTag) + crypto::base64Encode(crypto::aesGcmSealCombined(
                                            *key, bytesOf(bytes), bytesOf(sealedBatchData)));
    } catch (const crypto::CryptoError&) {
        return std::nullopt;
    }
}

// Goes through the whole lines in order, counting batches as it meets them. Two batches followed
// by "D 1" and "F 2 0 300" give `placed` 1, `next` 2, and a resume point at file 0 with 300 bytes:
// the first batch is done, and the second had come to its first day file.
PendingLinesJournal::Contents
PendingLinesJournal::read(std::string_view bytes, const std::string& logs, const std::string& account,
                          const std::function<std::optional<crypto::AesGcmKey>()>& key) {
    Contents contents;
    // The outer optional says whether the key was asked for, the inner one whether there is one.
    // So `key` is called at most once, even when it gives nothing.
    std::optional<std::optional<crypto::AesGcmKey>> found;
    for (std::size_t begin = 0; begin < bytes.size();) {
        const std::size_t end = bytes.find('\n', begin);
        if (end == std::string_view::npos) {
            break;
        }
        const std::string_view line = bytes.substr(begin, end - begin);
        begin = end + 1;
        // Moved on before the line is looked at, so a damaged line that has its LF still counts as
        // whole and isn't cut off by open().
        contents.whole = begin;
        if (line.starts_with(placedTag)) {
            // Counts only forward, and never past the batches before it.
            const auto placed = number<uint64_t>(line.substr(placedTag.size()));
            if (placed && *placed >= contents.placed && *placed <= contents.batches.size()) {
                contents.placed = *placed;
            }
            continue;
        }
        if (line.starts_with(placingTag)) {
            // "F batch file size", for a batch not placed yet.
            std::string_view rest = line.substr(placingTag.size());
            // A missing number leaves an empty piece, which doesn't parse: "F 2 0" is passed over,
            // and isn't counted as a batch either.
            std::optional<uint64_t> values[3];
            for (auto& value : values) {
                const std::size_t space = std::min(rest.find(' '), rest.size());
                value = number<uint64_t>(rest.substr(0, space));
                rest.remove_prefix(std::min(space + 1, rest.size()));
            }
            // Batches are placed in order, each file after the one before: the last says how far.
            if (values[0] && values[1] && values[2] && *values[0] > contents.placed &&
                *values[0] <= contents.batches.size()) {
                // A later "D" line doesn't clear this. open() compares it only with batches after
                // `placed`, so an outdated number matches none.
                contents.next = *values[0];
                contents.from = {.file = *values[1], .size = *values[2]};
            }
            continue;
        }
        // Every other line counts as a batch, read or not, so that the placed counts stay in step.
        std::optional<Bytes> decoded;
        // The tag takes two characters, the checksum eight and the space one, so the base64 begins
        // at position 11.
        if (line.starts_with(plainTag) && line.size() > plainTag.size() + 9 &&
            line[plainTag.size() + 8] == ' ') {
            decoded = crypto::base64Decode(line.substr(plainTag.size() + 9));
            if (decoded && hex(CRC32::of(*decoded)) != line.substr(plainTag.size(), 8)) {
                decoded.reset();
            }
        } else if (line.starts_with(sealedTag)) {
            if (!found) {
                found = key();
            }
            const auto box = crypto::base64Decode(line.substr(sealedTag.size()));
            // Without a key the batch stays unread but is still added below, which keeps the
            // numbers of those after it.
            if (box && *found) {
                try {
                    decoded = crypto::aesGcmOpenCombined(**found, *box, bytesOf(sealedBatchData));
                } catch (const crypto::CryptoError&) {
                    decoded.reset();
                }
            }
        }
        contents.batches.push_back(
            decoded ? lines(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()),
                            logs, account)
                    : std::nullopt);
    }
    return contents;
}

// Reads the file, collects the unplaced batches, cuts off an unfinished end, and only then makes
// the journal that may append to it.
PendingLinesJournal::Opened PendingLinesJournal::open(LogFolderWalk& walk, const std::string& logs,
                                                      const std::string& account, bool make) {
    const std::string path = account + "/" + std::string(fileName);
    // O_APPEND sends each write to the file's current end, also after the file has been cut or
    // emptied.
    const int fd = walk.open(logs, path, O_RDWR | O_APPEND | (make ? O_CREAT : 0));
    if (fd < 0) {
        if (make) {
            Log::app().error("couldn't open the journal of chat-log lines " + path);
        }
        return {};
    }
    const auto bytes = wholeFile(fd);
    // Asks for the key without making one: a new key couldn't open batches sealed with another.
    const Contents contents =
        read(bytes.value_or(std::string()), logs, account, [] { return SealedLogs::key(false); });
    Opened opened;
    std::size_t unread = 0;
    // Indexes count from 0 and batch numbers from 1: with `placed` 1 and three batches, numbers 2
    // and 3 are handed over. Only the batch named by the last valid "F" line gets a resume point;
    // the others start at their first file.
    for (std::size_t i = contents.placed; i < contents.batches.size(); ++i) {
        if (contents.batches[i]) {
            opened.unplaced.push_back({.number = i + 1,
                                       .lines = *contents.batches[i],
                                       .from = i + 1 == contents.next ? contents.from : Resume{}});
        } else {
            ++unread;
        }
    }
    if (unread > 0) {
        Log::app().error(
            "the journal of chat-log lines " + path + " has " + std::to_string(unread) +
            " batches that can't be read (damaged, or sealed with another key): their lines are left out");
    }
    // A write cut short is cut off, so that the next batch begins a line of its own.
    if (bytes && contents.whole < bytes->size() && ::ftruncate(fd, static_cast<off_t>(contents.whole)) != 0) {
        Log::app().error("couldn't cut the unfinished end off the journal of chat-log lines " + path);
    }
    // Counts unreadable batches too, so that placed(through) covers them and the file can be
    // emptied.
    opened.through = contents.batches.size();
    // The constructor is private, which rules out make_shared. From here on the journal owns the
    // descriptor.
    opened.journal.reset(new PendingLinesJournal(fd, path, opened.through, contents.placed));
    if (opened.unplaced.empty()) {
        opened.journal->placed(opened.through);
    }
    return opened;
}

PendingLinesJournal::PendingLinesJournal(int fd, std::string path, uint64_t batches, uint64_t placed)
    : fd_(fd), path_(std::move(path)), batches_(batches), placed_(placed) {}

// Closes the file without emptying it, so batches not yet placed are there for the next open().
PendingLinesJournal::~PendingLinesJournal() {
    ::close(fd_);
}

// Gives the bytes to the system in one call, repeated only when interrupted before anything was
// written. Once a write has failed, notes of progress are dropped as well as batches.
bool PendingLinesJournal::write(const std::string& bytes) {
    if (failed_) {
        return false;
    }
    // The size to go back to: if 40 of 100 bytes reach a file of 500, it is cut to 500 again and
    // the failure is kept as ENOSPC.
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    ssize_t wrote = -1;
    do {
        wrote = ::write(fd_, bytes.data(), bytes.size());
    } while (wrote < 0 && errno == EINTR);
    // A write cut short would run into the next: the counts would no longer match the file's lines. A
    // full disk cuts it short first, and says why only at the write after.
    if (wrote != static_cast<ssize_t>(bytes.size())) {
        failedWith_ = wrote < 0 ? errno : ENOSPC;
        failed_ = true;
        if (wrote > 0 && before >= 0 && ::ftruncate(fd_, before) != 0) {
            Log::app().error("couldn't cut a batch written in part off the journal of chat-log lines " +
                             path_);
        }
        Log::app().error("couldn't write the journal of chat-log lines " + path_);
        return false;
    }
    return true;
}

// The stored errno outlasts a recovery, so `failed_` decides whether it still counts.
int PendingLinesJournal::failedWith() const {
    std::lock_guard lock(mutex_);
    return failed_ ? failedWith_ : 0;
}

// The lock covers both the write and the count, so the number returned is the batch's place in the
// file even with several threads appending. Numbers start at 1, which leaves 0 free to mean
// failure.
uint64_t PendingLinesJournal::append(std::string record) {
    record += '\n';
    std::lock_guard lock(mutex_);
    return write(record) ? ++batches_ : 0;
}

// Must come before the batch's lines go into that day file, as `size` is the length without them.
void PendingLinesJournal::placing(uint64_t number, uint64_t file, uint64_t size) {
    std::lock_guard lock(mutex_);
    write(std::string(placingTag) + std::to_string(number) + " " + std::to_string(file) + " " +
          std::to_string(size) + "\n");
}

// The count never falls and never passes the batches held. With three batches, placed(2) adds "D
// 2" and placed(3) empties the file.
void PendingLinesJournal::placed(uint64_t through) {
    std::lock_guard lock(mutex_);
    placed_ = std::max(placed_, std::min(through, batches_));
    // After emptying, numbering starts again at 1 and a failed journal takes batches again. If the
    // file can't be emptied, the note below still records that all are placed.
    if (placed_ == batches_ && ::ftruncate(fd_, 0) == 0) {
        batches_ = placed_ = 0;
        failed_ = false;
        return;
    }
    write(std::string(placedTag) + std::to_string(placed_) + "\n");
}

} // namespace velmorin
