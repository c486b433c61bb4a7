#include "clientkit/chatlogs/log_folder_walk.hpp"

#include "clientkit/chatlogs/day_file_lines.hpp"
#include "clientkit/chatlogs/log_folders.hpp"
#include "clientkit/platform/file_names.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace velmorin {
namespace {

constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The names of `path` after the folder `logs`, each one entry; nothing when `path` isn't below `logs`
// by its names.
std::optional<std::vector<std::string_view>> namesBelow(std::string_view logs, std::string_view path) {
    if (logs.empty() || !path.starts_with(logs)) {
        return std::nullopt;
    }
    std::string_view rest = path.substr(logs.size());
    if (!logs.ends_with('/')) {
        if (!rest.starts_with('/')) {
            return std::nullopt;
        }
        rest.remove_prefix(1);
    }
    std::vector<std::string_view> names;
    for (std::size_t begin = 0; begin <= rest.size();) {
        const std::size_t end = std::min(rest.find('/', begin), rest.size());
        const std::string_view name = rest.substr(begin, end - begin);
        if (!FileNames::isEntry(name)) {
            return std::nullopt;
        }
        names.push_back(name);
        begin = end + 1;
    }
    return names;
}

} // namespace

LogFolderWalk::LogFolderWalk(LogFolders& folders) : folders_(folders) {}

LogFolderWalk::~LogFolderWalk() {
    closeAll();
}

int LogFolderWalk::open(const std::string& logs, const std::string& path, int flags) {
    const auto names = namesBelow(logs, path);
    if (!names) {
        return -1;
    }
    const int fd = tryOpen(logs, *names, flags);
    if (fd >= 0 || open_.empty()) {
        return fd;
    }
    // A folder kept open may have been removed or moved meanwhile: walked again from the log folder.
    closeAll();
    return tryOpen(logs, *names, flags);
}

int LogFolderWalk::tryOpen(const std::string& logs, const std::vector<std::string_view>& names, int flags) {
    int at = root(logs);
    std::string path = logs;
    // The path as the folders are named on disk, where a name was found in another letter case.
    std::string real = logs;
    // The day file's own folder is left open only for the file: a flood of new conversations would
    // otherwise keep one open for each.
    int own = -1;
    for (std::size_t i = 0; at >= 0 && i + 1 < names.size(); ++i) {
        path += '/';
        path += names[i];
        const int next = folder(real, at, path, names[i]);
        if (own >= 0) {
            ::close(own);
            own = -1;
        }
        if (next >= 0 && i + 2 == names.size()) {
            own = next;
        } else if (next >= 0) {
            keep(path, next, real);
        }
        at = next;
    }
    if (at < 0) {
        return -1;
    }
    const int fd = DayFileLines::openRegularAt(at, std::string(names.back()), flags);
    if (own >= 0) {
        ::close(own);
    }
    return fd;
}

int LogFolderWalk::folder(std::string& real, int parent, const std::string& path, std::string_view name) {
    if (const auto kept = open_.find(path); kept != open_.end()) {
        real = kept->second.real;
        return kept->second.fd;
    }
    const std::string asked(name);
    const std::string parentPath = real;
    const auto opened = [&](const std::string& entry) {
        real += '/';
        real += entry;
    };
    if (const auto known = folders_.known(path)) {
        const int fd = ::openat(parent, known->c_str(), folderFlags | O_NOFOLLOW);
        if (fd >= 0) {
            opened(*known);
        }
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
    }
    // A member's name comes in any letter case (typed, from a link, from the server): the folder that
    // already holds the conversation in another case is the one, so no second folder splits it.
    const std::string twin = folders_.listedAs(parentPath, asked).value_or(asked);
    int fd = -1;
    for (const std::string& entry : twin == asked ? std::vector{asked} : std::vector{twin, asked}) {
        if (folders_.makeIn(parentPath, parent, entry)) {
            fd = ::openat(parent, entry.c_str(), folderFlags | O_NOFOLLOW);
        }
        if (fd >= 0) {
            folders_.know(path, entry);
            opened(entry);
            break;
        }
    }
    return fd;
}

int LogFolderWalk::root(const std::string& logs) {
    if (const auto kept = open_.find(logs); kept != open_.end()) {
        return kept->second.fd;
    }
    // The log folder itself is the member's choice, and may be reached through links.
    int fd = ::open(logs.c_str(), folderFlags);
    if (fd < 0 && errno == ENOENT) {
        folders_.make(logs);
        fd = ::open(logs.c_str(), folderFlags);
    }
    if (fd >= 0) {
        keep(logs, fd, logs);
    }
    return fd;
}

void LogFolderWalk::keep(const std::string& path, int fd, const std::string& real) {
    if (open_.size() >= mostOpen) {
        closeAll();
    }
    open_.emplace(path, Kept{.fd = fd, .real = real});
}

void LogFolderWalk::closeAll() {
    for (const auto& [path, kept] : open_) {
        ::close(kept.fd);
    }
    open_.clear();
}

} // namespace velmorin
