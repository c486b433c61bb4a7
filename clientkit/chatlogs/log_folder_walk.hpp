#pragma once
// The writer's way to its day files. Each name below the log folder is opened as an entry of the folder
// before it and never followed when it is a link, so no name leads out of the log folder, whatever is
// put on the way, and no path is looked up again from the root for each check. The folders on the way
// stay open for one pass of the writer: the lines of many new conversations of one account reach the
// account's folder once. A folder is taken in whatever letter case it has; missing folders are made,
// readable by the member alone.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class LogFolders;

class LogFolderWalk {
public:
    explicit LogFolderWalk(LogFolders& folders);
    // Closes the folders it opened.
    ~LogFolderWalk();
    LogFolderWalk(const LogFolderWalk&) = delete;
    LogFolderWalk& operator=(const LogFolderWalk&) = delete;

    // The file at `path` in the log folder `logs`, opened with `flags` as a regular file of its own
    // name: a descriptor for the caller to close, or -1. Each name after `logs` in `path` must be one
    // entry of a folder (not empty, "." or "..").
    int open(const std::string& logs, const std::string& path, int flags);

    // The most folders kept open at once.
    static constexpr std::size_t mostOpen = 64;

private:
    int tryOpen(const std::string& logs, const std::vector<std::string_view>& names, int flags);
    // The folder `path`, entry `name` (in any letter case) of the folder open as `parent` (made when
    // missing), open; -1 when it can't be opened as a folder of its own. `real`, the parent's path as it
    // is named on disk, becomes the folder's.
    int folder(std::string& real, int parent, const std::string& path, std::string_view name);
    int root(const std::string& logs);
    void keep(const std::string& path, int fd, const std::string& real);
    void closeAll();

    LogFolders& folders_;
    // By the path as asked for.
    struct Kept {
        int fd = -1;
        std::string real;
    };
    std::map<std::string, Kept> open_;
};

} // namespace velmorin
