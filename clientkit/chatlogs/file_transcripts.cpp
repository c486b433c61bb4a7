#include "clientkit/chatlogs/file_transcripts.hpp"

#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/day_file_lines.hpp"
#include "clientkit/chatlogs/day_file_names.hpp"
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/file_names.hpp"
#include "clientkit/platform/store_notices.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorin {
namespace {

namespace fs = std::filesystem;

// Stamps this close together (in seconds) count as the same moment for the repeat check.
constexpr int sameMoment = 3;

int64_t secondOf(Date time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

std::string sealedPath(const std::string& plain) {
    return fs::path(plain).replace_extension(std::string(SealedLogs::fileExtension)).string();
}

// Names the line's day file, on the writer's queue: making a name safe costs more than the rest of a
// line's hand-over, and the caller is the main thread.
void locate(PendingLine& entry) {
    if (entry.path.empty()) {
        const std::string plain = Transcripts::fileURL(entry.in, entry.time, entry.folder);
        entry.path = entry.sealed ? sealedPath(plain) : plain;
    }
}

void report(const std::string& path) {
    Log::app().error("couldn't write chat log " + path);
}

WriteFailure failure(int code) {
    return {.problem = WriteFailure::problemOf(code), .code = code, .step = "write"};
}

// A failure that passes when the member makes room or mends the folder: the lines wait for it.
bool waits(int code) {
    return failure(code).problem != WriteProblem::other;
}

// How long lines that wait for room wait before they are tried again, when no other line comes first.
constexpr std::chrono::seconds retryAfter{20};

const std::string& me(const Transcripts::Conversation& in) {
    return std::visit([](const auto& where) -> const std::string& { return where.me; }, in);
}

// The length of a text's sealed box in a day file.
std::size_t boxLength(const std::string& text) {
    return 4 * ((text.size() + 28 + 2) / 3);
}

// The lines of the end of a file as views: split at LF, and in a plain file a line that begins with TAB
// continues the one before, as the writer wrote it. When the bytes begin after the start of the file,
// their first line is a piece of one and is left out.
std::vector<std::string_view> fileLines(std::string_view all, bool cut, bool plain) {
    std::vector<std::string_view> lines;
    for (std::size_t begin = 0; begin < all.size();) {
        std::size_t end = all.find('\n', begin);
        while (plain && end != std::string_view::npos && end + 1 < all.size() && all[end + 1] == '\t') {
            end = all.find('\n', end + 1);
        }
        end = std::min(end, all.size());
        if (end > begin && !(cut && begin == 0)) {
            lines.push_back(all.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return lines;
}

// What a line handed over holds in hand until it is placed, near enough; the same at both ends.
std::size_t inHandBytes(const PendingLine& entry) {
    return sizeof(entry) + entry.text.size();
}

std::size_t inHandBytes(const std::vector<PendingLine>& entries) {
    std::size_t bytes = 0;
    for (const PendingLine& entry : entries) {
        bytes += inHandBytes(entry);
    }
    return bytes;
}

// Runs `then` on the main thread, or here without an application.
void onMainThread(std::function<void()> then) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(then), Qt::QueuedConnection);
    } else {
        then();
    }
}

} // namespace

// An open day file, locked for the whole append and closed on every path.
class FileTranscripts::LockedFile {
public:
    // Only a regular file of its own name is written: never through a link, never a FIFO or a device.
    LockedFile(LogFolderWalk& walk, const std::string& logs, const std::string& path)
        : fd_(walk.open(logs, path, O_RDWR | O_APPEND | O_CREAT)) {
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~LockedFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    off_t size() const { return ::lseek(fd_, 0, SEEK_END); }

    // The piece and one LF: every byte, or the file cut back to where it was and the errno of the write
    // that failed (a full disk ends a write short first, then fails the rest with ENOSPC).
    int write(std::string piece) const {
        piece += '\n';
        const off_t before = size();
        for (std::size_t written = 0; written < piece.size();) {
            const ssize_t wrote = ::write(fd_, piece.data() + written, piece.size() - written);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                const int code = wrote < 0 ? errno : EIO;
                if (before >= 0 && ::ftruncate(fd_, before) != 0) {
                    Log::app().error("couldn't cut a line written in part off a chat log");
                }
                return code;
            }
            written += static_cast<std::size_t>(wrote);
        }
        return 0;
    }

    // The last bytes of the file, read in place without moving the offset; whether the read began
    // after the start of the file.
    std::pair<std::string, bool> tail(off_t size, std::size_t most) const {
        const off_t length = std::min<off_t>(size, static_cast<off_t>(most));
        auto bytes = read(size - length, static_cast<std::size_t>(length));
        return bytes ? std::pair(std::move(*bytes), length < size) : std::pair(std::string(), false);
    }

    // `length` bytes from byte `from` on, read in place.
    std::optional<std::string> read(off_t from, std::size_t length) const {
        std::string bytes(length, '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t read =
                ::pread(fd_, bytes.data() + got, bytes.size() - got, from + static_cast<off_t>(got));
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read <= 0) {
                return std::nullopt;
            }
            got += static_cast<std::size_t>(read);
        }
        return bytes;
    }

private:
    int fd_;
};

FileTranscripts::FileTranscripts(UserDefaults& defaults) : defaults_(defaults) {}

FileTranscripts::~FileTranscripts() {
    closingBy_ = (std::chrono::steady_clock::now() + closingGrace).time_since_epoch().count();
}

bool FileTranscripts::pastClosing() const {
    const auto by = closingBy_.load();
    return by != 0 && std::chrono::steady_clock::now().time_since_epoch().count() > by;
}

bool FileTranscripts::holdsTooMuch() const {
    return inHand_.load() > inHandBound_.load();
}

void FileTranscripts::limitInHand(std::size_t most) {
    inHandBound_ = most;
}

void FileTranscripts::whenCaughtUp(std::function<void()> then) {
    std::lock_guard lock(caughtUpMutex_);
    if (inHand_.load() == 0) {
        onMainThread(std::move(then));
    } else {
        caughtUp_.push_back(std::move(then));
    }
}

void FileTranscripts::handedOver(std::size_t bytes) const {
    inHand_ += bytes;
}

void FileTranscripts::placed(std::size_t bytes) const {
    if (inHand_.fetch_sub(bytes) != bytes) {
        return;
    }
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(caughtUpMutex_);
        if (inHand_.load() == 0) {
            waiting.swap(caughtUp_);
        }
    }
    for (auto& then : waiting) {
        onMainThread(std::move(then));
    }
}

std::optional<FileTranscripts::Stamp> FileTranscripts::stamp(std::string_view line) {
    const auto clock = LogTimes::stampOf(line);
    if (!clock) {
        return std::nullopt;
    }
    return Stamp{.at = (*clock)[0] * 3600 + (*clock)[1] * 60 + (*clock)[2],
                 .rest = std::string(line.substr(11))};
}

std::optional<FileTranscripts::Entry> FileTranscripts::prepare(const ChatLine& line,
                                                               const Conversation& in) const {
    const std::string_view key = std::holds_alternative<IM>(in)     ? Keys::ims
                                 : std::holds_alternative<Room>(in) ? Keys::rooms
                                                                    : Keys::groupChats;
    if (!defaults_.flag(key).value_or(false)) {
        return std::nullopt;
    }
    std::string text = format(line, includesTimestamps(defaults_));
    if (const IM* im = std::get_if<IM>(&in); im != nullptr && im->stranger) {
        std::lock_guard lock(strangersMutex_);
        if (!strangers_.admits(strangerKey(*im), std::chrono::system_clock::now(), text.size() + 1)) {
            return std::nullopt;
        }
    }
    // The path is named on the queue (locate()).
    return Entry{.text = std::move(text),
                 .folder = folder(defaults_),
                 .in = in,
                 .time = line.time,
                 .sealed = sealsLogs(defaults_)};
}

void FileTranscripts::record(const ChatLine& line, const Conversation& in) {
    auto entry = prepare(line, in);
    if (!entry) {
        return;
    }
    handedOver(inHandBytes(*entry));
    std::lock_guard lock(pendingMutex_);
    if (pending_ && pending_->entries.size() >= batchMost) {
        pending_.reset();
    }
    pending().entries.push_back(std::move(*entry));
}

FileTranscripts::Batch& FileTranscripts::pending() const {
    if (!pending_) {
        pending_ = std::make_shared<Batch>();
        queue_.async([this, batch = pending_, logs = folder(defaults_)] {
            {
                std::lock_guard taken(pendingMutex_);
                if (pending_ == batch) {
                    pending_.reset();
                }
            }
            // No line joins the batch any more.
            for (Entry& entry : batch->entries) {
                locate(entry);
            }
            replayOnce(logs);
            // One pass lasts while the placer has batches: a burst looks the key up once.
            if (!passKey_ || placing_.load() == 0) {
                passKey_ = std::make_shared<PassKey>();
            }
            ++placing_;
            placer_.async([this, batch, key = passKey_, journaled = journal(batch->entries, *passKey_)] {
                const std::size_t bytes = inHandBytes(batch->entries);
                // Past the ending's moment, a batch its journals hold whole is left to them: the next start
                // places it.
                if (!pastClosing() || !journaled.whole || journaled.journals.empty()) {
                    place({.entries = std::move(batch->entries), .journaled = journaled.journals}, *key);
                }
                --placing_;
                placed(bytes);
                for (const auto& job : batch->after) {
                    job();
                }
            });
        });
    }
    return *pending_;
}

void FileTranscripts::later(std::function<void()> job) const {
    std::lock_guard lock(pendingMutex_);
    pending_.reset();
    queue_.async([this, logs = folder(defaults_), job = std::move(job)]() mutable {
        replayOnce(logs);
        placer_.async(std::move(job));
    });
}

void FileTranscripts::recordUnlessLogged(const ChatLine& line, const Conversation& in) {
    const IM* im = std::get_if<IM>(&in);
    if (im == nullptr || !includesTimestamps(defaults_)) {
        record(line, in);
        return;
    }
    auto entry = prepare(line, in);
    if (!entry) {
        return;
    }
    const std::size_t bytes = inHandBytes(*entry);
    handedOver(bytes);
    later([this, line, im = *im, entry = std::move(*entry), bytes]() mutable {
        locate(entry);
        if (!logged(line, entry, im)) {
            PassKey key;
            place({.entries = {std::move(entry)}}, key);
        }
        placed(bytes);
    });
}

void FileTranscripts::recordGroupChat(const std::vector<ChatLine>& lines, const std::string& me,
                                      const std::string& id, const std::string& name,
                                      const std::string& title) {
    if (!defaults_.flag(Keys::groupChats).value_or(false)) {
        return;
    }
    const Conversation chat = GroupChat{.me = me, .folder = groupChatFolder(id, name), .title = title};
    for (const ChatLine& line : lines) {
        record(line, chat);
    }
}

void FileTranscripts::note(const std::string& text, const Conversation& in, Date at) {
    record(ChatLine::make({.text = text, .kind = ChatLine::Kind::system, .time = at}), in);
}

void FileTranscripts::flush() {
    waitForLines();
}

void FileTranscripts::placeJournaled() {
    later([] {});
}

void FileTranscripts::waitForLines() const {
    std::promise<void> done;
    later([&] { done.set_value(); });
    done.get_future().wait();
}

bool FileTranscripts::showsRecent() const {
    return Transcripts::showsRecent(defaults_);
}

std::string FileTranscripts::strangerKey(const IM& with) {
    return with.me + '\n' + unicode::lowercased(with.buddy);
}

bool FileTranscripts::readsBackLinesOf(const IM& with) const {
    if (!showsRecent()) {
        return false;
    }
    std::lock_guard lock(strangersMutex_);
    return !with.stranger || strangers_.holds(strangerKey(with));
}

void FileTranscripts::limitStrangersADay(std::size_t most) {
    std::lock_guard lock(strangersMutex_);
    strangers_ = StrangerKeeping::LogBudget(most);
}

uint64_t FileTranscripts::strangersLinesUnlogged() const {
    std::lock_guard lock(strangersMutex_);
    return strangers_.unlogged();
}

bool FileTranscripts::readsBack(Date time, int64_t days, Date now) const {
    if (days <= 0 || !showsRecent()) {
        return false;
    }
    const auto first = LogTimes::daysBefore(now, static_cast<int>(days - 1));
    const auto after = LogTimes::daysBefore(now, -1);
    return first && after && *first <= time && time < *after;
}

std::size_t FileTranscripts::rememberedFileCount() const {
    waitForLines();
    std::size_t count = 0;
    placer_.sync([&] { count = written_.size(); });
    return count;
}

std::vector<ChatLine> FileTranscripts::recent(const IM& with, int64_t limit, int64_t days,
                                              const QDateTime& now) const {
    const std::string logs = folder(defaults_);
    waitForLines();
    return ChatLogReader::recent(logs, with.me, with.buddy, limit, days,
                                 dateFromMilliseconds(now.toMSecsSinceEpoch()), &folders_, {}, with.number,
                                 with.ownsOlderLogs);
}

std::optional<Date> FileTranscripts::logDay(Date time) const {
    if (!showsRecent() || LogTimes::day(time).empty()) {
        return std::nullopt;
    }
    return LogTimes::daysBefore(time, 0);
}

void FileTranscripts::recentInBackground(const IM& with, int64_t limit, int64_t days, const QDateTime& now,
                                         const std::vector<Date>& alsoOn,
                                         std::function<void(std::vector<ChatLine>)> done) const {
    // The writer's queue only passes the request on, once the lines handed over before are on disk: the
    // reading runs on the readers' queue, so no line logged meanwhile waits for it.
    auto read = [this, logs = folder(defaults_), with, limit, days,
                 at = dateFromMilliseconds(now.toMSecsSinceEpoch()), alsoOn, done = std::move(done)] {
        auto lines = std::make_shared<std::vector<ChatLine>>(ChatLogReader::recent(
            logs, with.me, with.buddy, limit, days, at, &folders_, alsoOn, with.number, with.ownsOlderLogs));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, lines] { done(std::move(*lines)); }, Qt::QueuedConnection);
    };
    // It waits with the lines being gathered, so that a new conversation doesn't split them: each new
    // sender asks for its recent lines just before its first line comes.
    std::lock_guard lock(pendingMutex_);
    pending().after.push_back([this, read = std::move(read)] { readers_.async(read); });
}

void FileTranscripts::renameConversation(const std::string& me, const std::string& from,
                                         const std::string& to, std::optional<int64_t> number,
                                         bool withOlderLogs) {
    const fs::path mine = fs::path(folder(defaults_)) / safe(me);
    move((mine / safe(from)).string(), (mine / safe(to)).string(),
         {.number = number, .olderLogs = withOlderLogs});
}

void FileTranscripts::renameAccount(const std::string& from, const std::string& to) {
    const fs::path logs(folder(defaults_));
    move((logs / safe(from)).string(), (logs / safe(to)).string(), {});
}

void FileTranscripts::renameGroupChat(const std::string& me, const std::string& id, const std::string& from,
                                      const std::string& to) {
    const fs::path chats = fs::path(folder(defaults_)) / safe(me) / "Group Chats";
    move((chats / groupChatFolder(id, from)).string(), (chats / groupChatFolder(id, to)).string(), {});
}

void FileTranscripts::move(const std::string& from, const std::string& to, Moving what) {
    // The journal's queue waits for it, so that no line handed over after makes its account's folder
    // (and journal) at the new name first; the journals of both names are opened afresh after it.
    std::lock_guard lock(pendingMutex_);
    pending_.reset();
    queue_.async([this, logs = folder(defaults_), from, to, what] {
        replayOnce(logs);
        placer_.sync([&] {
            const std::optional<Ends> ends = onDisk(from, to);
            if (!ends) {
                return;
            }
            if (what.number) {
                moveDays(logs, *ends, what);
            } else {
                moveNow(logs, *ends);
            }
        });
        journals_.erase(from);
        journals_.erase(to);
    });
}

std::optional<FileTranscripts::Ends> FileTranscripts::onDisk(const std::string& from,
                                                             const std::string& to) const {
    const fs::path source = fs::path(from).lexically_normal();
    const fs::path target = fs::path(to).lexically_normal();
    const std::optional<std::string> found = folders_.find(source.parent_path(), source.filename().string());
    if (!found) {
        return std::nullopt;
    }
    Ends ends{.source = source.parent_path() / *found, .target = target};
    if (const auto twin = folders_.find(target.parent_path(), target.filename().string())) {
        ends.sameFolder = target.parent_path() == source.parent_path() && *twin == *found;
        if (!ends.sameFolder) {
            ends.target = target.parent_path() / *twin;
        }
    }
    return ends;
}

void FileTranscripts::moveNow(const std::string& logs, const Ends& ends) {
    const fs::path& source = ends.source;
    const fs::path& target = ends.target;
    std::error_code error;
    // Both ends stay inside the log folder, also through the links of the folders on the way. A folder
    // there already, in any case, is never written over: what was to move stays where it was.
    if (source == target || !FileNames::inside(logs, source) || !FileNames::inside(logs, target) ||
        !fs::exists(fs::symlink_status(source, error)) || fs::exists(fs::symlink_status(target, error))) {
        return;
    }
    ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
}

void FileTranscripts::moveDays(const std::string& logs, const Ends& ends, const Moving& what) const {
    const fs::path& source = ends.source;
    const fs::path& target = ends.target;
    std::error_code error;
    if (source == target || !FileNames::inside(logs, source) || !FileNames::inside(logs, target) ||
        !fs::is_directory(fs::symlink_status(source, error))) {
        return;
    }
    const int at = DayFileLines::openFolder(source.string());
    if (at < 0) {
        return;
    }
    // The folder is listed once, for the rename. The account's day files go, and those of no number
    // (logged before numbers were) only with the name's own account: they are never another's.
    std::vector<std::string> moving;
    bool staying = false;
    for (const auto& [name, regular] : DayFileLines::entries(at)) {
        const std::optional<DayFileNames::Parsed> day =
            regular && !name.starts_with('.') ? DayFileNames::parse(name) : std::nullopt;
        if (day && (day->number ? *day->number == *what.number : what.olderLogs)) {
            moving.push_back(name);
        } else {
            staying = true;
        }
    }
    // A new letter case alone leaves what stays in the folder the name already has: no second one.
    if (!staying && !fs::exists(fs::symlink_status(target, error))) {
        ::close(at);
        ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        return;
    }
    if (ends.sameFolder) {
        ::close(at);
        return;
    }
    // Made inside the log folder and opened as a folder of its own, never through a link.
    folders_.make(target);
    const int into = DayFileLines::openFolder(target.string());
    for (const std::string& name : into >= 0 ? moving : std::vector<std::string>{}) {
        // A day file the new name holds already is not written over: it stays where it was.
        if (::renameat2(at, name.c_str(), into, name.c_str(), RENAME_NOREPLACE) != 0) {
            Log::app().error("couldn't move chat log " + (source / name).string());
        }
    }
    if (into >= 0) {
        ::close(into);
    }
    ::close(at);
}

FileTranscripts::JournaledBatch FileTranscripts::journal(const std::vector<Entry>& entries,
                                                         PassKey& key) const {
    // One record a batch in each account's journal, its lines in their order.
    std::vector<std::pair<std::string, const Entry*>> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) {
        const bool same = !order.empty() && order.back().second->folder == entry.folder &&
                          me(order.back().second->in) == me(entry.in);
        order.emplace_back(same ? order.back().first : PendingLinesJournal::accountFolder(entry), &entry);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    JournaledBatch journaled;
    LogFolderWalk walk(folders_);
    std::vector<const Entry*> lines;
    for (auto begin = order.begin(); begin != order.end();) {
        const auto end =
            std::find_if(begin, order.end(), [&](const auto& entry) { return entry.first != begin->first; });
        lines.clear();
        std::transform(begin, end, std::back_inserter(lines), [](const auto& entry) { return entry.second; });
        const std::string& logs = lines.front()->folder;
        const std::string& account = begin->first;
        begin = end;
        replayOnce(logs);
        // Looked up here for the placer too, which only reads it. Without the key a sealed line is never
        // journaled in the clear, and the placer reports it.
        const bool sealed =
            std::any_of(lines.begin(), lines.end(), [](const Entry* entry) { return entry->sealed; });
        if (sealed && !key) {
            key = SealedLogs::key(true);
        }
        auto journal = sealed && !*key ? nullptr : journalOf(logs, account, walk, true);
        if (!journal) {
            journaled.whole = false;
            continue;
        }
        const auto record = PendingLinesJournal::record(lines, account, sealed ? *key : std::nullopt);
        if (const uint64_t number = record ? journal->append(*record) : 0; number > 0) {
            journaled.journals.push_back(
                {.account = account, .journal = std::move(journal), .number = number});
            continue;
        }
        journaled.whole = false;
        if (record && journal->failedWith() != 0) {
            // Placed now they are safe all the same; the member hears that lines may be lost only while
            // the logs are behind as well.
            journalFailedWith_ = journal->failedWith();
        }
    }
    return journaled;
}

namespace {

// What a waiting batch holds in memory, near enough.
std::size_t bytesOf(const std::vector<PendingLine>& entries) {
    std::size_t bytes = 0;
    for (const PendingLine& entry : entries) {
        bytes += sizeof(entry) + entry.text.size() + entry.folder.size() + entry.path.size();
    }
    return bytes;
}

} // namespace

void FileTranscripts::limitWaitingBytes(std::size_t most) {
    waitingBytesBound_ = most;
}

void FileTranscripts::letGoPastBound() const {
    // The first batch is the one being placed, perhaps in part; a journaled batch is on disk already,
    // and placed from there at the next start at the latest, so only lines held nowhere else go.
    for (auto batch = behind_.begin() + 1; batch != behind_.end() && behindBytes_ > waitingBytesBound_;) {
        if (!batch->journaled.empty()) {
            ++batch;
            continue;
        }
        behindBytes_ -= std::min(behindBytes_, bytesOf(batch->entries));
        linesLetGo_ += batch->entries.size();
        batch = behind_.erase(batch);
    }
}

void FileTranscripts::place(Behind batch, PassKey& key) const {
    // Lines keep their order: while some wait for room, the later ones wait behind them.
    if (catchUp(key)) {
        if (auto stop =
                write(batch.entries, key, batch.journaled, batch.resume, nullptr, batch.replay.get())) {
            batch.from = *stop;
        } else {
            for (const Journaled& in : batch.journaled) {
                in.journal->placed(in.number);
            }
            journalFailedWith_ = 0;
            return;
        }
    }
    const bool first = behind_.empty();
    behindBytes_ += bytesOf(batch.entries);
    behind_.push_back(std::move(batch));
    letGoPastBound();
    tellBehind();
    if (first) {
        retryLater();
    }
}

bool FileTranscripts::catchUp(PassKey& key) const {
    if (behind_.empty()) {
        return true;
    }
    while (!behind_.empty()) {
        Behind& first = behind_.front();
        // Where it stopped says more than where a journal said it was.
        if (auto stop = write(first.entries, key, first.journaled, first.from ? std::nullopt : first.resume,
                              first.from ? &*first.from : nullptr, first.replay.get())) {
            first.from = *stop;
            tellBehind();
            return false;
        }
        for (const Journaled& in : first.journaled) {
            in.journal->placed(in.number);
        }
        behindBytes_ -= std::min(behindBytes_, bytesOf(first.entries));
        behind_.pop_front();
    }
    behindBytes_ = 0;
    if (linesLetGo_ > 0) {
        Log::app().error("chat-log lines that waited for room are written but " +
                         std::to_string(linesLetGo_) + " that couldn't be kept");
    } else {
        Log::app().info("chat-log lines that waited for room are written");
    }
    journalFailedWith_ = 0;
    StoreNotices::shared().logsCaughtUp(std::exchange(linesLetGo_, 0));
    return true;
}

void FileTranscripts::tellBehind() const {
    const Behind& first = behind_.front();
    const WriteFailure& why = first.from ? first.from->failure : failure(ENOSPC);
    // Lines not in a journal live only here until they are placed.
    const bool unjournaled = std::any_of(behind_.begin(), behind_.end(),
                                         [](const Behind& batch) { return batch.journaled.empty(); });
    StoreNotices::shared().logsBehind(why, journalFailedWith_ != 0 || unjournaled, linesLetGo_);
}

void FileTranscripts::retryLater() const {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    // On the main thread, whose timers end with the writer: the token says whether it is still there.
    QMetaObject::invokeMethod(
        app,
        [this, app, alive = std::weak_ptr<int>(alive_)] {
            QTimer::singleShot(retryAfter, app, [this, alive] {
                if (alive.expired()) {
                    return;
                }
                placer_.async([this] {
                    PassKey key;
                    if (!catchUp(key)) {
                        retryLater();
                    }
                });
            });
        },
        Qt::QueuedConnection);
}

std::shared_ptr<PendingLinesJournal> FileTranscripts::journalOf(const std::string& logs,
                                                                const std::string& account,
                                                                LogFolderWalk& walk, bool make) const {
    if (const auto found = journals_.find(account); found != journals_.end()) {
        return found->second;
    }
    auto opened = PendingLinesJournal::open(walk, logs, account, make);
    if (!opened.journal && !make) {
        return nullptr;
    }
    journals_.emplace(account, opened.journal);
    if (!opened.unplaced.empty()) {
        placer_.async([this, account, opened = std::move(opened)] {
            PassKey key;
            const auto replay = std::make_shared<Replay>();
            for (const PendingLinesJournal::Unplaced& batch : opened.unplaced) {
                // In the order the batch places them: by day file, stably.
                std::vector<const PendingLine*> lines;
                for (const PendingLine& line : batch.lines) {
                    lines.push_back(&line);
                }
                std::stable_sort(lines.begin(), lines.end(), [](const PendingLine* a, const PendingLine* b) {
                    return a->path < b->path;
                });
                for (const PendingLine* line : lines) {
                    replay->ahead[line->path].push_back(line->text);
                }
            }
            for (const PendingLinesJournal::Unplaced& batch : opened.unplaced) {
                // Past the ending's moment, what the journal holds stays there for the next start.
                if (pastClosing()) {
                    return;
                }
                place({.entries = batch.lines,
                       .journaled = {{.account = account, .journal = opened.journal, .number = batch.number}},
                       .resume = batch.from,
                       .replay = replay},
                      key);
            }
            // Batches that didn't read count as placed, once those before them are.
            if (behind_.empty()) {
                opened.journal->placed(opened.through);
            }
        });
    }
    return journals_[account];
}

void FileTranscripts::replayOnce(const std::string& logs) const {
    if (!replayed_.insert(logs).second) {
        return;
    }
    // The account folders, each a folder of its own (never a link); a name with a dot first is none.
    const int root = ::open(logs.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        return;
    }
    DIR* listing = ::fdopendir(root);
    if (listing == nullptr) {
        ::close(root);
        return;
    }
    std::vector<std::string> accounts;
    while (const dirent* found = ::readdir(listing)) {
        if (found->d_name[0] != '.' && (found->d_type == DT_DIR || found->d_type == DT_UNKNOWN)) {
            accounts.emplace_back(found->d_name);
        }
    }
    ::closedir(listing);
    LogFolderWalk walk(folders_);
    for (const std::string& account : accounts) {
        std::string path = logs;
        if (path.empty() || path.back() != '/') {
            path += '/';
        }
        journalOf(logs, path + account, walk, false);
    }
}

std::optional<FileTranscripts::Stop> FileTranscripts::write(const std::vector<Entry>& entries, PassKey& key,
                                                            const std::vector<Journaled>& journaled,
                                                            std::optional<Resume> resume, const Stop* retry,
                                                            Replay* replay) const {
    // Each day file is opened once for all its lines of the batch, which keep their order in it.
    std::vector<const Entry*> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) {
        order.push_back(&entry);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry* a, const Entry* b) { return a->path < b->path; });
    LogFolderWalk walk(folders_);
    // Each journal learns of each of its day files before its lines go in: files counted per journal.
    std::vector<uint64_t> files(journaled.size(), 0);
    std::size_t group = 0;
    for (auto begin = order.begin(); begin != order.end(); ++group) {
        const auto end = std::find_if(begin, order.end(),
                                      [&](const Entry* entry) { return entry->path != (*begin)->path; });
        const auto in = std::find_if(journaled.begin(), journaled.end(), [&](const Journaled& candidate) {
            return (*begin)->path.size() > candidate.account.size() &&
                   (*begin)->path.starts_with(candidate.account) &&
                   (*begin)->path[candidate.account.size()] == '/';
        });
        Placing placing{.replayed = resume.has_value(), .replay = replay};
        if (in != journaled.end()) {
            const uint64_t file = files[static_cast<std::size_t>(in - journaled.begin())]++;
            if (resume && file < resume->file) {
                if (replay != nullptr) {
                    replay->passed((*begin)->path, static_cast<std::size_t>(end - begin));
                }
                begin = end;
                continue;
            }
            if (resume && file == resume->file) {
                placing.from = resume->size;
            }
            placing.mark = [in, file](uint64_t size) { in->journal->placing(in->number, file, size); };
        }
        // Tried again: the day files before the one it stopped at are done, and that one goes on from
        // its size then.
        if (retry && group < retry->group) {
            begin = end;
            continue;
        }
        if (retry && group == retry->group) {
            placing.from = retry->size;
        }
        if (auto stop = append({begin, end}, walk, key, placing)) {
            stop->group = group;
            return stop;
        }
        begin = end;
    }
    return std::nullopt;
}

std::optional<FileTranscripts::Stop> FileTranscripts::append(std::span<const Entry* const> entries,
                                                             LogFolderWalk& walk, PassKey& key,
                                                             const Placing& placing) const {
    // All of them go to one day file: the same folder, path, conversation, day and way of sealing.
    const Entry& first = *entries.front();
    if (first.sealed && !key) {
        key = SealedLogs::key(true);
    }
    if (first.sealed && !*key) {
        Log::app().error("couldn't make the key for encrypted chat logs");
        return std::nullopt;
    }
    // Names come from outside: the walk keeps every one of them inside the log folder.
    const LockedFile file(walk, first.folder, first.path);
    if (!file.isOpen()) {
        const int code = errno;
        report(first.path);
        // A full disk or a folder that can't be written passes: the lines wait for it. Anything else in
        // the way (a link, a folder of the file's name) stays, and the lines are left out as before.
        return waits(code) ? std::optional(Stop{.size = 0, .failure = failure(code)}) : std::nullopt;
    }
    const std::optional<crypto::AesGcmKey> none;
    const std::optional<crypto::AesGcmKey>& sealing = first.sealed ? *key : none;
    const off_t size = file.size();
    std::optional<uint64_t> from = placing.from;
    // A replay that doesn't know how far its batch got (its journal cut short) finds the lines at the
    // end of the day file that are in already; each later batch's lines there follow them.
    Replay* replay = placing.replayed ? placing.replay : nullptr;
    constexpr uint64_t allWritten = std::numeric_limits<uint64_t>::max();
    if (replay != nullptr && !from) {
        const auto known = replay->cursor.find(first.path);
        if (known != replay->cursor.end() && known->second != allWritten) {
            from = known->second;
        }
    }
    std::size_t placed = 0;
    if (from) {
        placed = placedFrom(entries, file, sealing, *from, size);
    } else if (replay != nullptr && !replay->cursor.contains(first.path)) {
        if (const Found at = foundAtEnd(replay->ahead[first.path], file, sealing, size); at.count > 0) {
            from = at.start;
            placed = std::min(at.count, entries.size());
        }
    }
    if (replay != nullptr) {
        // Once some are written, those of later batches can't be in the file.
        replay->cursor[first.path] = from && placed == entries.size()
                                         ? *from + lengthOf(entries, sealing.has_value(), *from == 0)
                                         : allWritten;
        replay->passed(first.path, entries.size());
    }
    // The size before the batch's first line in it, which may be before lines of it placed already.
    if (placing.mark && placed < entries.size()) {
        placing.mark(from.value_or(static_cast<uint64_t>(std::max<off_t>(size, 0))));
    }
    for (const Entry* entry : entries.subspan(placed)) {
        // Lines read back from a journal were handed over once: another writer's lines don't stand for them.
        if (const int code = append(*entry, file, sealing, !placing.replayed); code != 0) {
            report(first.path);
            if (waits(code)) {
                // From the file's size before the first of them: those in it already are found there.
                return Stop{.size = from.value_or(static_cast<uint64_t>(std::max<off_t>(size, 0))),
                            .failure = failure(code)};
            }
        }
    }
    return std::nullopt;
}

std::size_t FileTranscripts::placedFrom(std::span<const Entry* const> entries, const LockedFile& file,
                                        const std::optional<crypto::AesGcmKey>& key, uint64_t from,
                                        off_t size) const {
    if (size <= 0 || static_cast<uint64_t>(size) <= from) {
        return 0;
    }
    // What the entries can have written from there on: their lines, after the header of a file they began.
    const uint64_t most = lengthOf(entries, key.has_value(), from == 0);
    const auto bytes =
        file.read(static_cast<off_t>(from), std::min<uint64_t>(most, static_cast<uint64_t>(size) - from));
    if (!bytes) {
        return 0;
    }
    const std::vector<std::string_view> lines = fileLines(*bytes, false, !key);
    // A file they began holds its header first: the marker and a box sealed, one line plain.
    const std::size_t header = from > 0 ? 0 : key ? 2 : 1;
    std::size_t placed = 0;
    while (placed < entries.size() && header + placed < lines.size()) {
        const std::string_view line = lines[header + placed];
        const bool same =
            key ? SealedLogs::open(line, *key) == entries[placed]->text : line == entries[placed]->text;
        if (!same) {
            break;
        }
        ++placed;
    }
    return placed;
}

uint64_t FileTranscripts::lengthOf(std::span<const Entry* const> entries, bool sealed, bool beginning) const {
    uint64_t length = 0;
    for (const Entry* entry : entries) {
        length += (sealed ? boxLength(entry->text) : entry->text.size()) + 1;
    }
    if (beginning) {
        const std::string header = Transcripts::header(entries.front()->in, fullDate(*entries.front()));
        length += sealed ? SealedLogs::marker.size() + boxLength(header) + 2 : header.size() + 1;
    }
    return length;
}

void FileTranscripts::Replay::passed(const std::string& path, std::size_t lines) {
    std::deque<std::string>& texts = ahead[path];
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(std::min(lines, texts.size())));
}

FileTranscripts::Found FileTranscripts::foundAtEnd(const std::deque<std::string>& texts,
                                                   const LockedFile& file,
                                                   const std::optional<crypto::AesGcmKey>& key, off_t size) {
    if (size <= 0 || texts.empty()) {
        return {};
    }
    const auto [bytes, cut] = file.tail(size, replayLookBack);
    const std::vector<std::string_view> lines = fileLines(bytes, cut, !key);
    // Sealed, only a box of the line's length can hold it: the others are never opened.
    const auto same = [&](std::string_view line, const std::string& text) {
        return key ? line.size() == boxLength(text) && SealedLogs::open(line, *key) == text : line == text;
    };
    // The replay's lines run on from where it finds the first of them, to the end of the file or to their
    // own end. Lines that repeat make more than one run fit: the longest is taken, so that the lines
    // between are told apart by the lines around them.
    Found found;
    for (std::size_t first = 0; first < lines.size(); ++first) {
        std::size_t count = 0;
        while (count < texts.size() && first + count < lines.size() &&
               same(lines[first + count], texts[count])) {
            ++count;
        }
        if (count > found.count && (count == texts.size() || first + count == lines.size())) {
            const auto offset = static_cast<uint64_t>(lines[first].data() - bytes.data());
            found = {.count = count, .start = static_cast<uint64_t>(size) - bytes.size() + offset};
        }
    }
    return found;
}

int FileTranscripts::append(const Entry& entry, const LockedFile& file,
                            const std::optional<crypto::AesGcmKey>& key, bool checkRepeats) const {
    // How a line is sealed and how a line of the file is opened, plain or sealed.
    const auto seal = [&](const std::string& text) -> std::optional<std::string> {
        return key ? SealedLogs::seal(text, *key) : std::optional(text);
    };
    // Sealed, only a box of the same length can hold the same line: the others are never opened. Plain,
    // the stamp takes the same 11 characters in every stamped line: only a line as long, with the same
    // rest, can match, and only such a line is copied and read.
    const auto open = [&](std::string_view line) -> std::optional<std::string> {
        if (key) {
            return line.size() == boxLength(entry.text) ? SealedLogs::open(line, *key) : std::nullopt;
        }
        const std::string_view text = entry.text;
        return line.size() == text.size() && line.size() > 11 && line.substr(11) == text.substr(11)
                   ? std::optional(std::string(line))
                   : std::nullopt;
    };

    const off_t size = file.size();
    const std::optional<Stamp> stamped = stamp(entry.text);
    // Up to where the file may hold lines of another writer's: all of it, unless this writer knows better.
    uint64_t foreign = static_cast<uint64_t>(std::max<off_t>(size, 0));
    // A file begun here gets its header and the line in one write.
    std::string begun;
    if (size <= 0) {
        const std::string header = Transcripts::header(entry.in, fullDate(entry));
        if (key) {
            const auto box = SealedLogs::seal(header, *key);
            if (!box) {
                return EINVAL;
            }
            begun = std::string(SealedLogs::marker) + "\n" + *box + "\n";
        } else {
            begun = header + "\n";
        }
    } else if (stamped && checkRepeats) {
        // Only what another writer may have put in the part of the file the check reads can hold the
        // line already: what the file held when this writer first wrote to it, and what was added since
        // by someone else. The end of a file only this writer adds to is never read again.
        const Written* mine = written_.find(entry.path);
        const auto length = static_cast<uint64_t>(size);
        foreign = mine == nullptr || length != mine->end ? length : mine->foreignUpTo;
        const uint64_t from = length > tailBytes ? length - tailBytes : 0;
        const auto bytes =
            foreign > from ? file.read(static_cast<off_t>(from), foreign - from) : std::nullopt;
        const std::vector<std::string_view> lines =
            bytes ? fileLines(*bytes, from > 0, !entry.sealed) : std::vector<std::string_view>{};
        const auto near = [&](const Stamp& other) {
            return other.rest == stamped->rest && std::abs(other.at - stamped->at) < sameMoment;
        };
        std::size_t inFile = 0;
        for (const std::string_view line : lines) {
            if (const auto text = open(line)) {
                if (const auto other = stamp(*text); other && near(*other)) {
                    ++inFile;
                }
            }
        }
        // This writer's lines counted over the same part of the file (where the read began after the
        // start of the file, a piece of a line is left out).
        const std::size_t rest = std::hash<std::string_view>{}(stamped->rest);
        const auto byMe =
            inFile == 0 || mine == nullptr
                ? std::size_t{0}
                : static_cast<std::size_t>(
                      std::count_if(mine->lines.begin(), mine->lines.end(), [&](const Remembered& other) {
                          return (from == 0 || other.start > from) && other.start < foreign &&
                                 other.rest == rest && std::abs(other.at - stamped->at) < sameMoment;
                      }));
        if (byMe < inFile) {
            // Another writer put it there: remembered, so a real repeat from here is written after all.
            // Where that line begins isn't known: it counts as the last of what another may have written.
            remember(entry.path, *stamped, {.start = foreign - 1, .end = length, .foreignUpTo = foreign});
            return 0;
        }
    }
    const auto box = seal(entry.text);
    if (!box) {
        return EINVAL;
    }
    if (const int code = file.write(begun + *box); code != 0) {
        return code;
    }
    if (stamped) {
        const uint64_t start = static_cast<uint64_t>(std::max<off_t>(size, 0)) + begun.size();
        remember(entry.path, *stamped,
                 {.start = start, .end = start + box->size() + 1, .foreignUpTo = std::min(foreign, start)});
    }
    return 0;
}

const std::string& FileTranscripts::fullDate(const Entry& entry) const {
    // Day files are named by their day, plain or sealed alike, and the account their lines are with.
    const std::string name = fs::path(entry.path).filename().string();
    const std::optional<DayFileNames::Parsed> parsed = DayFileNames::parse(name);
    std::string day = parsed ? parsed->day : name;
    if (fullDate_.first != day) {
        fullDate_ = {std::move(day), LogTimes::fullDate(entry.time)};
    }
    return fullDate_.second;
}

void FileTranscripts::remember(const std::string& path, const Stamp& stamp, const Place& place) const {
    written_.refresh(path);
    Written& file = written_.at(path);
    // A file cut back or made anew holds none of the lines remembered.
    if (!file.lines.empty() && file.lines.back().start > place.start) {
        file.lines.clear();
    }
    file.lines.push_back(
        {.at = stamp.at, .rest = std::hash<std::string_view>{}(stamp.rest), .start = place.start});
    file.end = place.end;
    file.foreignUpTo = place.foreignUpTo;
    // Lines that begin before the part of the file the check reads are never counted there.
    while (file.lines.front().start + tailBytes < place.end) {
        file.lines.pop_front();
    }
}

bool FileTranscripts::logged(const ChatLine& line, const Entry& entry, const IM& im) {
    const std::string plain =
        entry.sealed ? fs::path(entry.path).replace_extension("txt").string() : entry.path;
    const Date day = LogTimes::startOfDay(line.time);
    std::optional<std::optional<crypto::AesGcmKey>> key;
    for (const std::string& path : {plain, sealedPath(plain)}) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            parsed_.erase(path);
            continue;
        }
        if (!parsed_.contains(path) && parsed_.size() >= 4) {
            parsed_.clear();
        }
        Parsed& kept = parsed_[path];
        const auto size = static_cast<uint64_t>(info.st_size);
        // Day files only grow: while the size stands, the lines read before still hold, and once it grew
        // only what was added is read, so a catch-up reads the day once however many lines it brings.
        const bool same = kept.me == im.me && kept.buddy == im.buddy && kept.size <= size;
        if (!same || kept.size != size) {
            if (path != plain && !key) {
                key = SealedLogs::key(false);
            }
            const uint64_t from = same ? kept.size : 0;
            if (!same) {
                kept = Parsed{.me = im.me, .buddy = im.buddy};
            }
            const auto text = ChatLogReader::parsable(path, key.value_or(std::nullopt), from);
            for (ChatLine& read :
                 text ? ChatLogReader::parse(*text, day, im.me, im.buddy) : std::vector<ChatLine>{}) {
                kept.bySecond.emplace(secondOf(read.time), std::move(read));
            }
            kept.size = size;
        }
        const auto [begin, end] = kept.bySecond.equal_range(secondOf(line.time));
        if (std::any_of(begin, end, [&](const auto& read) { return read.second.repeats(line); })) {
            return true;
        }
    }
    return false;
}

} // namespace velmorin
