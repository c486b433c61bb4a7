/*
 * Opens files and folders without following a symbolic link in the last path component, lists
 * folder entries, and walks a file's lines in either direction. Both line walkers open the file
 * for themselves and read it in fixed chunks at explicit offsets, so memory stays bounded however
 * large the file is. The backward one finds an offset where a line starts, which suits the forward
 * one as its starting point. Offsets count bytes from the start of the file, and a file that can't
 * be opened gives nullopt.
 */
#include "clientkit/chatlogs/day_file_lines.hpp"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorin::DayFileLines {
namespace {

constexpr std::size_t chunkBytes = 1 << 16;

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : fd_(openRegular(path, O_RDONLY)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // A failed fstat gives 0, which makes tailStart answer 0, the start of the file.
    uint64_t size() const {
        struct stat info {};
        return ::fstat(fd_, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    }
    // May return fewer bytes than asked; a read interrupted by a signal is tried again.
    ssize_t read(char* into, std::size_t most, uint64_t at) const {
        ssize_t got = -1;
        do {
            got = ::pread(fd_, into, most, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        return got;
    }

private:
    int fd_;
};

} // namespace

int openRegular(const std::string& path, int flags) {
    return openRegularAt(AT_FDCWD, path, flags);
}

int openRegularAt(int folder, const std::string& name, int flags) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no other end. The mode 0600 counts
    // only when the caller's flags create the file.
    int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info {};
    // The kind is checked on the open descriptor, not the path, so the file checked is the file
    // used even if the name is replaced meanwhile.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

int openFolder(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<Entry> entries(int folder) {
    // Read straight from the listing, with the kind it gives: a stat and a path object per entry made a
    // folder of a million days take seconds.
    std::vector<Entry> found;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's stays open. The two share one read position, hence the rewind before reading.
    const int listed = ::dup(folder);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (listing == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return found;
    }
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        bool regular = entry->d_type == DT_REG;
        // Some file systems don't report the kind; only then is a stat paid for. A symbolic link
        // counts as not regular either way.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat kind {};
            regular =
                ::fstatat(folder, entry->d_name, &kind, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(kind.st_mode);
        }
        found.push_back({.name = entry->d_name, .regular = regular});
    }
    ::closedir(listing);
    return found;
}

// Hands over each line without its LF, together with its offset; the view is valid only during the
// call. When the callback returns false, `end` is the start of the refused line, otherwise it is
// where reading stopped. A last line without an LF is handed over too.
std::optional<Read> each(const std::string& path, uint64_t from,
                         const std::function<bool(std::string_view line, uint64_t at)>& line) {
    const ReadOnlyFile file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    Read read;
    std::string pending;
    uint64_t pendingAt = from;
    bool skipping = false;
    std::string chunk(chunkBytes, '\0');
    uint64_t at = from;
    for (;;) {
        const ssize_t got = file.read(chunk.data(), chunk.size(), at);
        if (got <= 0) {
            break;
        }
        const std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
        std::size_t begin = 0;
        while (begin < bytes.size()) {
            const std::size_t end = bytes.find('\n', begin);
            const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
            if (!skipping) {
                pending.append(bytes.substr(begin, stop - begin));
                if (pending.size() > longestLine) {
                    skipping = true;
                    // Assigning a new string gives the memory back, which clear() needn't do.
                    pending = std::string();
                }
            }
            // The line goes on in the next chunk, so `pending` and `skipping` carry over.
            if (end == std::string_view::npos) {
                break;
            }
            if (skipping) {
                ++read.skipped;
                skipping = false;
            } else if (!line(pending, pendingAt)) {
                read.end = pendingAt;
                return read;
            }
            pending.clear();
            // `at` is still the chunk's own offset here: with a chunk at 65536 and an LF at index
            // 9, the next line starts at 65546.
            pendingAt = at + end + 1;
            begin = end + 1;
        }
        at += static_cast<uint64_t>(got);
    }
    if (skipping) {
        ++read.skipped;
    } else if (!pending.empty() && !line(pending, pendingAt)) {
        read.end = pendingAt;
        return read;
    }
    read.end = at;
    return read;
}

// Searches backwards for a line start with at least `lines` lines and at least `bytes` bytes from
// it to the end; 0 when the file has less. For "a\nb\nc\n" with 2 lines and 0 bytes, the final LF
// is passed over, offset 4 is the first found and 2 is returned.
std::optional<uint64_t> tailStart(const std::string& path, std::size_t lines, uint64_t bytes) {
    const ReadOnlyFile file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    const uint64_t size = file.size();
    std::string chunk(chunkBytes, '\0');
    std::size_t found = 0;
    // The start of the earliest line found so far.
    uint64_t earliest = size;
    for (uint64_t end = size; end > 0;) {
        // A file of 150000 bytes is read as 84464 to 150000, 18928 to 84464, then 0 to 18928.
        const uint64_t begin = end > chunk.size() ? end - chunk.size() : 0;
        const ssize_t got = file.read(chunk.data(), static_cast<std::size_t>(end - begin), begin);
        if (got != static_cast<ssize_t>(end - begin)) {
            return 0; // changed under us: read it all
        }
        for (uint64_t at = end; at > begin; --at) {
            // A line starts after each LF but the one that ends the file.
            if (chunk[static_cast<std::size_t>(at - 1 - begin)] == '\n' && at != size) {
                earliest = at;
                if (++found >= lines && size - at >= bytes) {
                    return at;
                }
            } else if (found >= lines && earliest - (at - 1) > longestLine) {
                // The line before is one the readers skip: enough lines were found after it.
                return earliest;
            }
        }
        end = begin;
    }
    return 0;
}

} // namespace velmorin::DayFileLines
