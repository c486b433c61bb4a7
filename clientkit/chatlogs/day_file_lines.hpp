#pragma once
// Reading a day file line by line with bounded memory. Only a regular file is opened, never through a
// link, and never waiting (a FIFO or a device in the log folder reads as nothing). A line far longer
// than any the writer makes is skipped whole and counted, without being held.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::DayFileLines {

// The longest logged line read back, in bytes: a message's 4,000 characters with room for long
// characters, a long name and the Base64 of a sealed box, many times over.
inline constexpr std::size_t longestLine = 1 << 20;

struct Read {
    // Lines over `longestLine`, left out.
    std::size_t skipped = 0;
    // Where the reading stopped: the end of the file, or the start of the line that stopped it.
    uint64_t end = 0;
};

// Each line from byte `from` on, without its LF, with the byte offset it starts at; a last line without
// LF counts too. `line` returns false to stop. Nothing when the file can't be opened as a regular file.
std::optional<Read> each(const std::string& path, uint64_t from,
                         const std::function<bool(std::string_view line, uint64_t at)>& line);

// Where to start reading to have the file's last lines: the start of a line such that from there on
// the file holds at least `lines` lines and `bytes` bytes, found by reading back from the end; 0 when the
// whole file holds fewer. Nothing when the file can't be opened as a regular file.
std::optional<uint64_t> tailStart(const std::string& path, std::size_t lines, uint64_t bytes);

// Opens `path` with `flags` (and mode 0600 when made) only as a regular file of its own name: never
// through a link, never waiting, never a FIFO or a device. A descriptor, or -1.
int openRegular(const std::string& path, int flags);
// The same for the entry `name` of the folder open as `folder`.
int openRegularAt(int folder, const std::string& name, int flags);

// The folder at `path` opened for listing and for the entries' calls (`openat`, `renameat`), never
// through a link of its own name: a descriptor for the caller to close, or -1.
int openFolder(const std::string& path);
// The entries of the folder open as `folder` but "." and "..", in the listing's order, each
// with whether it is a regular file, read from the listing (a stat only where it gives no kind).
struct Entry {
    std::string name;
    bool regular = false;
};
std::vector<Entry> entries(int folder);

} // namespace velmorin::DayFileLines
